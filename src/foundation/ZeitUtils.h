#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace ZeitUtils {

// Parses a typed date in the preferred format: eight digits without
// separators, "," for ".", missing fields from today, two-digit years (up to
// 50 -> 20xx, 51..99 -> 19xx). False for an empty text or a wrong character
// (datum untouched) and for an impossible date (datum then holds now).
// Without a settings object it is false. It throws only the database error
// of a settings read or write that has rolled back the caller's transaction.
bool ParseDatum(const QString& text, QDateTime& datum);
// The first three fields at the separator into a, b, c; empty or missing
// fields leave their variable unchanged.
void ZerlegeDatum(const QString& text, const QString& trenn, int& a, int& b, int& c);
// True when the text holds a character that is neither a digit nor the
// separator.
bool FalschDatumZeichen(const QString& text, const QString& trenn);
// Days of the month; February has 29 days in every fourth year; 0 for a
// month outside 1..12.
int LetztTagVonMonat(int monat, int jahr);
// The first moment of a day in local time: its midnight, or where the
// clocks skip that midnight (daylight saving starting at 00:00) the moment
// they jump to. Always valid for a valid day, unlike QDateTime(tag, 00:00).
QDateTime TagesAnfang(const QDate& tag);
// Seconds since 1970 of the parsed date's local midnight, or 0.
double Date2Seconds(const QString& text);
// The date text of that moment in the preferred format.
QString Seconds2Date(double sekunden);

// The date format code 0..3 of the settings object (GetDatumFormat), or
// nothing while there is none, and its separator ("." for 0, "/" for 1..3,
// empty for any other code).
std::optional<int> DatumFormat();
QString DatumTrenn(int code);

// Where the date format comes from. The database layer hands over the
// settings object's format as a settings object starts
// (SetDatumFormatEinstellungen): the dates stand below the database and ask
// it only through this. A stand-in (tests, and start-up code that runs
// before the settings object exists) wins over it; an empty stand-in returns
// to the settings object.
using DatumFormatQuelle = std::function<std::optional<int>()>;
void SetDatumFormatEinstellungen(DatumFormatQuelle quelle);
void SetDatumFormatQuelle(DatumFormatQuelle quelle);

} // namespace ZeitUtils
