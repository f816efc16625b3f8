#pragma once

#include <QColor>
#include <QString>

// How the settings table spells its values: booleans "1"/"0", whole numbers
// in decimal, colours "r,g,b". Reading is lenient the way the stored values
// have always been read: a number is the leading number of the text.
namespace WertText {

QString AusBool(bool value);
// Only "1" is true.
bool Bool(const QString& text);

QString AusGanzzahl(qint64 value);
// The leading decimal number, fraction cut toward zero; 0 when the text does
// not begin with a number. A number beyond the range is held at its limit.
qint64 Ganzzahl(const QString& text);
// The number that `anzahl` decimal digits from `von` on make; -1 when one of
// them is missing or no digit. For fixed-position fields such as dates.
int Ziffern(QStringView text, qsizetype von, qsizetype anzahl);
// The same, held to the range of int.
int GanzzahlBegrenzt(const QString& text);
// The leading decimal number with its fraction.
double Zahl(const QString& text);
// A double as a whole decimal number without separators.
QString AusZahl(double value);

QString AusFarbe(const QColor& colour);
// Fields 1 to 3 give red, green, blue; missing fields count 0.
QColor Farbe(const QString& text);

} // namespace WertText
