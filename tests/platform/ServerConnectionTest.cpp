// The connection to the server when the server or the path to it goes away:
// made anew once where no transaction is open, never behind a transaction's
// back, with the session's settings again, and a commit whose answer never
// came marked as such.

#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "platform/files/SystemCause.h"
#include "support/Databases.h"
#include "support/PgProxy.h"
#include "support/PgServer.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <iostream>
#include <optional>

using namespace testsupport;

namespace {

class ServerConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PgAvailable())
            GTEST_SKIP() << "no test server";
        datenbank_.emplace();
        conn_ = datenbank_->Connect();
        conn_->SQLExecute(QStringLiteral("create table T (ID varchar(20) primary key, Wert integer)"));
    }

    qint64 Pid() { return conn_->SQLSelect(QStringLiteral("select pg_backend_pid()")).Value(0).toLongLong(); }
    qint64 Anzahl()
    {
        return datenbank_->Connect()->SQLSelect(QStringLiteral("select count(*) from T")).Value(0).toLongLong();
    }
    QString Einstellung(const QString& name)
    {
        return conn_->SQLSelect(QStringLiteral("select current_setting(?)"), {name}).Value(0).toString();
    }

    // Runs the work and hands back the error it threw, if any.
    static std::optional<fw::DatabaseError> Fehler(const std::function<void()>& arbeit)
    {
        try {
            arbeit();
        } catch (const fw::DatabaseError& e) {
            return e;
        }
        return std::nullopt;
    }

    std::optional<PgTestDatabase> datenbank_;
    std::unique_ptr<fw::PostgreSQLConnection> conn_;
};

// The session was ended on the server (as by a restart): the next read or
// transaction runs on a new session with the settings the program relies
// on, once per break.
TEST_F(ServerConnection, AReadOrATransactionAfterTheSessionEndedRunsOnANewSession)
{
    struct Fall {
        const char* name;
        std::function<void(fw::Connection&)> arbeit;
    };
    const Fall faelle[] = {
        {"read",
         [](fw::Connection& c) { c.SQLSelect(QStringLiteral("select count(*) from T"), {}, fw::RunAgain::Yes); }},
        {"transaction",
         [](fw::Connection& c) {
             fw::Transaction t(c);
             c.SQLExecute(QStringLiteral("insert into T values ('t', 1)"));
             t.Commit();
         }},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const qint64 vorher = Pid();
        // Other settings than the program's, which the session had.
        conn_->SQLExecute(QStringLiteral("set DateStyle to 'German, DMY'"));
        conn_->SQLExecute(QStringLiteral("set default_transaction_isolation to 'serializable'"));
        BeendeSitzung(*conn_);
        EXPECT_FALSE(Fehler([&] { fall.arbeit(*conn_); }).has_value());
        EXPECT_NE(Pid(), vorher);
        EXPECT_EQ(Einstellung(QStringLiteral("DateStyle")), QStringLiteral("ISO, YMD"));
        EXPECT_EQ(Einstellung(QStringLiteral("default_transaction_isolation")), QStringLiteral("read committed"));
        EXPECT_TRUE(conn_->IsConnected());
    }
    EXPECT_EQ(Anzahl(), 1);
}

// A write outside a transaction may have run before the connection broke,
// and so may a read that its caller did not say may run again (one that
// takes a lock, or counts a sequence on): neither is run again on a new
// session. It fails as a lost connection, and the next read that may run
// again reconnects.
TEST_F(ServerConnection, AStatementNotMarkedToRunAgainFailsAndTheNextMarkedReadReconnects)
{
    const struct {
        const char* name;
        std::function<void(fw::Connection&)> arbeit;
    } faelle[] = {
        {"write", [](fw::Connection& c) { c.SQLExecute(QStringLiteral("insert into T values ('w', 1)")); }},
        {"read that locks", [](fw::Connection& c) { c.SQLSelect(QStringLiteral("select pg_advisory_lock(7)")); }},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        BeendeSitzung(*conn_);
        const auto fehler = Fehler([&] { fall.arbeit(*conn_); });
        ASSERT_TRUE(fehler.has_value());
        EXPECT_TRUE(fehler->ConnectionLost());
        EXPECT_FALSE(fehler->CommitOutcomeUnknown());
        EXPECT_FALSE(fehler->ConnectFailed()) << "the server answered at once";
        EXPECT_EQ(conn_
                      ->SQLSelect(QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and pid "
                                                 "= pg_backend_pid()"),
                                  {}, fw::RunAgain::Yes)
                      .Value(0)
                      .toLongLong(),
                  0);
    }
    EXPECT_EQ(Anzahl(), 0);
}

// Inside a transaction the work is lost with the connection: each of its
// further statements fails, none reconnects (the rest of the work would run
// without its beginning), and after the transaction's scope the next read
// reconnects.
TEST_F(ServerConnection, ATransactionIsLostWithTheConnectionAndNothingOfItRunsOnANewOne)
{
    {
        fw::Transaction t(*conn_);
        conn_->SQLExecute(QStringLiteral("insert into T values ('a', 1)"));
        BeendeSitzung(*conn_);
        for (const char* sql : {"insert into T values ('b', 2)", "select count(*) from T", "begin"}) {
            SCOPED_TRACE(sql);
            const auto fehler = Fehler([&] { conn_->SQLExecute(QString::fromLatin1(sql)); });
            ASSERT_TRUE(fehler.has_value());
            EXPECT_TRUE(fehler->ConnectionLost());
            EXPECT_FALSE(conn_->InTransaction());
        }
        const auto commit = Fehler([&] { t.Commit(); });
        EXPECT_TRUE(commit.has_value());
    }
    EXPECT_EQ(conn_->SQLSelect(QStringLiteral("select count(*) from T"), {}, fw::RunAgain::Yes).Value(0).toLongLong(),
              0);
    EXPECT_EQ(Anzahl(), 0);
}

// The server cannot be reached: each statement tries once and fails as a
// connect that failed, with the system's words; once it is back the same
// connection works again.
TEST_F(ServerConnection, WhileTheServerCannotBeReachedStatementsFailAndOnceBackTheyRun)
{
    PgProxy proxy(PgMaintenanceParams());
    fw::PostgreSQLConnection conn(proxy.Ueber(datenbank_->Params()));
    ASSERT_TRUE(conn.Connect()) << conn.ErrorMessage().toStdString();
    proxy.Sperre(true);
    proxy.Trenne();
    for (int versuch = 0; versuch < 2; ++versuch) {
        const auto fehler =
            Fehler([&] { conn.SQLSelect(QStringLiteral("select count(*) from T"), {}, fw::RunAgain::Yes); });
        ASSERT_TRUE(fehler.has_value());
        EXPECT_TRUE(fehler->ConnectionLost());
        EXPECT_TRUE(fehler->ConnectFailed());
        EXPECT_FALSE(fw::Cause(*fehler).isEmpty());
    }
    const int verbindungen = proxy.Verbindungen();
    proxy.Sperre(false);
    EXPECT_EQ(conn.SQLSelect(QStringLiteral("select count(*) from T"), {}, fw::RunAgain::Yes).Value(0).toLongLong(), 0);
    EXPECT_EQ(proxy.Verbindungen(), verbindungen + 1) << "one new connection";
    fw::Transaction t(conn);
    conn.SQLExecute(QStringLiteral("insert into T values ('z', 1)"));
    t.Commit();
    EXPECT_EQ(Anzahl(), 1);
}

// The connection breaks after the server committed, before its answer
// arrived: the error says the outcome is unknown, not that the work was
// rolled back; a break before the commit says nothing of the kind.
TEST_F(ServerConnection, ACommitWhoseAnswerNeverCameIsMarkedAsUnknown)
{
    PgProxy proxy(PgMaintenanceParams());
    fw::PostgreSQLConnection conn(proxy.Ueber(datenbank_->Params()));
    ASSERT_TRUE(conn.Connect()) << conn.ErrorMessage().toStdString();
    proxy.TrenneNachAntwort("COMMIT");
    const auto fehler = Fehler([&] {
        fw::Transaction t(conn);
        conn.SQLExecute(QStringLiteral("insert into T values ('c', 1)"));
        t.Commit();
    });
    ASSERT_TRUE(fehler.has_value());
    EXPECT_TRUE(fehler->ConnectionLost());
    EXPECT_TRUE(fehler->CommitOutcomeUnknown());
    EXPECT_EQ(Anzahl(), 1) << "the server has it";
    EXPECT_EQ(conn.SQLSelect(QStringLiteral("select count(*) from T"), {}, fw::RunAgain::Yes).Value(0).toLongLong(), 1);
}

// The relay's half-open cut counts the statements after the one holding a
// text as the server takes them, on that one's connection, however the
// program's bytes arrive: the messages of one statement of the extended
// protocol count once, also when they are too long for one read. The
// session left idle in its transaction last ran the statement before the
// cut, and nothing after it.
TEST_F(ServerConnection, TheRelaysCutAfterATextCountsTheStatementsAsTheServerTakesThem)
{
    struct Fall {
        const char* name;
        int n;
        const char* zuletzt;
    };
    const Fall faelle[] = {
        {"the first statement after the BEGIN", 1, "BEGIN TRANSACTION"},
        {"the one after a statement too long for one read", 2, "select length($1)"},
        {"the third", 3, "select 'zwei'"},
    };
    const QString lang(300000, QLatin1Char('x'));
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        PgProxy proxy(PgMaintenanceParams());
        fw::PostgreSQLConnection conn(proxy.Ueber(datenbank_->Params()));
        ASSERT_TRUE(conn.Connect()) << conn.ErrorMessage().toStdString();
        // The BEGIN of another connection before, and its statements
        // after, count for nothing.
        fw::PostgreSQLConnection andere(proxy.Ueber(datenbank_->Params()));
        ASSERT_TRUE(andere.Connect()) << andere.ErrorMessage().toStdString();
        proxy.HalbOffenNach("BEGIN", fall.n, 2);
        andere.Begin();
        const auto fehler = Fehler([&] {
            fw::Transaction t(conn);
            andere.SQLSelect(QStringLiteral("select 'andere'"));
            conn.SQLSelect(QStringLiteral("select length(?)"), {lang});
            conn.SQLSelect(QStringLiteral("select 'zwei'"));
            conn.SQLSelect(QStringLiteral("select 'drei'"));
            t.Commit();
        });
        andere.Rollback();
        ASSERT_TRUE(fehler.has_value());
        EXPECT_TRUE(fehler->ConnectionLost());
        EXPECT_EQ(proxy.HalbOffen(), 1);
        const fw::RowSet liegt = datenbank_->Connect()->SQLSelect(
            QStringLiteral("select query from pg_stat_activity where datname = current_database() and state = 'idle "
                           "in transaction'"));
        ASSERT_EQ(liegt.RecordCount(), 1);
        // The begin's text goes on with the read that names its transaction.
        EXPECT_TRUE(liegt.Text(QStringLiteral("query")).startsWith(QString::fromLatin1(fall.zuletzt)))
            << liegt.Text(QStringLiteral("query")).toStdString();
    }
}

// A relay between (a tunnel, a pooler) that stops passing anything on
// answers the keepalives itself: the ceiling on silence ends the wait, the
// connection counts as lost (a commit's outcome as unknown), with the
// silence as the cause. Only the question on a second connection (which the
// relay takes and never answers) adds its connect time-out: the statement
// that met the silence does not make the connection anew through the same
// relay, which would wait out another connect time-out. The relay counts
// the connections it takes: one, the question's. Once the relay passes on
// again, the next read runs on a new session.
TEST_F(ServerConnection, ARelayThatFallsSilentFailsTheStatementWithinTheCeilingAndTheOneQuestion)
{
    // Half a second past the ceiling, to show its seconds in tenths.
    const fw::ServerTimeouts kurz{.connectSeconds = 3, .silenceMilliseconds = KurzeStilleMs + 500};
    struct Fall {
        const char* name;
        std::function<void(fw::Connection&)> arbeit;
        bool commit;
    };
    const Fall faelle[] = {
        {"read",
         [](fw::Connection& c) { c.SQLSelect(QStringLiteral("select count(*) from T"), {}, fw::RunAgain::Yes); },
         false},
        {"commit", nullptr, true},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        PgProxy proxy(PgMaintenanceParams());
        fw::PostgreSQLConnection conn(proxy.Ueber(datenbank_->Params()));
        {
            ServerZeiten zeiten(kurz);
            ASSERT_TRUE(conn.Connect()) << conn.ErrorMessage().toStdString();
        }
        QElapsedTimer uhr;
        uhr.start();
        std::optional<fw::DatabaseError> fehler;
        qint64 dauer = 0;
        int verbindungen = 0;
        {
            // A wait without end fails the test after a minute.
            Notbremse bremse(proxy, std::chrono::seconds(60));
            const int vorher = proxy.Verbindungen();
            if (fall.commit) {
                fw::Transaction t(conn);
                conn.SQLExecute(QStringLiteral("insert into T values ('s', 1)"));
                proxy.Stocke(true);
                uhr.start();
                fehler = Fehler([&] { t.Commit(); });
            } else {
                proxy.Stocke(true);
                uhr.start();
                fehler = Fehler([&] { fall.arbeit(conn); });
            }
            dauer = uhr.elapsed();
            verbindungen = proxy.Verbindungen() - vorher;
            EXPECT_FALSE(bremse.Ende()) << "the wait went on past the ceiling and the question";
        }
        proxy.Sperre(false);
        ASSERT_TRUE(fehler.has_value());
        EXPECT_TRUE(fehler->ConnectionLost());
        EXPECT_EQ(fehler->CommitOutcomeUnknown(), fall.commit);
        EXPECT_FALSE(fehler->ConnectFailed());
        EXPECT_EQ(fehler->Message(), QStringLiteral("The server sent no answer for %1.5 seconds: the connection "
                                                    "counts as lost.")
                                         .arg(KurzeStilleMs / 1000));
        EXPECT_FALSE(conn.IsConnected());
        // Not before the ceiling; and the question's connection alone, no
        // new session tried through the same relay.
        EXPECT_GE(dauer, kurz.silenceMilliseconds - 100);
        EXPECT_EQ(verbindungen, 1) << "connections the relay took while the statement waited";
        proxy.Stocke(false);
        EXPECT_EQ(conn.SQLSelect(QStringLiteral("select count(*) from T"), {}, fw::RunAgain::Yes).Value(0).toLongLong(),
                  0);
        EXPECT_TRUE(conn.IsConnected());
    }
}

// A statement the server works on for longer than the ceiling on silence
// (a REINDEX, a VACUUM, a COMMIT on a big database) runs to its end: the
// wait goes on while the server is at work on it. So it does inside a
// transaction and alone (a VACUUM runs outside any), and behind a pooler,
// where the session's server process is not the number the pooler gave the
// connection.
TEST_F(ServerConnection, AStatementLongerThanTheCeilingRunsToItsEnd)
{
    for (const PgWeg weg : {PgWeg::Direkt, PgWeg::Pooler}) {
        for (const bool transaktion : {true, false}) {
            SCOPED_TRACE(PgWegName(weg));
            SCOPED_TRACE(transaktion ? "in a transaction" : "alone");
            const QString id = QStringLiteral("%1%2").arg(int(weg)).arg(int(transaktion));
            fw::PostgreSQLConnection conn(PgUeber(weg, datenbank_->Params()));
            {
                ServerZeiten zeiten({.connectSeconds = 2, .silenceMilliseconds = KurzeStilleMs});
                ASSERT_TRUE(conn.Connect()) << conn.ErrorMessage().toStdString();
            }
            // Half as long again as the ceiling.
            const qint64 schlaf = KurzeStilleMs * 3 / 2;
            QElapsedTimer uhr;
            uhr.start();
            const auto fehler = Fehler([&] {
                std::optional<fw::Transaction> t;
                if (transaktion)
                    t.emplace(conn);
                conn.SQLExecute(QStringLiteral("insert into T values (?, 1)"), {id});
                conn.SQLSelect(QStringLiteral("select pg_sleep(?)"), {double(schlaf) / 1000});
                if (t)
                    t->Commit();
            });
            EXPECT_FALSE(fehler.has_value()) << fehler->Message().toStdString();
            EXPECT_GE(uhr.elapsed(), schlaf);
            EXPECT_TRUE(conn.IsConnected());
            EXPECT_EQ(datenbank_->Connect()
                          ->SQLSelect(QStringLiteral("select count(*) from T where ID = ?"), {id})
                          .Value(0)
                          .toLongLong(),
                      1);
        }
    }
}

// A path that falls silent for the session alone, while new connections
// still reach the server: the statement ran longer than the ceiling, and
// its answer never arrives. Once the server is done with it (idle, or idle
// in the transaction), the wait ends with the connection lost.
TEST_F(ServerConnection, AnAnswerLostOnTheWayFailsTheStatementOnceTheServerIsDone)
{
    const fw::ServerTimeouts kurz{.connectSeconds = 2, .silenceMilliseconds = KurzeStilleMs};
    // Past the ceiling.
    const qint64 schlaf = KurzeStilleMs + 500;
    for (const bool transaktion : {false, true}) {
        SCOPED_TRACE(transaktion ? "in a transaction" : "alone");
        PgProxy proxy(PgMaintenanceParams());
        fw::PostgreSQLConnection conn(proxy.Ueber(datenbank_->Params()));
        {
            ServerZeiten zeiten(kurz);
            ASSERT_TRUE(conn.Connect()) << conn.ErrorMessage().toStdString();
        }
        std::optional<fw::DatabaseError> fehler;
        qint64 dauer = 0;
        {
            // A wait that goes on once the server is done, a ceiling after
            // the other, is ended after a minute, where the server is done
            // half a second past the ceiling: the brake, not the time, fails
            // it.
            Notbremse bremse(proxy, std::chrono::seconds(60));
            std::optional<fw::Transaction> t;
            if (transaktion) {
                t.emplace(conn);
                conn.SQLExecute(QStringLiteral("insert into T values ('v', 1)"));
            }
            proxy.StockeNachAntwort("pg_sleep");
            QElapsedTimer uhr;
            uhr.start();
            fehler = Fehler([&] { conn.SQLSelect(QStringLiteral("select pg_sleep(?)"), {double(schlaf) / 1000}); });
            dauer = uhr.elapsed();
            EXPECT_FALSE(bremse.Ende()) << "the wait went on after the server was done";
        }
        ASSERT_TRUE(fehler.has_value());
        EXPECT_TRUE(fehler->ConnectionLost());
        EXPECT_EQ(fehler->Message(),
                  QStringLiteral("The server sent no answer for %1 seconds: the connection counts as lost.")
                      .arg(KurzeStilleMs / 1000));
        EXPECT_FALSE(conn.IsConnected());
        // Not before the server was done.
        EXPECT_GE(dauer, schlaf);
    }
    EXPECT_EQ(Anzahl(), 0);
}

// A wait for a row another connection holds ends after the lock time-out:
// the statement fails as a wait that ran out, its transaction is rolled back
// whole, and the connection goes on.
TEST_F(ServerConnection, AWaitForALockEndsAfterTheLockTimeout)
{
    conn_->SQLExecute(QStringLiteral("insert into T values ('r', 1)"));
    std::unique_ptr<fw::PostgreSQLConnection> conn;
    {
        ServerZeiten zeiten({.lockTimeoutMilliseconds = 500});
        conn = datenbank_->Connect();
    }
    conn_->Begin();
    conn_->SQLExecute(QStringLiteral("update T set Wert = 2 where ID = 'r'"));
    QElapsedTimer uhr;
    uhr.start();
    std::optional<fw::DatabaseError> fehler;
    {
        // A wait without end is cancelled after half a minute (before the
        // server's bound on the holder's idle transaction), where the lock
        // time-out is half a second, and the test fails: the brake, not the
        // time, tells.
        Sitzungsbremse bremse(*conn, std::chrono::seconds(30));
        fehler = Fehler([&] {
            fw::Transaction t(*conn);
            conn->SQLExecute(QStringLiteral("insert into T values ('n', 1)"));
            conn->SQLExecute(QStringLiteral("update T set Wert = 3 where ID = 'r'"));
            t.Commit();
        });
        EXPECT_FALSE(bremse.Ende()) << "the wait went on past the lock time-out";
    }
    const qint64 dauer = uhr.elapsed();
    conn_->Commit();
    ASSERT_TRUE(fehler.has_value());
    EXPECT_TRUE(fehler->LockWaitRanOut()) << fehler->SqlState().toStdString();
    EXPECT_FALSE(fehler->ConnectionLost());
    EXPECT_GE(dauer, 400);
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(Anzahl(), 1) << "nothing of the transaction stays";
    EXPECT_EQ(conn->SQLSelect(QStringLiteral("select Wert from T where ID = 'r'")).Value(0).toLongLong(), 2);
}

// How long a statement on a path that went dead takes to fail, on a
// connection made with these time-outs; -1 when it still waits after
// limitSeconds (the relay then resets it).
double SekundenBisFehler(const fw::ServerParams& server, const fw::ServerTimeouts& zeiten, int limitSeconds)
{
    PgProxy proxy(PgMaintenanceParams());
    fw::PostgreSQLConnection conn(proxy.Ueber(server));
    {
        ServerZeiten zeitenFuerDiese(zeiten);
        EXPECT_TRUE(conn.Connect()) << conn.ErrorMessage().toStdString();
    }
    proxy.Halte();
    QElapsedTimer uhr;
    uhr.start();
    auto laeuft = std::async(std::launch::async, [&conn] {
        try {
            conn.SQLSelect(QStringLiteral("select 1"));
        } catch (const fw::DatabaseError& e) {
            return e.Message();
        }
        return QString();
    });
    if (laeuft.wait_for(std::chrono::seconds(limitSeconds)) == std::future_status::timeout) {
        proxy.Trenne();
        laeuft.wait();
        return -1;
    }
    const double sekunden = double(uhr.elapsed()) / 1000.0;
    std::cout << "failed after " << sekunden << " s: " << laeuft.get().toStdString() << std::endl;
    return sekunden;
}

// A path that went dead fails the statement waiting on it within the
// connection's own time-outs, not the system's hours; short ones here, so
// that the test is quick.
TEST_F(ServerConnection, AStatementOnADeadPathFailsWithinTheConnectionsTimeouts)
{
    const double sekunden = SekundenBisFehler(datenbank_->Params(),
                                              {.connectSeconds = 10,
                                               .keepalivesIdleSeconds = 1,
                                               .keepalivesIntervalSeconds = 1,
                                               .keepalivesCount = 2,
                                               .userTimeoutMilliseconds = 2000},
                                              60);
    EXPECT_GE(sekunden, 0) << "still waiting after 60 s";
    // The system's own timers end the wait, which a busy machine does not
    // stretch: about 2.5 s on an idle one (the user time-out of 2 s). The
    // limit is six times that, and half of what a connection that missed
    // these time-outs waits with the program's own (a user time-out of
    // 30 s); the system's quarter of an hour is ended by the relay above.
    EXPECT_LT(sekunden, 15);
}

// The time a read takes to fail with the program's own time-outs, on a path
// that went dead (making the connection anew included) and on a relay that
// fell silent, while no new connection is answered either: run by hand with
// --gtest_also_run_disabled_tests.
TEST_F(ServerConnection, DISABLED_WithTheProgramsTimeoutsADeadOrSilentPathEndsTheRead)
{
    for (const bool tot : {true, false}) {
        PgProxy proxy(PgMaintenanceParams());
        fw::PostgreSQLConnection conn(proxy.Ueber(datenbank_->Params()));
        ASSERT_TRUE(conn.Connect()) << conn.ErrorMessage().toStdString();
        if (tot)
            proxy.Halte();
        proxy.Stocke(true);
        QElapsedTimer uhr;
        uhr.start();
        const auto fehler =
            Fehler([&] { conn.SQLSelect(QStringLiteral("select count(*) from T"), {}, fw::RunAgain::Yes); });
        std::cout << (tot ? "dead path: " : "silent relay: ") << double(uhr.elapsed()) / 1000.0
                  << " s: " << (fehler ? fehler->Message().toStdString() : std::string("no error")) << std::endl;
    }
}

// The time a dead path took to fail with the system's defaults (no
// keepalive or user time-out of the connection's own), bounded: run by
// hand with --gtest_also_run_disabled_tests.
TEST_F(ServerConnection, DISABLED_WithTheSystemDefaultsADeadPathBlocks)
{
    const double sekunden = SekundenBisFehler(datenbank_->Params(),
                                              {.connectSeconds = 10,
                                               .keepalivesIdleSeconds = 0,
                                               .keepalivesIntervalSeconds = 0,
                                               .keepalivesCount = 0,
                                               .userTimeoutMilliseconds = 0},
                                              120);
    std::cout << (sekunden < 0 ? std::string("still blocked after 120 s") : std::to_string(sekunden) + " s")
              << std::endl;
}

} // namespace
