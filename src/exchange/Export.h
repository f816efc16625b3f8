#pragma once

#include "platform/files/WholeFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QTextStream;

namespace fw {
class ListBox;
}

// The exports of a list (the main list's entries) into a tab-separated text
// file, the clipboard, an XML file and an HTML page, and the copy of the open
// database file. Each list export asks first whether the whole list or only
// the selected entries go out, takes the rows it exports from the list at
// once (the list may rebuild itself while the export lets the event loop
// run), and writes its file through a temporary file that replaces the old
// one only when the whole file is written: a failure leaves the old file as
// it was and shows a message.
namespace Export {

// The texts of the module.
QString ResExportMeldung();
QString ResGesamteListe();
QString ResMarkierteEintraege();
QString ResXMLVersion();
QString ResListe();
QString ResZeile();
QString ResUntertitel();
QString ResGleichDatei();
// The record counter could not be stored before the database export.
QString ResZaehlerFehler();
// Another program uses the file chosen for the database export (^1) through
// SQLite and keeps a log or a journal beside it: it has the file open in
// write-ahead-log mode, or is in the middle of a write (ExportiereDB).
QString ResZielInGebrauch();

// 0 cancelled, 1 the selected entries, 2 the whole list. A list without a
// selected row is exported whole without a question.
int TesteMarkiert(const fw::ListBox& liste);

// What a list export writes: the headings of all columns and, per exported
// row, its index in the list and the texts of all its cells.
struct Auszug {
    QStringList ueberschriften;
    std::vector<int> zeilenIndex;
    std::vector<QStringList> zeilen;
};
// The rows of the choice (1 selected, 2 all) in list order.
Auszug Lese(const fw::ListBox& liste, int wahl);

// The line end of the text file and the clipboard text; the text-file and
// clipboard imports split lines at the same one.
inline constexpr char Zeilenende = '\n';

void ExportiereDatei(const fw::ListBox& liste, const QString& name);
void ExportiereClipboard(const fw::ListBox& liste);
void ExportiereXML(const fw::ListBox& liste, const QString& name);
// titel: the title of the window the export was started from; it names the
// proposed file and heads the page.
void ExportiereHTML(const fw::ListBox& liste, const QString& titel);
// The spreadsheet exports, cell by cell through the spreadsheet scripts:
// Excel gets the rows from A1 without a heading row, Numbers the headings in
// row 1 and the rows from row 2 in a table sized for the whole list. Both end
// by saving the new spreadsheet where the user chooses and opening it. A
// script that fails ends the export with a message.
void ExportiereExcel(const fw::ListBox& liste);
void ExportiereNumbers(const fw::ListBox& liste, const QString& name);
// The script calls of the two exports alone (the tests and the benchmark);
// zeilen: the list's row count, which sizes the Numbers table.
void SchreibeExcel(const Auszug& auszug);
void SchreibeNumbers(const Auszug& auszug, int zeilen, const QString& name);
// Copies the open database file to a file the user chooses (only while a
// local file is open) and goes on working with the open one. The record
// counter is stored in the file first; where it cannot be, nothing is
// copied. The chosen file is replaced by exactly the copy: what SQLite kept
// beside it (a log and its index, or a journal, that a killed writer left)
// goes with it. Where another program's SQLite locks lie on the file or on
// its log's index while something lies beside it (the program has the file
// open in write-ahead-log mode, or is in the middle of a write), nothing is
// replaced, and the message names the file. A program that has the file
// open in rollback-journal mode and is not writing keeps nothing beside it:
// the file is replaced under it, and its next save fails on a read-only
// database.
void ExportiereDB();

// "<" name ">" and "</" name ">": the name is the text as an element name
// (StringUtils::XMLElementName).
QString SetzeStartTag(const QString& text);
QString SetzeEndeTag(const QString& text);

// Writes the file whole with what `schreibe` puts on the device
// (fw::WriteFileWhole): a file that could not be made, written or put in
// place leaves the old one as it was.
fw::FileWritten SchreibeDatei(const QString& pfad, const std::function<void(QIODevice&)>& schreibe);

// The formats, written to a device or stream; `schritt` runs after each row.
// Used by the exports above, and alone by the tests and the benchmark.
void SchreibeText(QIODevice& datei, const Auszug& auszug, const std::function<void()>& schritt = {});
QString ClipboardText(const Auszug& auszug);
void SchreibeXML(QIODevice& datei, const Auszug& auszug, const std::function<void()>& schritt = {});
void SchreibeHTML(QTextStream& s, const Auszug& auszug, const QString& titel,
                  const std::function<void()>& schritt = {});
void HTMLKopfZeile(QTextStream& s);
void HTMLTitelZeile(const Auszug& auszug, QTextStream& s);
void HTMLInhaltZeile(QTextStream& s, const Auszug& auszug, int zeile);
void HTMLFussZeile(QTextStream& s);

} // namespace Export
