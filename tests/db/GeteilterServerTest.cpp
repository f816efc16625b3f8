// The program as a client of a shared server: it needs no right a fresh
// login role does not have, and it runs nobody else's code. Its sessions
// are set up with SET, SHOW and RESET alone, and they search the catalog
// before any schema of the database's, whatever search path the database's
// owner gave them.

#include "ServerSitzungen.h"
#include "support/Databases.h"
#include "support/PgServer.h"
#include "support/ProgramScope.h"
#include "support/Schatten.h"

#include "db/DBAktualisieren.h"
#include "db/DBInterface.h"
#include "db/DBSchema.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "platform/database/Transaction.h"

#include <gtest/gtest.h>

namespace {

using servertest::Verbinde;
using servertest::Zahl;

QString Zeige(fw::Connection& db, const char* name)
{
    return db.SQLSelect(QStringLiteral("SHOW %1").arg(QLatin1String(name))).Value(0).toString();
}

// The program's open database, on the server, not yet connected.
fw::PostgreSQLConnection* ProgrammDatenbank(const fw::ServerParams& params)
{
    fw::PostgreSQLConnection* db = new fw::PostgreSQLConnection(params);
    GlobaleDaten::Datenbank.reset(db);
    GlobaleDaten::DatenbankTyp = DBSchema::TypServer;
    return db;
}

// The search path the database's owner gives every session from now on,
// stored from a session as the server took it there.
void EignersPfad(const testsupport::PgTestDatabase& datenbank, const char* pfad)
{
    const auto eigner = datenbank.ConnectAdmin();
    eigner->SQLSelect(QStringLiteral("select pg_catalog.set_config('search_path', ?, false)"),
                      {QString::fromUtf8(pfad)});
    eigner->SQLExecute(
        QStringLiteral("alter database %1 set search_path from current").arg(datenbank.Params().database));
}

// The program makes its database and stores an entry as its ordinary role,
// where the administrator closed set_config() or current_setting() to
// PUBLIC (each alone and both), and where neither is closed; a bound the
// administrator set on the role stays in force, and where there is none the
// program's holds.
TEST(GeteilterServer, TheProgramWorksWithTheRightsOfAFreshRoleAndKeepsTheAdministratorsBound)
{
    struct Fall {
        const char* name;
        QStringList verwehrt;
    };
    const QString setConfig = QStringLiteral("pg_catalog.set_config(text, text, boolean)");
    const QStringList currentSetting = {QStringLiteral("pg_catalog.current_setting(text)"),
                                        QStringLiteral("pg_catalog.current_setting(text, boolean)")};
    const Fall faelle[] = {
        {"as the server ships it", {}},
        {"set_config() closed", {setConfig}},
        {"current_setting() closed", currentSetting},
        {"both closed", QStringList(currentSetting) << setConfig},
    };
    const fw::ServerTimeouts programm;
    for (const Fall& fall : faelle) {
        for (const bool rollenGrenze : {true, false}) {
            SCOPED_TRACE(std::string(fall.name) + (rollenGrenze ? ", a bound on the role" : ", no bound"));
            const testsupport::PgTestDatabase datenbank(testsupport::PgEinrichtung::Gewoehnlich);
            {
                const auto admin = datenbank.ConnectAdmin();
                for (const QString& funktion : fall.verwehrt)
                    admin->SQLExecute(QStringLiteral("revoke execute on function %1 from public").arg(funktion));
                if (rollenGrenze)
                    admin->SQLExecute(QStringLiteral("alter role %1 in database %2 set "
                                                     "idle_in_transaction_session_timeout = '5s'")
                                          .arg(datenbank.Params().user, datenbank.Params().database));
            }
            testsupport::ProgramScope scope;
            fw::PostgreSQLConnection* db = ProgrammDatenbank(datenbank.Params());
            ASSERT_TRUE(db->Connect()) << db->ErrorMessage().toStdString();
            ASSERT_TRUE(DBSchema::DBAnlegen(*db, DBSchema::TypServer));
            DBInterface::NeuesProjekt p;
            p.id = QStringLiteral("E1");
            p.titel = QStringLiteral("Gespeichert");
            {
                fw::Transaction t(*db);
                DBInterface::DBInsProjekt(p);
                t.Commit();
            }
            EXPECT_EQ(Zahl(*datenbank.ConnectAdmin(), QStringLiteral("select count(*) from projekte where id = 'E1'")),
                      1);
            EXPECT_EQ(Zeige(*db, "idle_in_transaction_session_timeout"),
                      rollenGrenze ? QStringLiteral("5s") : QStringLiteral("1min"));
            EXPECT_EQ(db->Bounds().idleInTransactionMilliseconds,
                      rollenGrenze ? 5000 : programm.serverIdleInTransactionMilliseconds);
            EXPECT_EQ(Zeige(*db, "lock_timeout"), QStringLiteral("30s"));
        }
    }
}

// The search path the database's owner gives every session (stored from a
// session, as it stands), and the one the program's sessions work with:
// where the catalog is named after a schema of the database's, it is left
// unnamed (and so searched first of all), every other name kept in its
// place; where it comes first, or is not named, the path stays as it is.
// The session's temporary schema is never kept, an empty name only where
// the path stays. Names come through as the server read them, a vertical tab
// part of a name, and a backslash as it stands where the owner has turned
// standard_conforming_strings off.
TEST(GeteilterServer, TheCatalogComesFirstInTheProgramsSearchPath)
{
    struct Fall {
        const char* eigner;
        const char* programm;
    };
    const Fall faelle[] = {
        {R"("$user", public)", R"("$user", public)"},
        {"app, schatten, pg_catalog", "app, schatten"},
        {"app, pg_catalog, schatten", "app, schatten"},
        {R"("We""ird", PG_CATALOG, "Public")", R"("We""ird", "Public")"},
        {"pg_catalog, app", "pg_catalog, app"},
        {"pg_catalog", "pg_catalog"},
        {"app, pg_catalog", "app"},
        {R"("", public, pg_catalog)", "public"},
        {R"("", pg_catalog)", R"("", pg_catalog)"},
        {"app\v, pg_catalog", "\"app\v\""},
        {"my\vschema, pg_catalog", "\"my\vschema\""},
        {"app,\tschatten\n,\r\fpg_catalog", "app, schatten"},
        {R"("Mixed Case", pg_catalog)", R"("Mixed Case")"},
        {R"("$user", public, pg_catalog)", R"("$user", public)"},
        {R"($user, "$USER", pg_catalog)", R"("$user", "$USER")"},
        {R"("x\y", "it's", "a\'b", pg_catalog)", R"("x\y", "it's", "a\'b")"},
        {"pg_temp, app, pg_catalog", "app"},
        {"app, PG_TEMP, pg_catalog", "app"},
        {"pg_temp, pg_catalog, app", "pg_catalog, app"},
        {"pg_temp", R"("")"},
    };
    const testsupport::PgTestDatabase datenbank;
    datenbank.ConnectAdmin()->SQLExecute(
        QStringLiteral("alter database %1 set standard_conforming_strings = off").arg(datenbank.Params().database));
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.eigner);
        EignersPfad(datenbank, fall.eigner);
        fw::PostgreSQLConnection db(datenbank.Params());
        if (!db.Connect())
            ADD_FAILURE() << db.ErrorMessage().toStdString();
        else
            EXPECT_EQ(Zeige(db, "search_path"), QString::fromUtf8(fall.programm));
    }
}

// A database whose sessions read a backslash in a string literal as an
// escape (standard_conforming_strings off): the program's sessions read
// literals as the standard does all the same, reached directly and through
// the pooler, as they start and after the server ended the session, and on a
// server process the pooler hands on after its DISCARD ALL, which puts the
// database's setting back.
TEST(GeteilterServer, TheProgramsSessionsReadABackslashAsItselfWhateverTheDatabaseSays)
{
    const testsupport::PgTestDatabase datenbank;
    datenbank.ConnectAdmin()->SQLExecute(
        QStringLiteral("alter database %1 set standard_conforming_strings = off").arg(datenbank.Params().database));
    // What the session's literal of two backslashes reads as (two
    // characters where a backslash is itself, one where it escapes); the
    // setting as shown, and the session's own default.
    const auto liest = [](fw::Connection& db) {
        return db
            .SQLSelect(QStringLiteral("select pg_catalog.length('\\\\') || ' ' || setting || ' ' || reset_val from "
                                      "pg_catalog.pg_settings where name = 'standard_conforming_strings'"),
                       {}, fw::RunAgain::Yes)
            .Value(0)
            .toString()
            .toStdString();
    };
    const auto prozess = [](fw::Connection& db) {
        return db.SQLSelect(QStringLiteral("select pg_catalog.pg_backend_pid()"), {}, fw::RunAgain::Yes)
            .Value(0)
            .toLongLong();
    };
    const auto admin = datenbank.ConnectAdmin();
    for (const testsupport::PgWeg weg : {testsupport::PgWeg::Direkt, testsupport::PgWeg::Pooler}) {
        SCOPED_TRACE(testsupport::PgWegName(weg));
        const fw::ServerParams params = testsupport::PgUeber(weg, datenbank.Params());
        qint64 erster = 0;
        {
            const auto db = Verbinde(params);
            EXPECT_EQ(liest(*db), "2 on off") << "as the session starts";
            testsupport::BeendeSitzung(*db);
            EXPECT_EQ(liest(*db), "2 on off") << "on the session made anew";
            erster = prozess(*db);
        }
        if (weg != testsupport::PgWeg::Pooler)
            continue;
        // The pooler takes the process back with its DISCARD ALL, and the
        // next client of the same database and role gets it.
        ASSERT_TRUE(testsupport::WarteBis([&] {
            return Zahl(*admin,
                        QStringLiteral("select count(*) from pg_stat_activity where pid = ? and state = "
                                       "'idle' and query = 'DISCARD ALL'"),
                        {erster}) == 1;
        })) << "the pooler never took the server process back";
        const auto naechste = Verbinde(params);
        ASSERT_EQ(prozess(*naechste), erster) << "the pooler handed on another server process";
        EXPECT_EQ(liest(*naechste), "2 on off") << "after the pooler's DISCARD ALL";
    }
}

// Owners' search paths that the server takes as they stand (stored from a
// session), with the shadow schema before the catalog: the program makes its
// tables where the server itself puts what a session creates on that path
// (where the previous release made them), never in the session's temporary
// schema, which a path that names it first would give them; a setting
// written in that session is stored; once the session is over the tables
// are still there, and a new connection opens them through the program's own
// checks and finds the setting. None of the owner's operators or functions
// is called on the way.
TEST(GeteilterServer, EveryPathTheServerTakesKeepsTheTablesWhereTheServerPutsThem)
{
    struct Fall {
        const char* eigner;
        const char* schema; // where the tables belong
    };
    const Fall faelle[] = {
        {R"("", public, schatten, pg_catalog)", "public"},       // an empty name
        {"app\v, schatten, pg_catalog", "app\v"},                // a vertical tab after a name
        {"my\vschema, schatten, pg_catalog", "my\vschema"},      // a vertical tab inside a name
        {R"("Mixed Case", schatten, pg_catalog)", "Mixed Case"}, // a name that needs quotes
        {"pg_temp, app, schatten, pg_catalog", "app"},           // the temporary schema first
    };
    // Each case to its end, whatever became of the one before.
    const auto pruefe = [](const Fall& fall) {
        const testsupport::PgTestDatabase datenbank(testsupport::PgEinrichtung::FremderEigner);
        const QString rolle = datenbank.Params().user;
        const auto admin = datenbank.ConnectAdmin();
        // The test's own look names the catalog alone.
        admin->SQLExecute(QStringLiteral("set search_path = pg_catalog"));
        admin->SQLExecute(QStringLiteral("grant create on schema public to %1").arg(rolle));
        for (const char* schema : {"app\v", "my\vschema", "Mixed Case"}) {
            const QString zitiert = QLatin1Char('"') + QString::fromUtf8(schema) + QLatin1Char('"');
            admin->SQLExecute(QStringLiteral("create schema %1").arg(zitiert));
            admin->SQLExecute(QStringLiteral("grant usage, create on schema %1 to %2").arg(zitiert, rolle));
        }
        EignersPfad(datenbank, fall.eigner);
        const QString tabellen = QStringLiteral("select count(*) from pg_tables where schemaname = ?");
        const QString gespeichert = QStringLiteral("select count(*) from Voreinstellung where Feld = ? and Wert = ?");
        const QString schema = QString::fromUtf8(fall.schema);
        {
            testsupport::ProgramScope scope;
            fw::PostgreSQLConnection* db = ProgrammDatenbank(datenbank.Params());
            ASSERT_TRUE(db->Connect()) << db->ErrorMessage().toStdString();
            ASSERT_TRUE(DBSchema::DBAnlegen(*db, DBSchema::TypServer));
            // A window's value, which says nothing when it is not stored.
            Voreinstellungen{Voreinstellungen::OhnePrefDatei{}}.SetFensterWert(QStringLiteral("Suchpfad"), 1,
                                                                               QStringLiteral("gespeichert"));
            EXPECT_EQ(Zahl(*db, gespeichert, {QStringLiteral("WertSuchpfad"), QStringLiteral("gespeichert")}), 1);
            EXPECT_EQ(Zahl(*admin, tabellen, {schema}), DBSchema::Tabellen().size());
            EXPECT_EQ(Zahl(*admin, QStringLiteral("select count(*) from pg_class where relpersistence = 't'")), 0);
        }
        EXPECT_EQ(Zahl(*admin, tabellen, {schema}), DBSchema::Tabellen().size());
        {
            testsupport::ProgramScope scope;
            fw::PostgreSQLConnection* db = ProgrammDatenbank(datenbank.Params());
            ASSERT_TRUE(db->Connect()) << db->ErrorMessage().toStdString();
            EXPECT_EQ(DBAktualisieren::PruefeUndAktualisiereOhneBeenden(*db, DBSchema::TypServer),
                      DBAktualisieren::Pruefung::Brauchbar);
            EXPECT_EQ(Zahl(*db, gespeichert, {QStringLiteral("WertSuchpfad"), QStringLiteral("gespeichert")}), 1);
        }
        EXPECT_EQ(testsupport::SchattenAufrufe(*admin), 0);
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.eigner);
        try {
            pruefe(fall);
        } catch (const fw::DatabaseError& e) {
            ADD_FAILURE() << e.Message().toStdString();
        }
    }
}

// The two kinds of path the program refuses, both of which leave the catalog
// first in the program's path: named first, and after nothing but the
// session's temporary schema, which the program leaves out. A new database's
// tables cannot be made there, in the server's words; an existing one's are
// not found, and the program takes it as none of its own and leaves it as
// it is.
TEST(GeteilterServer, APathThatLeavesTheCatalogFirstIsRefused)
{
    for (const char* pfad : {"pg_catalog, app", "pg_temp, pg_catalog, app"}) {
        for (const bool vorhanden : {false, true}) {
            SCOPED_TRACE(std::string(pfad) + (vorhanden ? ", the tables made before" : ", a new database"));
            const testsupport::PgTestDatabase datenbank(testsupport::PgEinrichtung::Gewoehnlich);
            Verbinde(datenbank.Params())->SQLExecute(QStringLiteral("create schema app"));
            const auto admin = datenbank.ConnectAdmin();
            const QString tabellen = QStringLiteral("select count(*) from pg_tables where schemaname = 'app'");
            testsupport::ProgramScope scope;
            if (vorhanden) {
                EignersPfad(datenbank, "app");
                fw::PostgreSQLConnection* db = ProgrammDatenbank(datenbank.Params());
                ASSERT_TRUE(db->Connect()) << db->ErrorMessage().toStdString();
                ASSERT_TRUE(DBSchema::DBAnlegen(*db, DBSchema::TypServer));
                ASSERT_EQ(Zahl(*admin, tabellen), DBSchema::Tabellen().size());
            }
            EignersPfad(datenbank, pfad);
            fw::PostgreSQLConnection* db = ProgrammDatenbank(datenbank.Params());
            ASSERT_TRUE(db->Connect()) << db->ErrorMessage().toStdString();
            EXPECT_EQ(Zeige(*db, "search_path"), QStringLiteral("pg_catalog, app"));
            if (vorhanden) {
                EXPECT_EQ(DBAktualisieren::PruefeUndAktualisiereOhneBeenden(*db, DBSchema::TypServer),
                          DBAktualisieren::Pruefung::KeineDatenbank);
                EXPECT_EQ(Zahl(*admin, tabellen), DBSchema::Tabellen().size());
            } else {
                EXPECT_FALSE(DBSchema::DBAnlegen(*db, DBSchema::TypServer));
                ASSERT_EQ(scope.Seam().messages.size(), 1);
                EXPECT_TRUE(
                    scope.Seam().messages[0].contains(QStringLiteral("permission denied for schema pg_catalog")))
                    << scope.Seam().messages[0].toStdString();
                EXPECT_EQ(Zahl(*admin, QStringLiteral("select count(*) from pg_tables where schemaname not in "
                                                      "('pg_catalog', 'information_schema')")),
                          0);
            }
        }
    }
}

// A database owned by another role, whose search path puts operators and
// functions of the catalog's names before the catalog: the program finds
// and makes its tables in the owner's schema named first, and its
// statements, the unqualified ones both engines run included, call none of
// the owner's objects.
TEST(GeteilterServer, TheOwnersObjectsOfTheCatalogsNamesAreNeverCalled)
{
    const testsupport::PgTestDatabase datenbank(testsupport::PgEinrichtung::FremderEigner);
    const auto admin = datenbank.ConnectAdmin();
    const auto db = Verbinde(datenbank.Params());
    EXPECT_EQ(testsupport::SchattenAufrufe(*admin), 0);
    ASSERT_TRUE(DBSchema::DBAnlegen(*db, DBSchema::TypServer));
    EXPECT_EQ(testsupport::SchattenAufrufe(*admin), 0);
    EXPECT_EQ(Zahl(*admin, QStringLiteral("select count(*) from pg_tables where schemaname = 'app'")), 7);
    EXPECT_TRUE(db->TableNames().contains(QStringLiteral("projekte")));

    db->SQLExecute(QStringLiteral("insert into Ersteller (ID, Name) values ('a', 'Anna'), ('b', 'Bert')"));
    db->SQLExecute(QStringLiteral("insert into Voreinstellung (Feld, Nummer, Wert) values ('X', 1, 'eins'), "
                                  "('X', 2, 'zwei')"));
    EXPECT_EQ(
        db->SQLSelect(QStringLiteral("select Name from Ersteller where ID = ?"), {QStringLiteral("a")}).RecordCount(),
        1);
    EXPECT_EQ(db->SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = 'X' and Nummer = ?"), {2})
                  .Text(QStringLiteral("Wert")),
              QStringLiteral("zwei"));
    EXPECT_EQ(
        db->SQLSelect(QStringLiteral("select ID from Ersteller where lower(Name) = lower(?)"), {QStringLiteral("ANNA")})
            .RecordCount(),
        1);
    EXPECT_EQ(Zahl(*db, QStringLiteral("select count(*) from Ersteller where ID in ('a', 'b') and Name < 'B'")), 1);
    EXPECT_EQ(Zahl(*db, QStringLiteral("select count(*) from Ersteller where ID in ('a', 'b') and Name >= 'B'")), 1);
    EXPECT_EQ(db->SQLSelect(QStringLiteral("select max(Name) as m from Ersteller where ID in ('a', 'b')"))
                  .Text(QStringLiteral("m")),
              QStringLiteral("Bert"));
    EXPECT_EQ(db->SQLExecute(QStringLiteral("delete from Ersteller where ID = ?"), {QStringLiteral("b")}), 1);
    EXPECT_EQ(testsupport::SchattenAufrufe(*admin), 0);

    // The owner's objects are there, and answer whoever takes the owner's
    // path: the check above would have seen them.
    admin->SQLExecute(QStringLiteral("set search_path = app, schatten, pg_catalog"));
    Zahl(*admin, QStringLiteral("select count(*) from Ersteller where ID = 'x'"));
    EXPECT_GT(testsupport::SchattenAufrufe(*admin), 0);
}

} // namespace
