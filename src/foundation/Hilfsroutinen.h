#pragma once

#include <QDateTime>
#include <QString>

namespace Hilfsroutinen {

// The last year that holds no date: the no-date value lies in it, and a
// stored date up to its end counts as not set.
constexpr int LetztesJahrOhneDatum = 1715;
// The no-date value 1715-01-01 00:00:00 local time: stands wherever a date is
// not set. A date counts as set only when its year is after 1715.
QDateTime GetDatumUngueltig();
// Whether a day counts as a set date: valid and after LetztesJahrOhneDatum.
bool IstDatum(const QDate& tag);
// Now, with the time of day, from the program's clock.
QDateTime GetDatumHeute();

// Opens a web address in the default browser (or mail program): an address
// that does not start with "http://", "https://" or "mailto:" gets "http://"
// in front.
void StarteBrowser(const QString& adresse);
// Code of the system this build is for (2 on Linux).
int GetTargetOS();
// Whether the user guide lies in the resources folder beside the program.
bool GetDokuAvailable();

} // namespace Hilfsroutinen
