// The row locks on a server database, where the database's owner has put an
// operator = of its own before the catalog in the search path.

#include "db/DBInterface.h"
#include "platform/database/Transaction.h"
#include "support/PgProxy.h"
#include "support/ProgramScope.h"
#include "support/Schatten.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Whether another installation finds the row locked.
bool Gesperrt(fw::Connection& andere, const char* tabelle, const char* id)
{
    try {
        andere.SQLSelect(QStringLiteral("select ID from %1 where ID = ? for update nowait").arg(QLatin1String(tabelle)),
                         {QString::fromLatin1(id)});
        return false;
    } catch (const fw::DatabaseError&) {
        return true;
    }
}

// The rows named and a category's subtree are locked by the catalog's =:
// the owner's, which answers false whatever it compares, leaves none of them
// unlocked.
TEST(DBSperren, TheRowsNamedAndACategorysSubtreeAreLockedWhateverEqualsThePathFindsFirst)
{
    testsupport::ProgramScope programm(testsupport::Datenbank::Leer, testsupport::Engine::PostgreSQL);
    // The other installation's session, made before the owner's objects.
    const auto andere = programm.ZweiteVerbindung();
    for (const char* sql :
         {"create table Ersteller (ID varchar primary key)",
          "create table Kategorien (ID varchar primary key, Nummer varchar, MotherNummer varchar)",
          "insert into Ersteller values ('E1'), ('E2'), ('E3')",
          "insert into Kategorien values ('K1', 'N1', 'Top'), ('K2', 'N2', 'N1'), ('K3', 'N3', 'N2'), ('K9', 'N9', "
          "'Top')"})
        andere->SQLExecute(QString::fromLatin1(sql));
    testsupport::Schatten(*programm.Verwaltung(),
                          andere->SQLSelect(QStringLiteral("select current_database()")).Value(0).toString(),
                          testsupport::SchattenGleich(QStringLiteral("text"), QStringLiteral("text"), false));
    fw::Connection& db = programm.Db();
    db.Close();
    ASSERT_TRUE(db.Connect());

    fw::Transaction transaktion(db);
    DBInterface::DBSperreZeilen(QStringLiteral("Ersteller"), {QStringLiteral("E1"), QStringLiteral("E3")});
    DBInterface::DBSperreKategorieBaum(QStringLiteral("N1"));
    EXPECT_TRUE(Gesperrt(*andere, "Ersteller", "E1"));
    EXPECT_FALSE(Gesperrt(*andere, "Ersteller", "E2"));
    EXPECT_TRUE(Gesperrt(*andere, "Ersteller", "E3"));
    for (const char* id : {"K1", "K2", "K3"})
        EXPECT_TRUE(Gesperrt(*andere, "Kategorien", id)) << id;
    EXPECT_FALSE(Gesperrt(*andere, "Kategorien", "K9"));
}

// The order of the row locks is the order of the IDs' UTF-8 bytes (the
// server's "C" collation), a row named twice kept in the order it came.
TEST(DBSperren, TheLockOrderIsTheOrderOfTheIDsBytes)
{
    const QStringList ids = {QStringLiteral("b"), QStringLiteral("\u00e4"), QStringLiteral("a1"), QStringLiteral("B"),
                             QStringLiteral("a"), QStringLiteral("a1"),     QStringLiteral("10"), QStringLiteral("9")};
    const QStringList erwartet = {QStringLiteral("10"), QStringLiteral("9"),     QStringLiteral("B"),
                                  QStringLiteral("a"),  QStringLiteral("a1"),    QStringLiteral("a1"),
                                  QStringLiteral("b"),  QStringLiteral("\u00e4")};
    EXPECT_EQ(DBInterface::Sperrfolge(ids), erwartet);
}

// A whole table's lock takes every row, and the rows named are locked and
// told apart from those not stored, on the server; on a file they are told
// apart alone. The whole table's lock brings back the count of its rows
// alone, not their IDs, inside the transaction.
TEST(DBSperren, EveryRowOfATableAndTheStoredRowsNamedAreLocked)
{
    for (const auto engine : {testsupport::Engine::PostgreSQL, testsupport::Engine::SQLite}) {
        const bool server = engine == testsupport::Engine::PostgreSQL;
        SCOPED_TRACE(server ? "server" : "file");
        testsupport::ProgramScope programm(testsupport::Datenbank::Leer, engine);
        for (const char* sql :
             {"create table Ersteller (ID varchar primary key)",
              "create table Kategorien (ID varchar primary key, Nummer varchar, MotherNummer varchar)",
              "insert into Ersteller values ('E1'), ('E2'), ('E3')",
              "insert into Kategorien values ('K1', 'N1', 'Top'), ('K9', 'N9', 'Top')"})
            programm.Db().SQLExecute(QString::fromLatin1(sql));
        const auto andere = server ? programm.ZweiteVerbindung() : nullptr;
        std::optional<testsupport::ProgrammUeberRelais> relais;
        if (server)
            relais.emplace();
        fw::Transaction transaktion(programm.Db());
        DBInterface::DBSperreTabelle(QStringLiteral("Ersteller"));
        if (server) {
            EXPECT_EQ(relais->Relais().GroessteAntwort().zeilen, 1) << "the count, not every ID";
        }
        const QSet<QString> vorhanden = DBInterface::DBSperreVorhandene(
            QStringLiteral("Kategorien"), {QStringLiteral("K9"), QStringLiteral("neu"), QStringLiteral("K1")});
        EXPECT_EQ(vorhanden, (QSet<QString>{QStringLiteral("K1"), QStringLiteral("K9")}));
        if (!server)
            continue;
        for (const char* id : {"E1", "E2", "E3"})
            EXPECT_TRUE(Gesperrt(*andere, "Ersteller", id)) << id;
        for (const char* id : {"K1", "K9"})
            EXPECT_TRUE(Gesperrt(*andere, "Kategorien", id)) << id;
    }
}

} // namespace
