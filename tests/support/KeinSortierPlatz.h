#pragma once

// For its scope a read of the program's open database (GlobaleDaten::Datenbank)
// whose sort needs more than the memory it may use finds no room for its
// temporary files, on either engine: SQLite meets a full temporary folder
// (VollerTempOrdner; its connection is opened anew to meet it), a server
// session meets its temp_file_limit, with the least memory a sort may take.
// Writes and small reads go on as usual.
//
//     testsupport::SchreibeLangeEintraege(Db(), 1000); // their sort spills
//     {
//         testsupport::KeinSortierPlatz voll;
//         ... the main list's fill fails ...
//     }
//     ... with room again it fills ...

#include "support/VollerTempOrdner.h"

#include <QString>

#include <optional>

namespace fw {
class Connection;
} // namespace fw

namespace testsupport {

// Entries "lang-0" onwards, created one per day from 1.1.2001 on, with long
// texts unlike each other: the main list's sort of a thousand of them
// spills to temporary files on both engines.
void SchreibeLangeEintraege(fw::Connection& db, int anzahl);

// Whether a message ends with the cause a sort without room gives on the
// open database's engine: SQLite's words, or the server's limit named.
bool NenntKeinenSortierPlatz(const QString& meldung);

class KeinSortierPlatz {
public:
    KeinSortierPlatz();
    ~KeinSortierPlatz();
    KeinSortierPlatz(const KeinSortierPlatz&) = delete;
    KeinSortierPlatz& operator=(const KeinSortierPlatz&) = delete;

private:
    std::optional<VollerTempOrdner> voll_;
};

} // namespace testsupport
