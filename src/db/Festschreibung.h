#pragma once

#include "platform/database/DatabaseError.h"

#include <QtGlobal>

#include <functional>
#include <optional>

namespace fw {
class Connection;
} // namespace fw

// Work on the server whose COMMIT went unanswered: the connection can break
// after the server has received the COMMIT, and the error then cannot tell
// whether the work is stored. Saying "not stored" would make the user do it
// again (a second import, an entry typed twice, every further save failing
// on the entry's own key); saying "stored" could lose it. So the work notes
// its transaction while it is open (the commit receipt, Beleg), and after
// such an error the server is asked, on the connection made anew, what
// became of that transaction: the one answer that holds for every kind of
// work (new rows, changed rows, tables emptied and filled again).
//
// Every save that may meet another installation or a lost connection runs
// as one unit of work (Arbeitseinheit), which takes the receipt in its
// place; no window puts that order together itself.
//
//     bool geschrieben = false;
//     const Festschreibung::Ausgang ausgang =
//         Festschreibung::Arbeitseinheit(db, [&] { geschrieben = ...write...; });
//     if (ausgang.fehler)
//         switch (ausgang.stand) { ... }
//
// A receipt the server could not settle (it could not be reached, or the
// session still held the transaction) is kept: the session may be left
// open on the server, holding the work's row locks for hours, and what the
// caller told the user ("may be stored") rests on it. It is settled at the
// next chance on its database (KlaereOffene): before every unit of work
// (the editor's next OK after "may be stored" is one), and as soon as a
// broken connection to that database is made anew.
//
// A database file's commit has no answer to lose: nothing is noted there.
namespace Festschreibung {

enum class Stand {
    Rueckgaengig, // nothing of the work is stored
    Gespeichert,  // all of it is stored
    Unbekannt,    // the server could not be asked, or could not tell
};

class Beleg {
public:
    Beleg() = default;
    // Notes the open transaction of db and the server process of its
    // session (one statement on a server).
    explicit Beleg(fw::Connection& db);

    // What became of the work after the error that ended it, once the
    // transaction's scope has ended, while db still lives. Only a COMMIT
    // whose answer never came makes the server be asked; every other error
    // has taken the whole transaction back. A COMMIT of unknown outcome that
    // was not noted is Unbekannt. Where the server could not settle it, the
    // receipt is kept for KlaereOffene.
    Stand Nach(const fw::DatabaseError& fehler) const;

private:
    fw::Connection* db_ = nullptr;
    qint64 transaktion_ = 0;
    qint64 prozess_ = 0;
};

// How a unit of work ended.
struct Ausgang {
    // Gespeichert also when the answer to the COMMIT was lost and the
    // server, asked afterwards, had the work.
    Stand stand = Stand::Gespeichert;
    // The error that ended the work; none when its COMMIT was answered. Its
    // CommitOutcomeUnknown() holds only while the outcome is Unbekannt: a
    // COMMIT the server has settled since counts as a lost connection like
    // any other.
    std::optional<fw::DatabaseError> fehler;
};

// Runs arbeit as one unit of work on db, in the one order that holds for
// every save: the receipts kept for db's database settled (KlaereOffene),
// then run again after a deadlock (DBInterface::DBWiederholt), each
// run with idsVorab record IDs taken ahead (Hilfsroutinen::IDVorrat, before
// the transaction), in a transaction of its own whose first statement is
// the commit receipt, then the commit. A database error that ended it is
// caught once its transaction has rolled back, and the receipt settles what
// it left; any other exception (a forced quit's unwind, a file that does
// not parse) passes on, with nothing stored. Inside a transaction the
// caller holds open, the work joins that one and runs once.
Ausgang Arbeitseinheit(fw::Connection& db, const std::function<void()>& arbeit, qsizetype idsVorab = 0);
// The same for work whose need of record IDs is counted before each run,
// outside the transaction: what it copies may have changed by a run again.
Ausgang Arbeitseinheit(fw::Connection& db, const std::function<void()>& arbeit,
                       const std::function<qsizetype()>& idsVorab);

// Settles the receipts kept for db's database, each with the guarded end of
// the session it left; those the server still cannot settle stay for the
// next chance. A receipt belongs to the server database the program
// addressed (host, port, database, user): it is never asked about on
// another, and no connection is held with it, so a database switched or
// closed in between leaves nothing to dangle. Receipts of a database that is
// neither db's nor the program's open one go unasked: that database is no
// longer open. Runs nothing inside a transaction (a failed question would
// take the caller's work with it) and throws no database error: a server it
// cannot reach leaves the receipts kept.
void KlaereOffene(fw::Connection& db);
// How many receipts are kept.
qsizetype OffeneBelege();

// The guarded end of a session the program left behind: ends, from db, the
// server process prozess only while it is of db's own user, holds the
// transaction transaktion (with its epoch, as txid_current() gives it) and
// waits idle in it; then waits until it is gone. Whether it was ended. A
// receipt that points at another session (another role's, one without that
// transaction, one at work) ends nothing.
bool BeendeVerlassene(fw::Connection& db, qint64 prozess, qint64 transaktion);

} // namespace Festschreibung
