#pragma once

// Record IDs and the deletion log: part of namespace Hilfsroutinen, kept in
// the database layer, as the counter is read and stored in the database and
// the deletion log is one of its tables.

#include "platform/database/DatabaseError.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace Hilfsroutinen {

// A new record ID: the counter raised by one, as decimal digits. On a server
// database the counter is read from the database before and stored after
// every ID, under a lock, so that installations sharing the server never
// hand out one ID twice; the reload raises it above the largest key of every
// table, so that no ID is handed out that a row holds already, whoever wrote
// it (a copy, an import, a database made by another installation).
//
// Outside a transaction that step takes a few milliseconds and commits at
// once. Inside one the lock stays with the transaction to its end and keeps
// every other installation's IDs waiting meanwhile: work that writes in a
// transaction takes the IDs it needs before it begins, with GetUniqueIDs or
// an IDVorrat.
QString GetUniqueID();
// The next n record IDs in a row, taken as one step: on a server database one
// read and one store of the counter under the lock. IDs of an IDVorrat are
// handed out first.
QStringList GetUniqueIDs(qsizetype n);

// IDs taken ahead, in the step of GetUniqueIDs, for a piece of work that
// writes in a transaction: while the reserve lives, GetUniqueID and
// GetUniqueIDs hand out its IDs first (the innermost reserve's, then those of
// the reserves around it), and only what goes beyond them takes the lock
// inside the transaction.
//
//     Hilfsroutinen::IDVorrat vorrat(anzahl);          // before the transaction
//     fw::Transaction transaktion(db);
//     ... Hilfsroutinen::SetzeGeloescht(...) ...       // takes its ID from the reserve
//     transaktion.Commit();
//
// IDs left over when it ends are not handed out: a gap in the IDs, as after
// work that was rolled back, which costs nothing.
class IDVorrat {
public:
    explicit IDVorrat(qsizetype anzahl);
    ~IDVorrat();
    IDVorrat(const IDVorrat&) = delete;
    IDVorrat& operator=(const IDVorrat&) = delete;

private:
    friend QStringList GetUniqueIDs(qsizetype n);
    QStringList ids_;
    qsizetype naechste_ = 0;
    IDVorrat* vorher_;
};

// Sets the counter from the stored setting, the clock and the largest keys
// of all six tables that hold record IDs.
void LadeUniqueID();
// Stores the counter. On a local file a refused write is logged (a busy
// file told, with the program's end) and its error given back: whoever
// copies the file must not copy it without the counter. On a server the
// step's error is thrown.
std::optional<fw::DatabaseError> SpeichereUniqueID();
// Raises maximum to the table's largest ID (text order) when that is a number.
void GetMaxID(const QString& tabelle, double& maximum);

// Records the deletion of row id of table for the synchronisation; joins the
// caller's transaction.
void SetzeGeloescht(const QString& tabelle, const QString& id);
void SetzeGeloescht(const QString& tabelle, const QString& id, const QDateTime& zeit);

} // namespace Hilfsroutinen
