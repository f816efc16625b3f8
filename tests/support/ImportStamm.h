#pragma once

// The categories and creators the import's checks are tried against, shared
// by the engine's tests and the dialog frame's:
//
//   A N1 ── B N2 ── C N3
//        └─ D N5, D N6 (the same value twice under one parent)
//   X N4 ── B N7
//
// Creators: Admin, and Sam twice. The database's own categories and creators
// are removed first.

#include "db/DBInterface.h"
#include "support/TestZeilen.h"

#include <QStringList>

#include <utility>

namespace testsupport {

inline void LegeImportStammAn(fw::Connection& db)
{
    DBInterface::DBDelKategorienAll();
    DBInterface::DBDelErstellerAll();
    struct K {
        const char *nummer, *mutter;
        int ebene;
        const char* wert;
    };
    for (const K& k : {K{"N1", "Top", 1, "A"}, K{"N2", "N1", 2, "B"}, K{"N3", "N2", 3, "C"}, K{"N4", "Top", 1, "X"},
                       K{"N5", "N1", 2, "D"}, K{"N6", "N1", 2, "D"}, K{"N7", "N4", 2, "B"}})
        testzeilen::Schreibe(db, testzeilen::Kategorie{.id = QString::fromLatin1(k.nummer),
                                                       .nummer = QString::fromLatin1(k.nummer),
                                                       .motherNummer = QString::fromLatin1(k.mutter),
                                                       .ebene = k.ebene,
                                                       .wert = QString::fromLatin1(k.wert)});
    for (const auto& [id, name] : {std::pair{"E1", "Admin"}, std::pair{"E2", "Sam"}, std::pair{"E3", "Sam"}})
        testzeilen::Schreibe(db,
                             testzeilen::Ersteller{.id = QString::fromLatin1(id), .name = QString::fromLatin1(name)});
}

// An import row (the 14 columns) with a valid type and creator and nothing
// else.
inline QStringList GueltigeImportZeile(const QString& titel = QStringLiteral("t"))
{
    QStringList z(14);
    z[5] = QStringLiteral("Error");
    z[6] = QStringLiteral("Admin");
    z[12] = titel;
    return z;
}

} // namespace testsupport
