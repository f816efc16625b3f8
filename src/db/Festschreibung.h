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
// place, right before the COMMIT; no window puts that order together itself.
//
//     // in src/db: the save, throwing the error of work not stored
//     const Festschreibung::Ausgang ausgang = Festschreibung::Arbeitseinheit(db, [&] { ...write...; });
//     if (ausgang.stand != Festschreibung::Stand::Gespeichert)
//         throw *ausgang.fehler;
//
//     // in the window: the outcome told to the user, the refresh after it
//     Rueckmeldung::Fuehre([&] { DBInterface::...(); }, ResNicht(), ResVielleicht(), [this] { Fuelle(); });
//
// The session such a COMMIT leaves behind on the server (still idle in its
// transaction when the path broke half-open) is not the receipt's to end:
// the server connection ends its own sessions left behind, whichever
// statement broke it (fw::PostgreSQLConnection::SettleSessionsLeftBehind).
// The receipt only asks what became of the work.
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
    // Notes the open transaction of db, right before its COMMIT (one
    // statement on a server). A transaction that has written nothing has no
    // number and is given none: work that writes nothing costs the server
    // no transaction ID.
    explicit Beleg(fw::Connection& db);

    // What became of the work after the error that ended it, once the
    // transaction's scope has ended, while db still lives. Only a COMMIT
    // whose answer never came makes the server be asked; every other error
    // has taken the whole transaction back. A COMMIT of unknown outcome that
    // was not noted is Unbekannt; one of a transaction that wrote nothing is
    // Gespeichert: there was nothing to store.
    Stand Nach(const fw::DatabaseError& fehler) const;

private:
    fw::Connection* db_ = nullptr;
    qint64 transaktion_ = 0;
    bool geschrieben_ = false;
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
// every save: run again after a deadlock (DBInterface::DBWiederholt), each
// run with idsVorab record IDs taken ahead (Hilfsroutinen::IDVorrat, before
// the transaction), in a transaction of its own (whose begin ends what the
// program's connections left behind on that database), the commit receipt,
// then the commit. A database error that ended it is
// caught once its transaction has rolled back, and the receipt settles what
// it left; any other exception (a forced quit's unwind, a file that does
// not parse) passes on, with nothing stored. Inside a transaction the
// caller holds open, the work joins that one and runs once.
Ausgang Arbeitseinheit(fw::Connection& db, const std::function<void()>& arbeit, qsizetype idsVorab = 0);
// The same for work whose need of record IDs is counted before each run,
// outside the transaction: what it copies may have changed by a run again.
Ausgang Arbeitseinheit(fw::Connection& db, const std::function<void()>& arbeit,
                       const std::function<qsizetype()>& idsVorab);

} // namespace Festschreibung
