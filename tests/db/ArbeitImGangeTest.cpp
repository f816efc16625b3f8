// The server's bounds end only what the program has left, never work it is
// still doing: a value that takes longer to arrive than the server's bound
// on a transaction left idle, or than the program's own ceiling on silence,
// is stored; an administrator's stricter bound stays in force; a begin that
// fails in any part leaves no transaction open; the cleanup of sessions left
// behind settles each one on its own, in its own database only.

#include "ServerSitzungen.h"
#include "support/Databases.h"
#include "support/PgProxy.h"
#include "support/PgServer.h"
#include "support/Schatten.h"

#include "db/Festschreibung.h"
#include "platform/database/Transaction.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>

namespace {

using namespace std::chrono_literals;

using servertest::Verbinde;
using servertest::Zahl;

constexpr qint64 Rate = 100 * 1024;
// The server's bound on a transaction left idle: far above the pauses a
// loaded machine makes between two statements (a few milliseconds on an idle
// one), so that it ends only a program that waits for the path.
constexpr std::chrono::milliseconds Grenze = 2000ms;
// Twice the server's bound on the path below, and twice the program's
// ceiling on silence that the test sets.
constexpr qsizetype Gross = 2 * Rate * std::max(Grenze, testsupport::KurzeStille).count() / 1000;

QString Text(qsizetype laenge, char zeichen)
{
    return QString(laenge, QLatin1Char(zeichen));
}

// A new row and a change of it, each carrying one value whose upload takes
// twice the server's bound on a transaction left idle and twice the
// program's ceiling on silence: both are stored, and the server never waited
// inside the transaction for the path to carry more than it carries in a
// fraction of its bound. Behind a path that leaves what it cannot carry yet
// with the program's system, and behind a relay that takes all at once and
// passes it on slowly (the program then asks the server whether the
// statement is still arriving); also where the role may not see its
// sessions and the program can only go by its socket.
TEST(ArbeitImGange, AValueSlowerToArriveThanTheBoundsIsStored)
{
    struct Fall {
        const char* name;
        bool puffert;
        testsupport::PgEinrichtung einrichtung;
    };
    const Fall faelle[] = {
        {"a slow path", false, testsupport::PgEinrichtung::Test},
        {"a slow path, the sessions not shown to the role", false, testsupport::PgEinrichtung::Gehaertet},
        {"a relay that buffers", true, testsupport::PgEinrichtung::Test},
    };
    const testsupport::ServerZeiten zeiten({.connectSeconds = 5,
                                            .silenceMilliseconds = testsupport::KurzeStilleMs,
                                            .serverIdleInTransactionMilliseconds = int(Grenze.count())});
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        testsupport::PgTestDatabase datenbank(fall.einrichtung);
        datenbank.Connect()->SQLExecute(QStringLiteral("create table t (id integer primary key, wert text)"));
        testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
        relais.Forme({.bytesProSekunde = Rate, .puffert = fall.puffert});
        auto db = Verbinde(relais.Ueber(datenbank.Params()));
        const auto admin = datenbank.ConnectAdmin();
        relais.PausenZuruecksetzen();

        const auto beginn = std::chrono::steady_clock::now();
        const Festschreibung::Ausgang neu = Festschreibung::Arbeitseinheit(*db, [&] {
            db->SQLExecute(QStringLiteral("insert into t (id, wert) values (?, ?)"), {1, Text(Gross, 'a')});
        });
        EXPECT_FALSE(neu.fehler) << (neu.fehler ? neu.fehler->Message().toStdString() : "");
        EXPECT_GT(std::chrono::steady_clock::now() - beginn, Grenze * 3 / 2) << "the path was slow";
        const Festschreibung::Ausgang geaendert = Festschreibung::Arbeitseinheit(
            *db, [&] { db->SQLExecute(QStringLiteral("update t set wert = ? where id = 1"), {Text(Gross, 'b')}); });
        EXPECT_FALSE(geaendert.fehler) << (geaendert.fehler ? geaendert.fehler->Message().toStdString() : "");

        EXPECT_EQ(Zahl(*admin, QStringLiteral("select count(*) from t")), 1) << "stored once";
        EXPECT_EQ(admin->SQLSelect(QStringLiteral("select wert from t where id = 1")).Value(0).toString(),
                  Text(Gross, 'b'));
        std::cout << fall.name << ": the server's longest wait inside its transaction "
                  << relais.LaengstePause().count() << " ms, the most it waited for on the path "
                  << relais.GroessteFracht() << " bytes" << std::endl;
        EXPECT_TRUE(testsupport::WartetNichtAufDenWeg(relais, Rate, Grenze));
    }
}

// The program sets its own bound only where the server, the database or
// the role sets none or a looser one: an administrator's stricter bound
// stays in force on the program's sessions, its short transactions
// included; without one, the program's apply.
TEST(ServerWache, AnAdministratorsStricterBoundStaysInForce)
{
    struct Fall {
        const char* name;
        const char* gesetzt; // on the role in the test's database
        int leerlauf, benutzer, keepalive, sperre;
    };
    const fw::ServerTimeouts programm;
    const Fall faelle[] = {
        {"none set", "", programm.serverIdleInTransactionMilliseconds, programm.serverUserTimeoutMilliseconds,
         programm.serverKeepalivesIdleSeconds, programm.lockTimeoutMilliseconds},
        {"stricter ones",
         "idle_in_transaction_session_timeout = '5s', tcp_user_timeout = '10s', tcp_keepalives_idle = 5, "
         "lock_timeout = 2000",
         5000, 10000, 5, 2000},
        {"looser ones",
         "idle_in_transaction_session_timeout = '10min', tcp_user_timeout = '1h', tcp_keepalives_idle = '1h', "
         "lock_timeout = '1min'",
         programm.serverIdleInTransactionMilliseconds, programm.serverUserTimeoutMilliseconds,
         programm.serverKeepalivesIdleSeconds, programm.lockTimeoutMilliseconds},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        testsupport::PgTestDatabase datenbank;
        const auto admin = datenbank.ConnectAdmin();
        const QStringList teile = QString::fromLatin1(fall.gesetzt).split(QStringLiteral(", "), Qt::SkipEmptyParts);
        for (const QString& teil : teile)
            admin->SQLExecute(QStringLiteral("alter role %1 in database %2 set %3")
                                  .arg(datenbank.Params().user, datenbank.Params().database, teil));
        const auto db = Verbinde(datenbank.Params());
        const auto wert = [&](const char* name) {
            return Zahl(*db, QStringLiteral("select setting::bigint from pg_settings where name = ?"),
                        {QString::fromLatin1(name)});
        };
        EXPECT_EQ(wert("idle_in_transaction_session_timeout"), fall.leerlauf);
        EXPECT_EQ(wert("tcp_user_timeout"), fall.benutzer);
        EXPECT_EQ(wert("tcp_keepalives_idle"), fall.keepalive);
        EXPECT_EQ(wert("lock_timeout"), fall.sperre);
        EXPECT_EQ(db->Bounds().idleInTransactionMilliseconds, fall.leerlauf);
        EXPECT_EQ(db->Bounds().lockTimeoutMilliseconds, fall.sperre);

        // A short transaction tightens further, never loosens.
        fw::RowSet eins;
        fw::Transaction kurz(*db, QStringLiteral("select 1"), eins);
        EXPECT_EQ(wert("idle_in_transaction_session_timeout"), std::min(fall.leerlauf, programm.shortIdleMilliseconds));
    }
}

// A begin whose naming fails after its BEGIN ran leaves no transaction open:
// the save tells the cause, and the next save stores, on the same
// connection.
TEST(ArbeitImGange, ABeginThatFailsInAnyPartLeavesNoTransactionOpen)
{
    testsupport::PgTestDatabase datenbank;
    datenbank.Connect()->SQLExecute(QStringLiteral("create table t (id integer primary key)"));
    testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
    auto db = Verbinde(relais.Ueber(datenbank.Params()));
    const auto admin = datenbank.ConnectAdmin();
    relais.Ersetze("pg_catalog.now()", "pg_catalog.nox()");
    const Festschreibung::Ausgang erste =
        Festschreibung::Arbeitseinheit(*db, [&] { db->SQLExecute(QStringLiteral("insert into t (id) values (1)")); });
    ASSERT_TRUE(erste.fehler);
    EXPECT_EQ(erste.stand, Festschreibung::Stand::Rueckgaengig);
    EXPECT_TRUE(erste.fehler->Message().contains(QStringLiteral("nox"))) << erste.fehler->Message().toStdString();
    EXPECT_EQ(Zahl(*admin, QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                          "and state like 'idle in transaction%'")),
              0);

    const Festschreibung::Ausgang zweite =
        Festschreibung::Arbeitseinheit(*db, [&] { db->SQLExecute(QStringLiteral("insert into t (id) values (2)")); });
    EXPECT_FALSE(zweite.fehler) << (zweite.fehler ? zweite.fehler->Message().toStdString() : "");
    EXPECT_EQ(Zahl(*admin, QStringLiteral("select count(*) from t")), 1);
}

// A server whose administrator closed a function of the naming to PUBLIC
// (here now()): the program works as before, its transactions unnamed, and
// the log says once that the server's own time-outs end what it leaves.
TEST(ArbeitImGange, ANamingClosedToTheRoleBeginsUnnamed)
{
    testsupport::PgTestDatabase datenbank(testsupport::PgEinrichtung::Gewoehnlich);
    datenbank.Connect()->SQLExecute(QStringLiteral("create table t (id integer primary key)"));
    datenbank.ConnectAdmin()->SQLExecute(QStringLiteral("revoke execute on function pg_catalog.now() from public"));
    QStringList log;
    fw::SetDatabaseLog([&](const QString& zeile) { log << zeile; });
    const auto zurueck = qScopeGuard([] { fw::SetDatabaseLog({}); });
    auto db = Verbinde(datenbank.Params());
    for (int id = 1; id <= 2; ++id) {
        const Festschreibung::Ausgang ausgang = Festschreibung::Arbeitseinheit(
            *db, [&] { db->SQLExecute(QStringLiteral("insert into t (id) values (?)"), {id}); });
        EXPECT_FALSE(ausgang.fehler) << (ausgang.fehler ? ausgang.fehler->Message().toStdString() : "");
    }
    EXPECT_EQ(Zahl(*db, QStringLiteral("select count(*) from t")), 2);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("name its transactions"))) << log[0].toStdString();
}

// A refusal of what a short transaction reads in its begin's round trip,
// after the naming, is the work's own: the read fails with it, and the
// naming and the cleanup stay on for the run.
TEST(ArbeitImGange, ARefusedReadOfAShortTransactionLeavesTheNamingOn)
{
    testsupport::PgTestDatabase datenbank(testsupport::PgEinrichtung::Gewoehnlich);
    datenbank.ConnectAdmin()->SQLExecute(QStringLiteral("create table geheim (x integer)"));
    QStringList log;
    fw::SetDatabaseLog([&](const QString& zeile) { log << zeile; });
    const auto zurueck = qScopeGuard([] { fw::SetDatabaseLog({}); });
    auto db = Verbinde(datenbank.Params());
    try {
        fw::RowSet gelesen;
        fw::Transaction kurz(*db, QStringLiteral("select count(*) from geheim"), gelesen);
        ADD_FAILURE() << "the role read a table closed to it";
    } catch (const fw::DatabaseError& e) {
        EXPECT_TRUE(e.NotPermitted()) << e.Message().toStdString();
    }
    EXPECT_FALSE(db->InTransaction());
    db->Begin();
    EXPECT_GT(db->OpenTransaction().process, 0) << "the next transaction is named";
    db->Rollback();
    EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char('\n')).toStdString();
}

// A session left behind is asked about only in its own database: the same
// process and start named from another database of the server end nothing.
TEST(ArbeitImGange, TheGuardEndsOnlyATransactionInItsOwnDatabase)
{
    testsupport::PgTestDatabase a, b;
    const auto haelt = Verbinde(a.Params());
    haelt->Begin();
    Zahl(*haelt, QStringLiteral("select txid_current()"));
    const fw::ServerTransaction transaktion = haelt->OpenTransaction();
    const auto ausB = Verbinde(b.Params());
    EXPECT_FALSE(ausB->EndSessionLeftBehind(transaktion));
    EXPECT_EQ(Zahl(*haelt, QStringLiteral("select 1")), 1) << "the session goes on";
    haelt->Rollback();
}

// The guard needs no right the previous release's did not: where the
// administrator closed current_database() to PUBLIC, a session left behind
// is still ended from its own database.
TEST(ArbeitImGange, TheGuardNeedsNoFunctionOfTheDatabasesName)
{
    testsupport::PgTestDatabase datenbank(testsupport::PgEinrichtung::Gewoehnlich);
    datenbank.ConnectAdmin()->SQLExecute(
        QStringLiteral("revoke execute on function pg_catalog.current_database() from public"));
    const auto haelt = Verbinde(datenbank.Params());
    haelt->Begin();
    Zahl(*haelt, QStringLiteral("select txid_current()"));
    const auto frage = Verbinde(datenbank.Params());
    try {
        EXPECT_TRUE(frage->EndSessionLeftBehind(haelt->OpenTransaction()));
    } catch (const fw::DatabaseError& e) {
        ADD_FAILURE() << e.Message().toStdString();
    }
}

// Sessions left behind on one database, one of which cannot be asked about
// (its question refused by the server): the others are still ended, at the
// next connection's start, and none is kept to be asked about again before
// every transaction; the one refused is left to the server's own bound.
TEST(ArbeitImGange, OneSessionLeftBehindThatCannotBeAskedAboutHoldsUpNoOther)
{
    testsupport::PgTestDatabase datenbank;
    datenbank.Connect()->SQLExecute(QStringLiteral("create table t (id integer primary key)"));
    const auto admin = datenbank.ConnectAdmin();
    const qsizetype vorher = fw::PostgreSQLConnection::SessionsLeftBehind();
    const testsupport::ServerZeiten zeiten({.connectSeconds = 2});
    testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
    // Three transactions open at once, each cut at its COMMIT while no
    // server can be reached, and noted as its connection closes.
    std::vector<std::unique_ptr<fw::PostgreSQLConnection>> verbindungen;
    for (int id = 1; id <= 3; ++id) {
        verbindungen.push_back(Verbinde(relais.Ueber(datenbank.Params())));
        verbindungen.back()->Begin();
        verbindungen.back()->SQLExecute(QStringLiteral("insert into t (id) values (?)"), {id});
    }
    relais.Sperre(true);
    for (auto& db : verbindungen) {
        relais.HalbOffenVor("COMMIT");
        EXPECT_THROW(db->Commit(), fw::DatabaseError);
    }
    verbindungen.clear();
    relais.Sperre(false);
    ASSERT_EQ(fw::PostgreSQLConnection::SessionsLeftBehind() - vorher, 3);
    ASSERT_EQ(testsupport::VerlasseneSitzungen(*admin), 3);

    relais.Ersetze("pg_catalog.pg_terminate_backend", "pg_catalog.pg_terminate_backenX");
    const auto wieder = Verbinde(relais.Ueber(datenbank.Params()));
    EXPECT_EQ(testsupport::VerlasseneSitzungen(*admin), 1) << "the other two ended";
    EXPECT_EQ(fw::PostgreSQLConnection::SessionsLeftBehind() - vorher, 0) << "none kept to be asked again";
}

// The listings of the tables, their columns and their keys name the
// catalog's functions and operators: ones of the same names that the
// database's owner put earlier in the search path (an = that holds for
// everything, a lower() that names another table) change nothing of what
// the program learns of its tables.
TEST(ArbeitImGange, TheListingsOfTablesColumnsAndKeysHoldAgainstTheOwnersObjects)
{
    testsupport::PgTestDatabase datenbank;
    const auto admin = datenbank.ConnectAdmin();
    admin->SQLExecute(QStringLiteral("create table t (id integer primary key, wert text)"));
    admin->SQLExecute(QStringLiteral("create table u (a text, b integer)"));
    QStringList objekte = {QStringLiteral("create function schatten.lower(text) returns text language sql as "
                                          "'select ''t''::text'")};
    for (const char* typ : {"name", "text", "oid", "int2", "\"char\""})
        objekte << testsupport::SchattenGleich(QLatin1String(typ), QLatin1String(typ), true);
    testsupport::Schatten(*admin, datenbank.Params().database, objekte);

    const auto db = Verbinde(datenbank.Params());
    EXPECT_EQ(db->TableNames(), (QStringList{QStringLiteral("t"), QStringLiteral("u")}));
    fw::RowSet spalten = db->FieldSchema(QStringLiteral("u"));
    QStringList namen;
    for (spalten.MoveFirst(); !spalten.IsEOF(); spalten.MoveNext())
        namen << spalten.Text(QStringLiteral("ColumnName"));
    EXPECT_EQ(namen, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(db->PrimaryKey(QStringLiteral("t")), QStringList{QStringLiteral("id")});
    EXPECT_TRUE(db->PrimaryKey(QStringLiteral("u")).isEmpty());
}

} // namespace
