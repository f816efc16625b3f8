#pragma once

// What the files of the synchronisation module share among themselves.

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>

namespace fw {
class Connection;
}

namespace Synchronisieren::intern {

// Where a tag such as "<Zeile>" (it begins with "<") first stands in the text
// from `ab` on, without regard to case; -1 when nowhere. A case-blind search
// of the whole text costs several times this, which steps from one "<" to
// the next.
qsizetype FindeMarke(QStringView text, QStringView marke, qsizetype ab = 0);

// The same in valid UTF-8 text, giving where the tag stands and how many
// bytes it takes there. Letter case is ignored as the comparison of QStrings
// ignores it, so besides the other case of each letter the long s (U+017F)
// stands for an s and the Kelvin sign (U+212A) for a k.
struct Fund {
    qsizetype pos = -1;
    qsizetype laenge = 0;
};
Fund FindeMarke(QByteArrayView text, QByteArrayView marke, qsizetype ab = 0);

// ---- the commands on UTF-8 text
// The server hands a request's command over as the bytes that came (made
// valid UTF-8), and the QString forms of Synchronisieren.h pass their text on
// to these as UTF-8: one way through the commands for both. A long text
// column stays in the bytes it came in down to the database; only the
// values that are read as something else (a key, a number, a date) become
// QStrings, one at a time.

QString Synchronisiere(QByteArrayView befehl);
void TeileParamter(QByteArrayView befehl, QByteArrayView& name, QByteArrayView& parameter);
QString SetGlobalReset(QByteArrayView parameter);
QString SetAbgleichZeit(QByteArrayView parameter);
QString SetErsteller(QByteArrayView zeilen);
QString SetKategorien(QByteArrayView zeilen);
QString SetProjekte(QByteArrayView zeilen);
QString SetGeloescht(QByteArrayView zeilen);
// Reads only the first characters of the trimmed text, the date's own: a long
// text is not decoded whole.
QDateTime SQLDate2Date(QByteArrayView text);

// Date2SQLDate of a wall-clock date and time.
QString DatumText(const QDate& tag, const QTime& zeit);

// The wall-clock date and time of an exchange date text, read and checked
// as SQLDate2Date reads it (it throws SyncFehler the same way); false for the
// no-date text.
bool Wanduhr(QByteArrayView text, QDate& datum, QTime& uhrzeit);

// The local date-time of a wall-clock date and time; one that the clocks
// skip is the first moment after the gap.
QDateTime LokaleZeit(const QDate& tag, const QTime& zeit);
// A date read from the database as a point in time: no date (NULL) is the
// no-date value, a skipped wall-clock time the moment after the gap.
QDateTime Zeitpunkt(const QDateTime& wert);

// Deletes the server of the direct synchronisation, if there is one.
void ServerEntfernen();

// The open database; throws the database error when none is open.
fw::Connection& Datenbank();

} // namespace Synchronisieren::intern
