#pragma once

#include <QtGlobal>

namespace fw {
class Connection;
class DatabaseError;
} // namespace fw

// Work on the server whose COMMIT went unanswered: the connection can break
// after the server has received the COMMIT, and the error then cannot tell
// whether the work is stored. Saying "not stored" would make the user do it
// again (a second import, an entry typed twice, every further save failing
// on the entry's own key); saying "stored" could lose it. So the work notes
// its transaction while it is open, and after such an error the server is
// asked, on the connection made anew, what became of that transaction: the
// one answer that holds for every kind of work (new rows, changed rows,
// tables emptied and filled again).
//
//     Festschreibung::Beleg beleg;
//     try {
//         fw::Transaction transaktion(db);
//         beleg = Festschreibung::Beleg(db);
//         ... write ...
//         transaktion.Commit();
//     } catch (const fw::DatabaseError& e) {
//         switch (beleg.Nach(e)) { ... }
//     }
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
    // Notes the open transaction of db (one statement on a server).
    explicit Beleg(fw::Connection& db);

    // What became of the work after the error that ended it, once the
    // transaction's scope has ended. Only a COMMIT whose answer never came
    // makes the server be asked; every other error has taken the whole
    // transaction back. A COMMIT of unknown outcome that was not noted is
    // Unbekannt.
    Stand Nach(const fw::DatabaseError& fehler) const;

private:
    fw::Connection* db_ = nullptr;
    qint64 transaktion_ = 0;
};

} // namespace Festschreibung
