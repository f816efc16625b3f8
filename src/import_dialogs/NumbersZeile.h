#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One row of a Numbers table as the row script delivers it ("A, missing
// value, C") turned into the cells of a preview row.
namespace NumbersZeile {

// The placeholder the row script writes for an empty cell.
inline constexpr char FehlenderWert[] = "missing value";
// What the row script puts between two cells.
inline constexpr char Trenner[] = ", ";

// Removes every "missing value" (as written, letter case counts), then
// splits at every ", ": "A, missing value, C" gives A, "", C; a value that
// itself holds ", " becomes two fields.
QStringList Felder(const QString& zeile);

// The cells of a preview row: per target column the field its popup selects
// (auswahl: 0 the empty entry, p source column p). A column whose field the
// row does not have gets no value (the cell stays empty and not editable).
std::vector<std::optional<QString>> Zellen(const QStringList& felder, const std::vector<int>& auswahl);

} // namespace NumbersZeile
