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
    friend class Snapshot;
    // The end of a guard's scope on the transaction of that serial: rolled
    // back where it is still open.
    static void Leave(Connection& conn, quint64 serial, bool outermost, bool open);
    bool StillOpen() const;

    Connection& conn_;
    quint64 serial_;
    bool outermost_;
    bool done_ = false;
};

// One committed state of the whole database for reads that must agree with
// each other (every table of a whole copy, the sections of an exchange file):
// on a server a read-only transaction that sees one moment, whatever other
// installations commit meanwhile, and holds up none of them; a statement of
// the reads that meets a broken connection fails as in any transaction, and
// none makes a new session to read on at another moment. A database file is
// read as before, each read in its own: the program is its one writer while
// it has the file open (the instance lock), and a copy of the file reads the
// copy it took through SQLite's backup.
//
//     fw::Snapshot moment(db);
//     ... the reads ...
//     moment.End();
//
// End() ends it once the reads are done, before anything slow that follows
// (a file written, a target's commit): the server counts a pause inside it
// as a transaction left idle. Begun inside an open transaction it throws
// DatabaseError: that one's reads see other moments.
class Snapshot {
public:
    explicit Snapshot(Connection& conn);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    // Whether the reads still see its moment: false once a failed statement
    // or a broken connection ended it, or after End().
    bool Holds() const;
    // Throws DatabaseError where it ended before its reads were done: what
    // was read after that is of other moments.
    void End();

private:
    Connection& conn_;
    quint64 serial_ = 0;
    bool begun_ = false; // false on a database file, which needs none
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
