#pragma once

// Record IDs and the deletion log: part of namespace Hilfsroutinen, kept in
// the database layer, as the counter is read and stored in the database and
// the deletion log is one of its tables.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Hilfsroutinen {

// A new record ID: the counter raised by one, as decimal digits. On a server
// database the counter is read from the database before and stored after
// every ID, under a lock, so that installations sharing the server never
// hand out one ID twice; the reload raises it above the largest key of every
// table, so that no ID is handed out that a row holds already, whoever wrote
// it (a copy, an import, a database made by another installation).
QString GetUniqueID();
// The next n record IDs in a row, taken as one step: on a server database one
// read and one store of the counter under the lock, which a transaction of
// the caller keeps to its end, so that no other installation counts between
// the caller's IDs. For the many rows of an import.
QStringList GetUniqueIDs(qsizetype n);
// Sets the counter from the stored setting, the clock and the largest keys
// of all six tables that hold record IDs.
void LadeUniqueID();
void SpeichereUniqueID();
// Raises maximum to the table's largest ID (text order) when that is a number.
void GetMaxID(const QString& tabelle, double& maximum);

// Records the deletion of row id of table for the synchronisation; joins the
// caller's transaction.
void SetzeGeloescht(const QString& tabelle, const QString& id);
void SetzeGeloescht(const QString& tabelle, const QString& id, const QDateTime& zeit);

} // namespace Hilfsroutinen
