#pragma once

// What the files of the synchronisation module share among themselves.

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace fw {
class Connection;
}

namespace Synchronisieren::intern {

// UTF-16 units of the character at pos (2 for a surrogate pair), and the
// number of characters of a text.
qsizetype ZeichenLaenge(QStringView text, qsizetype pos);
qsizetype ZeichenZahl(QStringView text);

// Where a tag such as "<Zeile>" (it begins with "<") first stands in the text
// from `ab` on, without regard to case; -1 when nowhere. A case-blind search
// of the whole text costs several times this, which steps from one "<" to
// the next.
qsizetype FindeMarke(QStringView text, QStringView marke, qsizetype ab = 0);

// Date2SQLDate of a wall-clock date and time.
QString DatumText(const QDate& tag, const QTime& zeit);

// The wall-clock date and time of an exchange date text, read and checked
// as SQLDate2Date reads it (it throws SyncFehler the same way); false for the
// no-date text.
bool Wanduhr(const QString& text, QDate& datum, QTime& uhrzeit);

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
