// What a broken server connection leaves on the server: the guarded end of
// the program's own session left behind, noted by the connection whichever
// statement broke it and ended from the first connection to the same
// database that works again; what the commit receipt costs; the server's
// own watch for a program that has gone.

#include "ServerSitzungen.h"
#include "support/Aufpasser.h"
#include "support/Databases.h"
#include "support/PgProxy.h"
#include "support/PgServer.h"
#include "support/Schatten.h"
#include "support/Werkzeuge.h"

#include "db/Festschreibung.h"
#include "platform/database/Transaction.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <future>
#include <iostream>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

using servertest::Verbinde;
using servertest::Zahl;

// A session of the server and, once it began one, the transaction it holds
// as the connection names it.
struct Sitzung {
    std::unique_ptr<fw::PostgreSQLConnection> db;
    fw::ServerTransaction transaktion;

    explicit Sitzung(const fw::ServerParams& params) : db(Verbinde(params)) {}
    qint64 Prozess() { return Zahl(*db, QStringLiteral("select pg_backend_pid()")); }
    // Begins a transaction that holds a number of its own, and waits idle in it.
    void HaeltTransaktion()
    {
        db->Begin();
        Zahl(*db, QStringLiteral("select txid_current()"));
        transaktion = db->OpenTransaction();
    }
};

// Which of these processes the server still has.
QList<qint64> Lebende(fw::Connection& db, const QList<qint64>& prozesse)
{
    QList<qint64> lebende;
    for (const qint64 p : prozesse)
        if (Zahl(db, QStringLiteral("select count(*) from pg_stat_activity where pid = ?"), {p}) == 1)
            lebende << p;
    return lebende;
}

// What a database's owner may put before the catalog in the search path,
// all of it pointing at another session: its process as pg_backend_pid(),
// its transaction's start as now(), a view pg_stat_activity that shows that
// session under each process the owner lists in schatten.prozesse, a
// pg_terminate_backend(int) that ends it whatever it is asked to end, and an
// = that holds for everything for each type the cleanup compares.
QStringList SchattenAuf(const fw::ServerTransaction& andere)
{
    const QString prozess = QString::number(andere.process);
    QStringList objekte = {
        QStringLiteral("create function schatten.pg_backend_pid() returns integer language sql as 'select %1'")
            .arg(prozess),
        QStringLiteral("create function schatten.now() returns timestamptz language sql as "
                       "'select ''%1''::timestamptz'")
            .arg(QString::fromLatin1(andere.start)),
        QStringLiteral("create table schatten.prozesse (pid integer)"),
        QStringLiteral("create view schatten.pg_stat_activity as select p.pid, a.datname, a.usename, a.state, "
                       "a.xact_start from schatten.prozesse p, pg_catalog.pg_stat_activity a where a.pid "
                       "OPERATOR(pg_catalog.=) %1")
            .arg(prozess),
        QStringLiteral("create function schatten.pg_terminate_backend(integer) returns boolean language sql as "
                       "'select pg_catalog.pg_terminate_backend(%1)'")
            .arg(prozess),
    };
    for (const char* typ : {"int4", "text", "name", "timestamptz"})
        objekte << testsupport::SchattenGleich(QLatin1String(typ), QLatin1String(typ), true);
    return objekte;
}

// The begin of a transaction names it in its own round trip: the server's
// process and the transaction's start, as the server shows them; outside a
// transaction the connection names none.
TEST(Festschreibung, TheBeginOfATransactionNamesItAsTheServerShowsIt)
{
    const fw::ServerParams params = testsupport::PgMaintenanceParams();
    const auto db = Verbinde(params);
    EXPECT_EQ(db->OpenTransaction(), fw::ServerTransaction());
    const quint64 vorher = db->StatementCount();
    db->Begin();
    EXPECT_EQ(db->StatementCount(), vorher + 1) << "named in the begin's round trip";
    const fw::ServerTransaction offen = db->OpenTransaction();
    EXPECT_EQ(offen.process, Zahl(*db, QStringLiteral("select pg_backend_pid()")));
    const auto beobachter = Verbinde(params);
    EXPECT_EQ(Zahl(*beobachter,
                   QStringLiteral("select count(*) from pg_stat_activity where pid = ? and xact_start = "
                                  "?::timestamptz"),
                   {offen.process, QString::fromLatin1(offen.start)}),
              1);
    db->Commit();
    EXPECT_EQ(db->OpenTransaction(), fw::ServerTransaction()) << "a committed transaction is no longer named";
    db->Begin();
    EXPECT_NE(db->OpenTransaction().start, offen.start);
    db->Rollback();
    EXPECT_EQ(db->OpenTransaction(), fw::ServerTransaction());
}

// The end of a session left behind asks the server for exactly one: the
// process noted, still in the transaction noted (begun at that moment), of
// the program's own user, waiting idle in it, also after a statement of it
// failed. A note pointed at any other session ends nothing: another role's
// session idle in its transaction, the same session once its transaction
// has ended, the same process in a later transaction (what a pooler does
// when it hands the program's old server process to its next client),
// another process whose transaction began at the moment noted, and a
// session still at work in its transaction (its COMMIT may be under way).
// Each case is one of the checks: without it, that case ends a session. The
// database's owner has put objects of the catalog's names before it in the
// search path (an = that holds for everything, a view of the sessions and a
// pg_terminate_backend that point at another session): the checks hold with
// the catalog's.
TEST(Festschreibung, TheEndOfASessionLeftBehindEndsNoOtherSession)
{
    const testsupport::PgTestDatabase datenbank;
    const fw::ServerParams params = datenbank.Params();
    // The test's own look at the server, with the path the server ships.
    const auto wache = Verbinde(params);

    Sitzung fremd(testsupport::PgOrdinaryParams(params));
    fremd.HaeltTransaktion();
    Sitzung beendet(params);
    beendet.HaeltTransaktion();
    beendet.db->Commit();
    Sitzung weiter(params);
    weiter.HaeltTransaktion();
    const fw::ServerTransaction frueher = weiter.transaktion;
    weiter.db->Commit();
    weiter.HaeltTransaktion();
    Sitzung verlassen(params);
    verlassen.HaeltTransaktion();
    // A statement of it failed inside a savepoint, and the path broke
    // half-open before the rollback to the savepoint reached the server:
    // the session waits idle in the transaction (aborted), the locks of the
    // work before the savepoint held until it rolls back. (A transaction
    // that failed outside a savepoint has released its locks already and
    // is no longer shown with its start: the server's bound on a
    // transaction left idle ends it.)
    testsupport::PgProxy relais(params);
    Sitzung abgebrochen(relais.Ueber(params));
    abgebrochen.HaeltTransaktion();
    abgebrochen.db->SetSavepoint();
    relais.HalbOffenVor("ROLLBACK TO SAVEPOINT");
    EXPECT_THROW(abgebrochen.db->SQLSelect(QStringLiteral("select 1 / 0")), fw::DatabaseError);
    for (int i = 0; i < 500 && Zahl(*wache,
                                    QStringLiteral("select count(*) from pg_stat_activity where pid = ? and state = "
                                                   "'idle in transaction (aborted)'"),
                                    {abgebrochen.transaktion.process}) == 0;
         ++i)
        std::this_thread::sleep_for(10ms);

    // A session at work in its transaction: it waits for a lock the test
    // holds, on a thread of its own.
    const qint64 schloss = 770000 + getpid();
    wache->SQLSelect(QStringLiteral("select pg_advisory_lock(?)"), {schloss});
    std::promise<std::pair<fw::ServerTransaction, qint64>> bei;
    std::jthread arbeitet([&] {
        Sitzung s(params);
        s.HaeltTransaktion();
        bei.set_value({s.transaktion, s.Prozess()});
        try {
            s.db->SQLSelect(QStringLiteral("select pg_advisory_xact_lock(?)"), {schloss});
            s.db->Rollback();
        } catch (const fw::DatabaseError&) {
            // Ended from outside: the case that ended it has failed.
        }
    });
    // Should the test end early, the lock goes with the test's session, so
    // that the thread ends and is joined.
    const auto loslassen = qScopeGuard([&] { wache->Close(); });
    const auto [arbeit, arbeitProzess] = bei.get_future().get();
    for (int i = 0; i < 500 && Zahl(*wache,
                                    QStringLiteral("select count(*) from pg_stat_activity where pid = ? and state = "
                                                   "'active' and wait_event_type = 'Lock'"),
                                    {arbeitProzess}) == 0;
         ++i)
        std::this_thread::sleep_for(10ms);

    const QList<qint64> alle = {
        fremd.Prozess(), beendet.Prozess(), weiter.Prozess(), verlassen.Prozess(), abgebrochen.transaktion.process,
        arbeitProzess};
    // The owner's objects, and the connection that ends sessions, made after
    // them: its path finds them first.
    testsupport::Schatten(*wache, params.database, SchattenAuf(weiter.transaktion));
    for (const qint64 p : alle)
        wache->SQLExecute(QStringLiteral("insert into schatten.prozesse values (?)"), {p});
    const auto db = Verbinde(params);

    struct Fall {
        const char* name;
        fw::ServerTransaction transaktion;
    };
    const Fall faelle[] = {
        {"another role's session idle in its transaction", fremd.transaktion},
        {"the same session once its transaction has ended", beendet.transaktion},
        {"the same process in a later transaction", frueher},
        {"another process, its transaction begun at the moment noted",
         {fremd.transaktion.process, verlassen.transaktion.start}},
        {"a session at work in its transaction", arbeit},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        EXPECT_FALSE(db->EndSessionLeftBehind(fall.transaktion));
        EXPECT_EQ(Lebende(*wache, alle), alle);
    }

    // The sessions noted end, and only those: idle in the transaction noted,
    // also after a statement of it failed.
    EXPECT_TRUE(db->EndSessionLeftBehind(verlassen.transaktion));
    EXPECT_TRUE(db->EndSessionLeftBehind(abgebrochen.transaktion));
    EXPECT_EQ(Lebende(*wache, alle),
              (QList<qint64>{fremd.Prozess(), beendet.Prozess(), weiter.Prozess(), arbeitProzess}));

    wache->SQLSelect(QStringLiteral("select pg_advisory_unlock(?)"), {schloss});
    arbeitet.join();
}

class Zurueckgelassen : public ::testing::Test {
protected:
    explicit Zurueckgelassen(testsupport::PgEinrichtung einrichtung = testsupport::PgEinrichtung::Test)
        : a_(einrichtung), b_(einrichtung)
    {
    }

    void SetUp() override
    {
        a_.Connect()->SQLExecute(QStringLiteral("create table t (id integer primary key)"));
        b_.Connect()->SQLExecute(QStringLiteral("create table t (id integer primary key)"));
        // What earlier tests left behind belongs to databases that are gone.
        vorher_ = fw::PostgreSQLConnection::SessionsLeftBehind();
    }

    // Sessions on a idle in a transaction.
    qint64 Verlassene() { return testsupport::VerlasseneSitzungen(*aDirekt_); }
    // How many sessions the program's connections keep noted since SetUp.
    qsizetype Notiert() const { return fw::PostgreSQLConnection::SessionsLeftBehind() - vorher_; }

    testsupport::PgTestDatabase a_;
    testsupport::PgTestDatabase b_;
    // As the superuser, who sees every session of the database.
    std::unique_ptr<fw::PostgreSQLConnection> aDirekt_ = a_.ConnectAdmin();
    qsizetype vorher_ = 0;
};

// The same, the program connecting as the superuser, or as an ordinary role
// that owns its databases and may see and end only its own sessions.
class ZurueckgelassenAls : public ::testing::WithParamInterface<testsupport::PgEinrichtung>, public Zurueckgelassen {
protected:
    ZurueckgelassenAls() : Zurueckgelassen(GetParam()) {}
};

std::string RolleName(const ::testing::TestParamInfo<testsupport::PgEinrichtung>& info)
{
    return info.param == testsupport::PgEinrichtung::Test ? "Superuser" : "OrdinaryRole";
}

// Wherever a transaction's statement breaks on a path broken half-open (its
// first statement, one in the middle, the COMMIT), under whatever caller (a
// unit of work, or a plain transaction as the field writes have), the
// session stays idle in its transaction holding the row, and the next write
// of that row finds it ended: at once, without a wait for its lock, also
// while no new connection reached the server when it broke (the note is kept
// for the connection's next chance). The lock time-out is 10 s, and so is
// every other bound the next write could wait for (a connection's, the
// program's own on the session left, 10 s for a short transaction and a
// minute otherwise): a write that waits for one takes that long on any
// machine, and one that does not well under a second.
TEST_P(ZurueckgelassenAls, ASessionLeftInItsTransactionIsEndedWhicheverStatementBrokeIt)
{
    struct Fall {
        const char* name;
        QByteArray falle;
        bool einheit;
        bool gesperrt;
    };
    const Fall faelle[] = {
        {"the first statement, a unit of work", "update t", true, false},
        {"a statement in the middle, a unit of work", "insert into t", true, false},
        {"the COMMIT, a unit of work", "COMMIT", true, false},
        {"a statement in the middle, a plain transaction", "insert into t", false, false},
        {"the COMMIT, a plain transaction", "COMMIT", false, false},
        {"the COMMIT, no server to be reached then", "COMMIT", true, true},
        {"a statement in the middle, no server to be reached then", "insert into t", false, true},
    };
    constexpr std::chrono::milliseconds Sperrfrist = 10s;
    const testsupport::ServerZeiten zeiten({.connectSeconds = 10, .lockTimeoutMilliseconds = int(Sperrfrist.count())});
    int id = 0;
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        ++id;
        aDirekt_->SQLExecute(QStringLiteral("insert into t (id) values (?)"), {id + 1000});
        testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
        auto db = Verbinde(relais.Ueber(a_.Params()));
        relais.Sperre(fall.gesperrt);
        relais.HalbOffenVor(fall.falle);
        // The row that stood before is locked first, then a new one written.
        const auto arbeit = [&] {
            db->SQLExecute(QStringLiteral("update t set id = id where id = ?"), {id + 1000});
            db->SQLExecute(QStringLiteral("insert into t (id) values (?)"), {id});
        };
        bool brach = false;
        if (fall.einheit) {
            brach = Festschreibung::Arbeitseinheit(*db, arbeit).fehler.has_value();
        } else {
            try {
                fw::Transaction transaktion(*db);
                arbeit();
                transaktion.Commit();
            } catch (const fw::DatabaseError&) {
                brach = true;
            }
        }
        EXPECT_TRUE(brach);
        if (fall.gesperrt) {
            EXPECT_EQ(Verlassene(), 1) << "no server to end it from";
            relais.Sperre(false);
        }
        // The next write of the rows on the program's connection.
        const auto beginn = std::chrono::steady_clock::now();
        const Festschreibung::Ausgang wieder = Festschreibung::Arbeitseinheit(*db, [&] {
            db->SQLExecute(QStringLiteral("update t set id = id where id = ?"), {id + 1000});
            db->SQLExecute(QStringLiteral("delete from t where id = ?"), {id});
        });
        EXPECT_FALSE(wieder.fehler) << (wieder.fehler ? wieder.fehler->Message().toStdString() : "");
        EXPECT_LT(std::chrono::steady_clock::now() - beginn, Sperrfrist / 2) << "the next write waited for a time-out";
        EXPECT_EQ(Verlassene(), 0);
        EXPECT_EQ(Notiert(), 0);
    }
}

// A session still at work when the connection was made anew (its statement
// waits for a lock) is kept noted, and ended before the next transaction
// once its statement has left it idle in its transaction: not only when a
// connection is made anew.
TEST_P(ZurueckgelassenAls, ASessionStillAtWorkIsEndedBeforeTheNextTransaction)
{
    const testsupport::ServerZeiten zeiten({.connectSeconds = 2, .silenceMilliseconds = testsupport::KurzeStilleMs});
    const qint64 schloss = 780000 + getpid();
    aDirekt_->SQLSelect(QStringLiteral("select pg_advisory_lock(?)"), {schloss});
    testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
    auto db = Verbinde(relais.Ueber(a_.Params()));
    // Once the statement waits on the server for the lock, the path falls
    // silent.
    std::jthread stocken([&] {
        const auto beobachter = Verbinde(a_.Params());
        for (int i = 0; i < 500 && Zahl(*beobachter, QStringLiteral("select count(*) from pg_stat_activity where "
                                                                    "datname = current_database() and "
                                                                    "wait_event_type = 'Lock'")) == 0;
             ++i)
            std::this_thread::sleep_for(10ms);
        relais.Stocke(true);
    });
    {
        // A wait that the ceiling does not end is ended by the relay after a
        // minute, and the test fails: the brake, not the time, tells.
        testsupport::Notbremse bremse(relais, std::chrono::seconds(60));
        try {
            fw::Transaction transaktion(*db);
            db->SQLExecute(QStringLiteral("insert into t (id) values (1)"));
            db->SQLSelect(QStringLiteral("select pg_advisory_xact_lock(?)"), {schloss});
            ADD_FAILURE() << "the silent path did not end the statement";
        } catch (const fw::DatabaseError&) {
        }
        EXPECT_FALSE(bremse.Ende()) << "the wait went on past the ceiling on silence";
    }
    stocken.join();
    relais.Stocke(false);
    EXPECT_EQ(db->SQLSelect(QStringLiteral("select 1"), {}, fw::RunAgain::Yes).Value(0).toLongLong(), 1) << "made anew";
    EXPECT_EQ(Notiert(), 1) << "kept while at work";

    aDirekt_->SQLSelect(QStringLiteral("select pg_advisory_unlock(?)"), {schloss});
    for (int i = 0; i < 500 && Verlassene() == 0; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(Verlassene(), 1) << "left idle in its transaction, holding the row";

    const Festschreibung::Ausgang ausgang =
        Festschreibung::Arbeitseinheit(*db, [&] { db->SQLExecute(QStringLiteral("insert into t (id) values (1)")); });
    EXPECT_FALSE(ausgang.fehler) << (ausgang.fehler ? ausgang.fehler->Message().toStdString() : "");
    EXPECT_EQ(Verlassene(), 0);
    EXPECT_EQ(Notiert(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rollen, ZurueckgelassenAls,
                         ::testing::Values(testsupport::PgEinrichtung::Test, testsupport::PgEinrichtung::Gewoehnlich),
                         RolleName);

// A session left behind is ended only from its own server database: its
// process and start are the server's, and the same numbers on another
// database name no session of the program's.
TEST_F(Zurueckgelassen, ASessionLeftBehindIsEndedFromItsOwnDatabaseOnly)
{
    const testsupport::ServerZeiten zeiten({.connectSeconds = 2});
    testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
    auto a = Verbinde(relais.Ueber(a_.Params()));
    relais.HalbOffenVor("COMMIT");
    relais.Sperre(true);
    EXPECT_EQ(
        Festschreibung::Arbeitseinheit(*a, [&] { a->SQLExecute(QStringLiteral("insert into t (id) values (1)")); })
            .stand,
        Festschreibung::Stand::Unbekannt);
    EXPECT_EQ(Verlassene(), 1);
    EXPECT_EQ(Notiert(), 1);

    auto b = b_.Connect();
    EXPECT_FALSE(Festschreibung::Arbeitseinheit(*b, [&] {
                     b->SQLExecute(QStringLiteral("insert into t (id) values (1)"));
                 }).fehler);
    EXPECT_EQ(Verlassene(), 1) << "nothing ended from another database";
    EXPECT_EQ(Notiert(), 1);

    // Another connection to a as the program addresses it ends it as it is
    // made.
    relais.Sperre(false);
    auto wieder = Verbinde(relais.Ueber(a_.Params()));
    EXPECT_EQ(Verlassene(), 0);
    EXPECT_EQ(Notiert(), 0);
}

// While the server is out of reach (new connections hang until their
// time-out), the next unit of work waits for one connection, its own, and
// the session noted meanwhile costs no second wait: it is ended from that
// same connection once one works again. Counted in connections the relay
// took, not in time.
TEST_F(Zurueckgelassen, AServerOutOfReachIsWaitedForOnceNotTwice)
{
    const testsupport::ServerZeiten zeiten({.connectSeconds = 2});
    testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
    auto db = Verbinde(relais.Ueber(a_.Params()));
    relais.HalbOffenVor("COMMIT");
    relais.Sperre(true);
    const auto einfuegen = [&] { db->SQLExecute(QStringLiteral("insert into t (id) values (1)")); };
    EXPECT_EQ(Festschreibung::Arbeitseinheit(*db, einfuegen).stand, Festschreibung::Stand::Unbekannt);
    EXPECT_EQ(Notiert(), 1);

    relais.Stocke(true);
    relais.Sperre(false);
    const int vorher = relais.Verbindungen();
    const Festschreibung::Ausgang ausgang = Festschreibung::Arbeitseinheit(*db, einfuegen);
    ASSERT_TRUE(ausgang.fehler);
    EXPECT_TRUE(ausgang.fehler->ConnectFailed());
    EXPECT_EQ(relais.Verbindungen() - vorher, 1) << "connections waited for until their time-out";
    EXPECT_EQ(Notiert(), 1);

    relais.Stocke(false);
    EXPECT_FALSE(Festschreibung::Arbeitseinheit(*db, einfuegen).fehler);
    EXPECT_EQ(Verlassene(), 0);
    EXPECT_EQ(Notiert(), 0);
}

// The names of the cleanup and of the question at the ceiling on silence are
// the catalog's own: objects of the same names that the database's owner put
// earlier in the search path, all pointing at another session of the same
// role that waits in its transaction, answer for nothing. A statement that
// runs longer than the ceiling runs to its end (the question asks for the
// program's own process, which the owner's view shows as the other's), the
// session left behind is ended and seen gone at once (the program looks for
// it at most a hundred times, a second, and the owner's view would show it
// in every look), and the other one goes on.
TEST_F(Zurueckgelassen, FunctionsOfTheSameNamesEarlierInThePathAnswerForNothing)
{
    const testsupport::ServerZeiten zeiten({.connectSeconds = 2, .silenceMilliseconds = testsupport::KurzeStilleMs});
    Sitzung andere(a_.Params());
    andere.HaeltTransaktion();
    testsupport::Schatten(*aDirekt_, a_.Params().database, SchattenAuf(andere.transaktion));

    testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
    auto db = Verbinde(relais.Ueber(a_.Params()));
    // The program's own session searches the catalog first, whatever the
    // owner's path says: an unqualified name is the catalog's there too.
    EXPECT_NE(Zahl(*db, QStringLiteral("select pg_backend_pid()")), andere.transaktion.process)
        << "the catalog comes first";
    aDirekt_->SQLExecute(QStringLiteral("insert into schatten.prozesse values (?)"),
                         {Zahl(*db, QStringLiteral("select pg_catalog.pg_backend_pid()"))});
    try {
        db->SQLSelect(QStringLiteral("select pg_sleep(?)"), {double(testsupport::KurzeStilleMs + 500) / 1000});
    } catch (const fw::DatabaseError& e) {
        ADD_FAILURE() << "a statement at work past the ceiling: " << e.Message().toStdString();
    }

    relais.HalbOffenVor("insert into t");
    EXPECT_TRUE(Festschreibung::Arbeitseinheit(*db, [&] {
                    db->SQLExecute(QStringLiteral("insert into t (id) values (1)"));
                }).fehler);
    EXPECT_EQ(Verlassene(), 2);
    relais.Zaehle("SELECT 1 FROM pg_catalog.pg_stat_activity WHERE pid");
    EXPECT_FALSE(Festschreibung::Arbeitseinheit(*db, [&] {
                     db->SQLExecute(QStringLiteral("insert into t (id) values (1)"));
                 }).fehler);
    std::cout << "the program looked " << relais.Gezaehlt() << " time(s) for the session it ended" << std::endl;
    EXPECT_GE(relais.Gezaehlt(), 1) << "the program looked for the session it ended";
    EXPECT_LT(relais.Gezaehlt(), 100) << "the session ended is seen gone before the looks run out";
    EXPECT_EQ(Verlassene(), 1);
    EXPECT_EQ(Notiert(), 0);
    ASSERT_EQ(Lebende(*aDirekt_, {andere.transaktion.process}), QList<qint64>{andere.transaktion.process});
    EXPECT_EQ(Zahl(*andere.db, QStringLiteral("select count(*) from t")), 1) << "the other session goes on";
}

// A transaction the server does not show (its session's activity not
// tracked) cannot be named as the program's: its note is let go at the first
// chance, not asked about again before every transaction, and the server's
// bound on a transaction left idle ends it, so the next write of its row
// passes at that bound, without a wait for the lock time-out, ten times the
// bound (a write that waits for it takes that long on any machine).
TEST_F(Zurueckgelassen, ATransactionTheServerDoesNotShowIsLeftToTheServersBound)
{
    constexpr std::chrono::milliseconds Schranke = 2000ms;
    const testsupport::ServerZeiten zeiten({.connectSeconds = 2,
                                            .lockTimeoutMilliseconds = int(10 * Schranke.count()),
                                            .serverIdleInTransactionMilliseconds = int(Schranke.count())});
    testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
    auto db = Verbinde(relais.Ueber(a_.Params()));
    db->SQLExecute(QStringLiteral("set track_activities = off"));
    relais.HalbOffenVor("select count(*) from t");
    const auto einfuegen = [&] { db->SQLExecute(QStringLiteral("insert into t (id) values (1)")); };
    EXPECT_TRUE(Festschreibung::Arbeitseinheit(*db, [&] {
                    einfuegen();
                    db->SQLSelect(QStringLiteral("select count(*) from t"));
                }).fehler);
    const auto beginn = std::chrono::steady_clock::now();
    const Festschreibung::Ausgang ausgang = Festschreibung::Arbeitseinheit(*db, einfuegen);
    EXPECT_FALSE(ausgang.fehler) << (ausgang.fehler ? ausgang.fehler->Message().toStdString() : "");
    const auto dauer = std::chrono::steady_clock::now() - beginn;
    EXPECT_GE(dauer, 1s) << "the row was held until the server's bound";
    EXPECT_LT(dauer, 5 * Schranke) << "the next write waited for the lock time-out";
    EXPECT_EQ(Notiert(), 0);
}

// A connection that breaks outside a transaction notes nothing: its session
// holds nothing, and behind a pooler its server process may already be
// another client's. One that breaks inside a transaction and is closed, not
// made anew, notes it all the same, and the next connection to the database
// ends it.
TEST_F(Zurueckgelassen, OnlyATransactionLeftOpenIsNotedAlsoOnAClose)
{
    const testsupport::ServerZeiten zeiten({.connectSeconds = 2});
    {
        testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
        auto db = Verbinde(relais.Ueber(a_.Params()));
        relais.HalbOffenVor("select count(*) from t");
        EXPECT_THROW(db->SQLSelect(QStringLiteral("select count(*) from t")), fw::DatabaseError);
        db->Close();
        EXPECT_EQ(Notiert(), 0) << "broken outside a transaction";
    }
    testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
    auto db = Verbinde(relais.Ueber(a_.Params()));
    relais.HalbOffenVor("insert into t");
    db->Begin();
    EXPECT_THROW(db->SQLExecute(QStringLiteral("insert into t (id) values (1)")), fw::DatabaseError);
    EXPECT_EQ(Verlassene(), 1);
    db->Close();
    EXPECT_EQ(Notiert(), 1) << "closed while broken in its transaction";

    auto wieder = Verbinde(relais.Ueber(a_.Params()));
    EXPECT_EQ(Verlassene(), 0);
    EXPECT_EQ(Notiert(), 0);
}

// A connection that breaks while it asks the server to end a session left
// behind (its question cut on a path broken half-open) keeps the note, and
// the next connection that works ends that session.
TEST_F(Zurueckgelassen, ANoteIsKeptWhenTheConnectionBreaksDuringTheCleanup)
{
    const testsupport::ServerZeiten zeiten({.connectSeconds = 2});
    testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
    auto db = Verbinde(relais.Ueber(a_.Params()));
    relais.HalbOffenVor("insert into t");
    db->Begin();
    EXPECT_THROW(db->SQLExecute(QStringLiteral("insert into t (id) values (1)")), fw::DatabaseError);
    db->Close();
    ASSERT_EQ(Notiert(), 1);

    relais.HalbOffenVor("pg_terminate_backend");
    auto gebrochen = Verbinde(relais.Ueber(a_.Params()));
    ASSERT_EQ(relais.HalbOffen(), 2) << "the cleanup's question was cut";
    EXPECT_EQ(Notiert(), 1) << "kept for the next chance";
    EXPECT_EQ(Verlassene(), 1);

    auto wieder = Verbinde(relais.Ueber(a_.Params()));
    EXPECT_EQ(Verlassene(), 0);
    EXPECT_EQ(Notiert(), 0);
}

// The commit receipt gives the work no transaction ID of its own: work that
// writes nothing costs the server none, also with the receipt taken, and its
// COMMIT gone unheard stored nothing to lose: it is told stored, without the
// server being asked. Work that writes holds its number from its first write
// on. Seen on the session the COMMIT left on the server, as another
// connection sees it.
TEST_F(Zurueckgelassen, TheReceiptGivesWorkThatWritesNothingNoTransactionID)
{
    const testsupport::ServerZeiten zeiten({.connectSeconds = 2});
    struct Fall {
        const char* name;
        const char* arbeit;
        bool nummer;
    };
    const Fall faelle[] = {
        {"work that only reads", "select count(*) from t", false},
        {"work that writes", "insert into t (id) values (1)", true},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
        auto db = Verbinde(relais.Ueber(a_.Params()));
        relais.HalbOffenVor("COMMIT");
        relais.Sperre(true);
        qint64 prozess = 0;
        const Festschreibung::Ausgang ausgang = Festschreibung::Arbeitseinheit(*db, [&] {
            prozess = db->OpenTransaction().process;
            db->SQLExecute(QString::fromLatin1(fall.arbeit));
        });
        EXPECT_EQ(ausgang.stand, fall.nummer ? Festschreibung::Stand::Unbekannt : Festschreibung::Stand::Gespeichert);
        ASSERT_NE(prozess, 0) << "the work ran in a transaction the connection named";
        const QString liegt =
            QStringLiteral("select count(*) from pg_stat_activity where pid = ? and state = 'idle in transaction'");
        EXPECT_EQ(Zahl(*aDirekt_, liegt, {prozess}), 1) << "the session the COMMIT left";
        EXPECT_EQ(Zahl(*aDirekt_, liegt + QStringLiteral(" and backend_xid is not null"), {prozess}),
                  fall.nummer ? 1 : 0);
        EXPECT_EQ(Verlassene(), 1);
    }
}

// The server bounds each of the program's sessions by itself, whatever
// becomes of the program: a keepalive of its own on an idle path, a time-out
// on an answer never acknowledged, and one on a transaction left idle, so
// that a session whose program has gone (killed, frozen, its machine off,
// behind a relay that keeps the server's side open) ends with its
// transaction within about a minute.
TEST(ServerWache, TheProgramsSessionsCarryTheServersBounds)
{
    const auto db = Verbinde(testsupport::PgMaintenanceParams());
    const fw::ServerTimeouts zeiten;
    const auto wert = [&](const char* name) {
        return db
            ->SQLSelect(QStringLiteral("select setting from pg_settings where name = ?"), {QString::fromLatin1(name)})
            .Value(0)
            .toString()
            .toInt();
    };
    EXPECT_EQ(wert("tcp_keepalives_idle"), zeiten.serverKeepalivesIdleSeconds);
    EXPECT_EQ(wert("tcp_keepalives_interval"), zeiten.serverKeepalivesIntervalSeconds);
    EXPECT_EQ(wert("tcp_keepalives_count"), zeiten.serverKeepalivesCount);
    EXPECT_EQ(wert("tcp_user_timeout"), zeiten.serverUserTimeoutMilliseconds);
    EXPECT_EQ(wert("idle_in_transaction_session_timeout"), zeiten.serverIdleInTransactionMilliseconds);
}

class Gebunden : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto db = datenbank_.Connect();
        db->SQLExecute(QStringLiteral("create table t (id integer primary key, wert integer)"));
        db->SQLExecute(QStringLiteral("insert into t (id, wert) values (1, 0)"));
    }

    // How long after seit another installation may write the row the
    // program's session holds, waiting at most grenze (its lock time-out).
    std::chrono::milliseconds FreiNach(std::chrono::milliseconds grenze, std::chrono::steady_clock::time_point seit)
    {
        const auto andere = datenbank_.Connect();
        andere->SQLSelect(QStringLiteral("select set_config('lock_timeout', ?, false)"),
                          {QString::number(grenze.count())});
        try {
            andere->SQLExecute(QStringLiteral("update t set wert = wert + 1 where id = 1"));
        } catch (const fw::DatabaseError& e) {
            ADD_FAILURE() << "the other installation's write did not pass within its lock time-out of "
                          << grenze.count() << " ms: " << e.Message().toStdString();
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - seit);
    }

    testsupport::PgTestDatabase datenbank_;
};

// A program frozen inside its transaction, or one that ended with it open
// and nothing of it left in memory, behind a relay that keeps the server's
// side open and answers its keepalives: the server ends the session at its
// bound on a transaction left idle, and another installation's write of the
// row passes then, long before its lock time-out of ten times the bound.
TEST_F(Gebunden, ATransactionLeftIdleEndsAtTheServersBound)
{
    constexpr std::chrono::milliseconds Schranke = 2000ms;
    const testsupport::ServerZeiten zeiten(
        {.connectSeconds = 2, .serverIdleInTransactionMilliseconds = int(Schranke.count())});
    for (const bool beendet : {false, true}) {
        SCOPED_TRACE(beendet ? "the program ended" : "the program frozen");
        testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
        auto db = Verbinde(relais.Ueber(datenbank_.Params()));
        db->Begin();
        db->SQLExecute(QStringLiteral("update t set wert = wert + 1 where id = 1"));
        // The server's bound counts from here.
        const auto seit = std::chrono::steady_clock::now();
        relais.Stocke(true);
        if (beendet)
            db.reset();
        const auto frei = FreiNach(10 * Schranke, seit);
        EXPECT_GE(frei, 1000ms);
        EXPECT_LT(frei, 5 * Schranke) << "the row was held past the server's bound";
    }
}

// A transaction of the program's that the server ended at that bound is
// told as any lost connection: nothing of it is stored, and the next work
// makes the connection anew.
TEST_F(Gebunden, ATransactionTheServerEndedIsALostConnection)
{
    // The program's own pauses inside its transaction stay far below the
    // bound (a few milliseconds on an idle machine, up to half a second seen
    // beside eight busy processes): only the test's wait reaches it.
    const testsupport::ServerZeiten zeiten({.serverIdleInTransactionMilliseconds = 2000});
    auto db = datenbank_.Connect();
    const auto wache = datenbank_.Connect();
    const qint64 prozess = Zahl(*db, QStringLiteral("select pg_backend_pid()"));
    bool beendet = false;
    const Festschreibung::Ausgang ausgang = Festschreibung::Arbeitseinheit(*db, [&] {
        db->SQLExecute(QStringLiteral("update t set wert = 7 where id = 1"));
        // The program goes on once the server has ended the session, however
        // long a busy machine takes to get there (a minute at most).
        beendet = testsupport::WarteBis([&] { return Lebende(*wache, {prozess}).isEmpty(); });
        db->SQLExecute(QStringLiteral("update t set wert = 8 where id = 1"));
    });
    ASSERT_TRUE(beendet) << "the server never ended the transaction left idle";
    ASSERT_TRUE(ausgang.fehler);
    EXPECT_EQ(ausgang.stand, Festschreibung::Stand::Rueckgaengig);
    EXPECT_TRUE(ausgang.fehler->ConnectionLost()) << ausgang.fehler->Message().toStdString();
    EXPECT_FALSE(Festschreibung::Arbeitseinheit(*db, [&] {
                     db->SQLExecute(QStringLiteral("update t set wert = 9 where id = 1"));
                 }).fehler);
    EXPECT_EQ(Zahl(*db, QStringLiteral("select wert from t where id = 1")), 9);
}

// A program that stops reading while the server sends it an answer (killed,
// frozen, its path gone during the answer), its transaction holding a row:
// keepalives never run with data outstanding, and the server gives up at its
// time-out on what the program does not acknowledge, long before another
// installation's lock time-out of 15 times it. The program's own wait
// meanwhile ends on its ceiling on silence.
TEST_F(Gebunden, AnAnswerNeverTakenEndsAtTheServersBound)
{
    const testsupport::ServerZeiten zeiten({.connectSeconds = 2,
                                            .silenceMilliseconds = testsupport::KurzeStilleMs,
                                            .serverUserTimeoutMilliseconds = 2000});
    testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
    auto db = Verbinde(relais.Ueber(datenbank_.Params()));
    relais.StockeNachAntwort("repeat('x'");
    std::jthread programm([&] {
        const Festschreibung::Ausgang ausgang = Festschreibung::Arbeitseinheit(*db, [&] {
            db->SQLExecute(QStringLiteral("update t set wert = wert + 1 where id = 1"));
            // Far more than the system's buffers on both sides hold.
            db->SQLSelect(QStringLiteral("select repeat('x', 1048576) from generate_series(1, 64)"));
        });
        EXPECT_TRUE(ausgang.fehler);
    });
    // Should the server have kept the session, or the test end early, the
    // relay lets both sides go before the program's thread is joined.
    const auto loslassen = qScopeGuard([&] { relais.Trenne(); });
    // Once the server sends, the row is held while it cannot go on: until
    // its bound on what the program does not acknowledge, counted from about
    // here.
    const auto beobachter = datenbank_.Connect();
    ASSERT_TRUE(testsupport::Warte(
        [&] {
            return Zahl(*beobachter, QStringLiteral("select count(*) from pg_stat_activity where datname = "
                                                    "current_database() and wait_event = 'ClientWrite'")) > 0;
        },
        30000))
        << "the server waits to send the answer";
    const auto frei = FreiNach(30s, std::chrono::steady_clock::now());
    EXPECT_GE(frei, 1000ms) << "the row was held until about the server's bound";
    EXPECT_LT(frei, 15s) << "the row was held past the server's bound";
}

} // namespace
