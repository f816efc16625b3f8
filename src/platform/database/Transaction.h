#pragma once

#include "platform/database/Database.h"

namespace fw {

// A transaction as a scope: the constructor begins it, Commit() commits it,
// and leaving the scope without a commit (an error, a forced quit's unwind,
// an early return) rolls it back, so half-done work is never committed.
// Its constructor and Commit() are the database's begin and commit
// (DBTransactionBegin, DBTransactionCommit), on the open database or any
// other connection alike.
//
//     fw::Transaction transaktion(db);
//     db.InsertRecord(...);
//     db.SQLExecute(...);
//     transaktion.Commit();
//
// Transactions nest: a guard made while a transaction is open joins it, its
// Commit() only closes its own level, and only the outermost guard commits.
// A guard that leaves its scope uncommitted rolls back the whole outermost
// transaction, as a failed statement does; an outer guard whose transaction
// was rolled back that way throws DatabaseError from its Commit() instead of
// letting the lost work pass for saved.
class Transaction {
public:
    explicit Transaction(Connection& conn);
    // A short transaction begun with a read, in one round trip
    // (Connection::BeginShort); rows gets what the read found.
    Transaction(Connection& conn, const QString& select, RowSet& rows);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

private:
    bool StillOpen() const;

    Connection& conn_;
    quint64 serial_;
    bool outermost_;
    bool done_ = false;
};

// A savepoint inside the open transaction, for work that goes on past a
// refused row: a statement that fails inside the scope rolls back the
// savepoint's work only (the error still propagates, to be caught and the
// row reported), and the transaction stays open for the rows after it.
// Release() keeps the scope's work; leaving the scope without it undoes it.
//
//     fw::Transaction transaktion(db);
//     for (const Zeile& z : zeilen) {
//         try {
//             fw::Savepoint zeile(db);
//             SchreibeZeile(z);
//             zeile.Release();
//         } catch (const fw::DatabaseError& e) {
//             abgelehnt << Meldung(z, e); // shown to the user afterwards
//         }
//     }
//     transaktion.Commit();
//
// Outside such a scope every failure rolls back the whole transaction.
// Constructing one without an open transaction throws DatabaseError.
class Savepoint {
public:
    explicit Savepoint(Connection& conn);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void Release();

private:
    bool StillOpen() const;

    Connection& conn_;
    quint64 serial_;
    int level_;
    bool done_ = false;
};

} // namespace fw
