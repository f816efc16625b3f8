// What a broken server connection leaves on the server: the guarded end of
// the program's own session left behind, noted by the connection whichever
// statement broke it and ended from the first connection to the same
// database that works again; what the commit receipt costs; the server's
// own watch for a program that has gone.

#include "ServerSitzungen.h"
#include "support/Databases.h"
#include "support/PgProxy.h"
#include "support/PgServer.h"

#include "db/Festschreibung.h"
#include "platform/database/Transaction.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

using servertest::Verbinde;
using servertest::Zahl;

// A session of the server, as the connection names it, and, once it began
// one, the transaction it holds.
struct Sitzung {
    std::unique_ptr<fw::PostgreSQLConnection> db;
    fw::ServerSession sitzung;

    explicit Sitzung(const fw::ServerParams& params) : db(Verbinde(params)), sitzung(db->Session()) {}
    // Begins a transaction that holds a number of its own, and waits idle in it.
    void HaeltTransaktion()
    {
        db->Begin();
        Zahl(*db, QStringLiteral("select txid_current()"));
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

// The end of a session left behind asks the server for exactly one: the
// process noted, started at the moment noted, of the program's own user,
// waiting idle in a transaction. A note pointed at any other session ends
// nothing: another role's session idle in its transaction, an idle session
// of the same role, a process ID the server handed out again (the same
// process with another start), and a session still at work in its
// transaction (its COMMIT may be under way). Each case is one of the checks:
// without it, that case ends a session.
TEST(Festschreibung, TheEndOfASessionLeftBehindEndsNoOtherSession)
{
    const fw::ServerParams params = testsupport::PgMaintenanceParams();
    const auto db = Verbinde(params);

    Sitzung fremd(testsupport::PgOrdinaryParams());
    fremd.HaeltTransaktion();
    Sitzung leer(params);
    Sitzung wieder(params);
    wieder.HaeltTransaktion();
    fw::ServerSession frueher = wieder.sitzung;
    frueher.start = db->SQLSelect(QStringLiteral("select (?::timestamptz - interval '1 second')::text"),
                                  {QString::fromLatin1(frueher.start)})
                        .Value(0)
                        .toString()
                        .toLatin1();
    Sitzung verlassen(params);
    verlassen.HaeltTransaktion();

    // A session at work in its transaction: it waits for a lock the test
    // holds, on a thread of its own.
    const qint64 schloss = 770000 + getpid();
    db->SQLSelect(QStringLiteral("select pg_advisory_lock(?)"), {schloss});
    std::promise<fw::ServerSession> bei;
    std::thread arbeitet([&] {
        Sitzung s(params);
        s.HaeltTransaktion();
        bei.set_value(s.sitzung);
        try {
            s.db->SQLSelect(QStringLiteral("select pg_advisory_xact_lock(?)"), {schloss});
            s.db->Rollback();
        } catch (const fw::DatabaseError&) {
            // Ended from outside: the case that ended it has failed.
        }
    });
    const fw::ServerSession arbeit = bei.get_future().get();
    for (int i = 0; i < 500 && Zahl(*db,
                                    QStringLiteral("select count(*) from pg_stat_activity where pid = ? and state = "
                                                   "'active' and wait_event_type = 'Lock'"),
                                    {arbeit.process}) == 0;
         ++i)
        std::this_thread::sleep_for(10ms);

    const QList<qint64> alle = {fremd.sitzung.process, leer.sitzung.process, wieder.sitzung.process,
                                verlassen.sitzung.process, arbeit.process};
    struct Fall {
        const char* name;
        fw::ServerSession sitzung;
    };
    const Fall faelle[] = {
        {"another role's session idle in its transaction", fremd.sitzung},
        {"an idle session of the same role", leer.sitzung},
        {"a process ID handed out again", frueher},
        {"a session at work in its transaction", arbeit},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        EXPECT_FALSE(db->EndSessionLeftBehind(fall.sitzung));
        EXPECT_EQ(Lebende(*db, alle), alle);
    }

    // The session noted ends, and only that one.
    EXPECT_TRUE(db->EndSessionLeftBehind(verlassen.sitzung));
    EXPECT_EQ(Lebende(*db, alle),
              (QList<qint64>{fremd.sitzung.process, leer.sitzung.process, wieder.sitzung.process, arbeit.process}));

    db->SQLSelect(QStringLiteral("select pg_advisory_unlock(?)"), {schloss});
    arbeitet.join();
}

class Zurueckgelassen : public ::testing::Test {
protected:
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
    std::unique_ptr<fw::PostgreSQLConnection> aDirekt_ = a_.Connect();
    qsizetype vorher_ = 0;
};

// Wherever a transaction's statement breaks on a path broken half-open (its
// first statement, one in the middle, the COMMIT), under whatever caller (a
// unit of work, or a plain transaction as the field writes have), the
// session stays idle in its transaction holding the row, and the next write
// of that row finds it ended: at once, without a wait for its lock, also
// while no new connection reached the server when it broke (the note is kept
// for the connection's next chance).
TEST_F(Zurueckgelassen, ASessionLeftInItsTransactionIsEndedWhicheverStatementBrokeIt)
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
    const testsupport::ServerZeiten zeiten({.connectSeconds = 2, .lockTimeoutMilliseconds = 5000});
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
        EXPECT_LT(std::chrono::steady_clock::now() - beginn, 1s);
        EXPECT_EQ(Verlassene(), 0);
        EXPECT_EQ(Notiert(), 0);
    }
}

// A session still at work when the connection was made anew (its statement
// waits for a lock) is kept noted, and ended before the next transaction
// once its statement has left it idle in its transaction: not only when a
// connection is made anew.
TEST_F(Zurueckgelassen, ASessionStillAtWorkIsEndedBeforeTheNextTransaction)
{
    const testsupport::ServerZeiten zeiten({.connectSeconds = 2, .silenceMilliseconds = 1000});
    const qint64 schloss = 780000 + getpid();
    aDirekt_->SQLSelect(QStringLiteral("select pg_advisory_lock(?)"), {schloss});
    testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
    auto db = Verbinde(relais.Ueber(a_.Params()));
    // Once the statement waits on the server for the lock, the path falls
    // silent.
    std::thread stocken([&] {
        const auto beobachter = Verbinde(a_.Params());
        for (int i = 0; i < 500 && Zahl(*beobachter, QStringLiteral("select count(*) from pg_stat_activity where "
                                                                    "datname = current_database() and "
                                                                    "wait_event_type = 'Lock'")) == 0;
             ++i)
            std::this_thread::sleep_for(10ms);
        relais.Stocke(true);
    });
    try {
        fw::Transaction transaktion(*db);
        db->SQLExecute(QStringLiteral("insert into t (id) values (1)"));
        db->SQLSelect(QStringLiteral("select pg_advisory_xact_lock(?)"), {schloss});
        ADD_FAILURE() << "the silent path did not end the statement";
    } catch (const fw::DatabaseError&) {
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
// same connection once one works again.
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
    const auto beginn = std::chrono::steady_clock::now();
    const Festschreibung::Ausgang ausgang = Festschreibung::Arbeitseinheit(*db, einfuegen);
    const auto dauer = std::chrono::steady_clock::now() - beginn;
    ASSERT_TRUE(ausgang.fehler);
    EXPECT_TRUE(ausgang.fehler->ConnectFailed());
    EXPECT_LT(dauer, 3s) << "one connection's time-out of 2 s";
    EXPECT_EQ(Notiert(), 1);

    relais.Stocke(false);
    EXPECT_FALSE(Festschreibung::Arbeitseinheit(*db, einfuegen).fehler);
    EXPECT_EQ(Verlassene(), 0);
    EXPECT_EQ(Notiert(), 0);
}

// The commit receipt gives the work no transaction ID of its own: work that
// writes nothing costs the server none, and work that writes has its number
// only from its first write on.
TEST_F(Zurueckgelassen, TheReceiptGivesWorkThatWritesNothingNoTransactionID)
{
    auto db = a_.Connect();
    std::optional<bool> nummerInDerArbeit;
    const Festschreibung::Ausgang ausgang = Festschreibung::Arbeitseinheit(*db, [&] {
        nummerInDerArbeit = !db->SQLSelect(QStringLiteral("select txid_current_if_assigned() as n")).IsNull("n");
    });
    EXPECT_FALSE(ausgang.fehler);
    EXPECT_EQ(nummerInDerArbeit, false);
}

// A read-only unit of work whose COMMIT went unheard stored nothing to lose:
// it is told stored, without the server being asked.
TEST_F(Zurueckgelassen, WorkThatWroteNothingIsStoredWhenItsCommitGoesUnheard)
{
    testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
    auto db = Verbinde(relais.Ueber(a_.Params()));
    relais.HalbOffenVor("COMMIT");
    relais.Sperre(true);
    const Festschreibung::Ausgang ausgang =
        Festschreibung::Arbeitseinheit(*db, [&] { db->SQLSelect(QStringLiteral("select count(*) from t")); });
    EXPECT_EQ(ausgang.stand, Festschreibung::Stand::Gespeichert);
}

// The server watches each of the program's sessions with a keepalive of its
// own, so that a session whose program has gone (killed, its machine off)
// ends within about a minute, as the program's own side gives up.
TEST(ServerWache, TheProgramsSessionsCarryTheServersKeepalive)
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
}

} // namespace
