#pragma once

#include <QString>

namespace fw {
class ListBox;
}

// Find next: goes on with the search that the find dialog (Finden) began,
// below the row of the last hit, by the search parameter string the two hand
// back and forth: "column choice,comparison,row,mark flag,text" (the text runs
// to the end and may hold commas; column choice 0 is every column, n + 2 the
// column n; comparison 0 is like, 1 contains, 2 starts with, 3 ends with).
//
// Texts compare without regard to case, in Unicode: the search text is not
// narrowed to an 8-bit character set, which would make every character
// outside it a "?" that finds nothing.
namespace ErneutFinden {

// The next hit below the row of the string, selected (and marked by the
// flag); the string back with the hit's row and the text upper-cased. At the
// end of the list: a beep, the selection unchanged, row -1, so that the next
// call starts at the top. An empty string: a beep and an empty string.
QString ErneutFinden(fw::ListBox* liste, const QString& params);

// Whether the cell's text matches the search text by the comparison.
bool Passt(const QString& zelle, const QString& text, int vergleich);
// The first row from row ab on with a cell that matches, in the column of the
// column choice or in every column; -1 when there is none. No cell beyond
// the list's columns (its hidden cells) is read.
int SucheZeile(const fw::ListBox& liste, int ab, int spaltenWahl, int vergleich, const QString& text);
// Selects the row and sets its selection state to the mark flag.
void Markiere(fw::ListBox& liste, int zeile, bool markieren);

} // namespace ErneutFinden
