// The server connection on servers set up unlike the tests' own: a database
// of an ordinary login role whose view of the sessions (pg_stat_activity)
// is closed to PUBLIC, as a careful administrator sets it up, and a
// connection pooler in session mode (pgbouncer) between the program and the
// server, which hands a server process on to the next client once its
// client has gone. What a broken connection leaves on the server is still
// the program's own to end, and nobody else's.

#include "ServerSitzungen.h"
#include "support/Databases.h"
#include "support/PgProxy.h"
#include "support/PgServer.h"

#include "db/Festschreibung.h"
#include "platform/database/Database.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

using servertest::Verbinde;
using servertest::Zahl;

// The server process a connection works on now, as the server names it
// (behind the pooler, not the pooler's own number the connection was given).
qint64 Prozess(fw::Connection& db)
{
    return Zahl(db, QStringLiteral("select pg_backend_pid()"));
}

bool Lebt(fw::Connection& admin, qint64 prozess)
{
    return Zahl(admin, QStringLiteral("select count(*) from pg_stat_activity where pid = ?"), {prozess}) == 1;
}

// The same once it has gone, or at the moment given.
bool LebtBis(fw::Connection& admin, qint64 prozess, std::chrono::steady_clock::time_point bis)
{
    bool lebt;
    while ((lebt = Lebt(admin, prozess)) && std::chrono::steady_clock::now() < bis)
        std::this_thread::sleep_for(20ms);
    return lebt;
}

// Sessions on admin's database idle in a transaction, but for the one given.
qint64 VerlasseneAusser(fw::Connection& admin, qint64 ausser)
{
    return Zahl(admin,
                QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() and state "
                               "like 'idle in transaction%' and pid <> ?"),
                {ausser});
}

// Where a transaction's path is cut half-open.
struct Schnitt {
    const char* name;
    void (*stelle)(testsupport::PgProxy&);
};
const Schnitt Schnitte[] = {
    {"at the first statement after its BEGIN", [](testsupport::PgProxy& r) { r.HalbOffenNach("BEGIN", 1); }},
    {"at a statement in the middle", [](testsupport::PgProxy& r) { r.HalbOffenVor("insert into t"); }},
    {"at its COMMIT", [](testsupport::PgProxy& r) { r.HalbOffenVor("COMMIT"); }},
};

// The work of a case: the row that stood before is locked first, then a new
// one written; made again, the same rows are locked and the new one taken
// away.
void Arbeit(fw::Connection& db, int id)
{
    db.SQLExecute(QStringLiteral("update t set id = id where id = ?"), {id + 1000});
    db.SQLExecute(QStringLiteral("insert into t (id) values (?)"), {id});
}
void Wieder(fw::Connection& db, int id)
{
    db.SQLExecute(QStringLiteral("update t set id = id where id = ?"), {id + 1000});
    db.SQLExecute(QStringLiteral("delete from t where id = ?"), {id});
}

// The next save after a case's work was cut: when it began, how long it
// took, how it ended.
struct Naechste {
    std::chrono::steady_clock::time_point beginn;
    std::chrono::milliseconds dauer;
    Festschreibung::Ausgang ausgang;
};

// The program's work on the relay's connection, cut half-open as the case
// says, then the next save of the same rows.
Naechste SchneideUndSpeichereWieder(testsupport::PgProxy& relais, fw::Connection& programm, const Schnitt& schnitt,
                                    int id)
{
    schnitt.stelle(relais);
    EXPECT_TRUE(Festschreibung::Arbeitseinheit(programm, [&] { Arbeit(programm, id); }).fehler);
    EXPECT_EQ(relais.HalbOffen(), 1) << "the cut met the work";
    Naechste n;
    n.beginn = std::chrono::steady_clock::now();
    n.ausgang = Festschreibung::Arbeitseinheit(programm, [&] { Wieder(programm, id); });
    n.dauer = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - n.beginn);
    std::cout << schnitt.name << ": the next save took " << n.dauer.count() << " ms" << std::endl;
    EXPECT_FALSE(n.ausgang.fehler) << n.ausgang.fehler->Message().toStdString();
    return n;
}

// The server's bound on a session idle in its transaction in the cases
// where it ends what the program left, and the lock time-out ten times that:
// a next save that waits for the lock behind a session left holding rows
// (its bound not in force), or for a connection (the same time-out), takes
// at least that long on any machine; one that waits for the server's bound
// takes about the bound, and the rest of the save a fraction of a second,
// also on a loaded machine.
constexpr std::chrono::milliseconds Schranke = 2s;
constexpr std::chrono::milliseconds Sperrfrist = 10 * Schranke;

// On a database of an ordinary login role with the view of the sessions
// closed to PUBLIC the program connects and saves a unit of work, and a
// session it left behind half-open in a transaction, wherever the path was
// cut, is gone once the next save of the same rows is through: ended by the
// program, or by the server's own bound on a session idle in its
// transaction (Schranke), which the program sets on each session. The next
// save passes without a wait for a lock that runs out (Sperrfrist): it ends
// well before half of it.
TEST(GehaerteterServer, TheProgramConnectsSavesAndWhatItLeftHalfOpenIsEnded)
{
    const testsupport::PgTestDatabase datenbank(testsupport::PgEinrichtung::Gehaertet);
    const auto admin = datenbank.ConnectAdmin();
    const testsupport::ServerZeiten zeiten({.connectSeconds = int(Sperrfrist.count() / 1000),
                                            .lockTimeoutMilliseconds = int(Sperrfrist.count()),
                                            .serverIdleInTransactionMilliseconds = int(Schranke.count())});

    fw::PostgreSQLConnection db(datenbank.Params());
    ASSERT_TRUE(db.Connect()) << "as " << datenbank.Params().user.toStdString() << ": "
                              << db.ErrorMessage().toStdString();
    db.SQLExecute(QStringLiteral("create table t (id integer primary key)"));
    const Festschreibung::Ausgang gespeichert = Festschreibung::Arbeitseinheit(db, [&] {
        for (int id = 1001; id <= 1000 + int(std::size(Schnitte)); ++id)
            db.SQLExecute(QStringLiteral("insert into t (id) values (?)"), {id});
    });
    ASSERT_FALSE(gespeichert.fehler) << gespeichert.fehler->Message().toStdString();

    int id = 0;
    for (const Schnitt& schnitt : Schnitte) {
        SCOPED_TRACE(schnitt.name);
        ++id;
        testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
        const auto programm = Verbinde(relais.Ueber(datenbank.Params()));
        const Naechste naechste = SchneideUndSpeichereWieder(relais, *programm, schnitt, id);
        EXPECT_LT(naechste.dauer, Sperrfrist / 2) << "the next save waited for the lock time-out";
        EXPECT_EQ(testsupport::VerlasseneSitzungenBis(*admin, naechste.beginn + Sperrfrist / 2), 0);
        EXPECT_EQ(Zahl(*admin, QStringLiteral("select count(*) from t where id = ?"), {id}), 0);
    }
}

// On that server the question whether the program's session is still at
// work on a statement that stays silent is refused too: the ceiling on
// silence holds (the statement counts as a lost connection, as on a silent
// path), and the log says why once for the run, not once per statement. The
// statement would answer after ten times the ceiling: the program gives up
// before it on a loaded machine too.
TEST(GehaerteterServer, AStatementSilentPastTheCeilingIsLostAndTheLogSaysWhyOnce)
{
    const testsupport::PgTestDatabase datenbank(testsupport::PgEinrichtung::Gehaertet);
    const testsupport::ServerZeiten zeiten({.connectSeconds = 2, .silenceMilliseconds = testsupport::KurzeStilleMs});
    QStringList log;
    fw::SetDatabaseLog([&log](const QString& zeile) { log << zeile; });
    struct LogZurueck {
        ~LogZurueck() { fw::SetDatabaseLog({}); }
    } zurueck;
    for (int i = 0; i < 2; ++i) {
        fw::PostgreSQLConnection db(datenbank.Params());
        ASSERT_TRUE(db.Connect()) << db.ErrorMessage().toStdString();
        try {
            db.SQLSelect(QStringLiteral("select pg_sleep(?)"), {10 * testsupport::KurzeStilleMs / 1000});
            ADD_FAILURE() << "a statement silent past the ceiling ran to its end";
        } catch (const fw::DatabaseError& e) {
            EXPECT_TRUE(e.ConnectionLost()) << e.Message().toStdString();
        }
    }
    ASSERT_EQ(log.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.front().contains(QStringLiteral("does not show the program its sessions")))
        << log.front().toStdString();
    EXPECT_TRUE(log.front().contains(datenbank.Params().database)) << log.front().toStdString();
}

// Waits until the pooler has the server process back in its pool: reset
// with its DISCARD ALL and idle. Whether it got there within 5 s.
bool ZurueckImPool(fw::Connection& admin, qint64 prozess)
{
    for (int i = 0; i < 500; ++i) {
        if (Zahl(admin,
                 QStringLiteral("select count(*) from pg_stat_activity where pid = ? and state = 'idle' and query = "
                                "'DISCARD ALL'"),
                 {prozess}) == 1)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Behind a pooler in session mode the program's path to the pooler is cut
// while its session is idle outside a transaction: the pooler takes the
// server process back and hands it to the next client, another installation
// of the same role, which begins a transaction, writes a row and waits idle
// in it. The program's next save makes its connection anew (and gets another
// process): nothing of the program's was left on the server, so the other
// installation's transaction is never ended, and its row is stored when it
// commits.
TEST(Pooler, AnotherInstallationGivenTheProgramsOldServerProcessKeepsItsTransaction)
{
    const testsupport::PgTestDatabase datenbank;
    const auto admin = datenbank.ConnectAdmin();
    admin->SQLExecute(QStringLiteral("create table t (id integer primary key)"));
    const testsupport::ServerZeiten zeiten({.connectSeconds = 2, .lockTimeoutMilliseconds = 5000});

    testsupport::PgProxy relais(testsupport::PgPoolerParams());
    const auto programm = Verbinde(relais.Ueber(datenbank.Params()));
    const auto gespeichert = Festschreibung::Arbeitseinheit(
        *programm, [&] { programm->SQLExecute(QStringLiteral("insert into t (id) values (1)")); });
    ASSERT_FALSE(gespeichert.fehler) << gespeichert.fehler->Message().toStdString();
    const qint64 alt = Prozess(*programm);

    relais.Trenne();
    ASSERT_TRUE(ZurueckImPool(*admin, alt)) << "the pooler took the program's server process back";
    const auto andere = Verbinde(testsupport::PgPoolerParams(datenbank.Params()));
    ASSERT_EQ(Prozess(*andere), alt) << "the pooler handed the program's old server process on";
    andere->Begin();
    andere->SQLExecute(QStringLiteral("insert into t (id) values (2)"));

    const Festschreibung::Ausgang naechste = Festschreibung::Arbeitseinheit(
        *programm, [&] { programm->SQLExecute(QStringLiteral("insert into t (id) values (3)")); });
    EXPECT_FALSE(naechste.fehler) << naechste.fehler->Message().toStdString();
    EXPECT_NE(Prozess(*programm), alt) << "the program's connection made anew on another process";
    EXPECT_TRUE(Lebt(*admin, alt)) << "the other installation's session was ended";
    try {
        andere->Commit();
    } catch (const fw::DatabaseError& e) {
        ADD_FAILURE() << "the other installation's commit failed: " << e.Message().toStdString();
    }
    EXPECT_EQ(Zahl(*admin, QStringLiteral("select count(*) from t where id = 2")), 1) << "the other's row is stored";
    EXPECT_EQ(Zahl(*admin, QStringLiteral("select count(*) from t where id = 3")), 1);
}

// Behind a pooler in session mode the program's transaction is cut
// half-open: the pooler keeps its server process for the client that is
// silent now, idle in the transaction with the rows it locked. Wherever the
// cut fell, the next save of the same rows passes (its connection made anew
// gets another process) and that process is gone: ended by the program, or
// by the server's own bound on a session idle in its transaction
// (Schranke), without a wait for the lock time-out (Sperrfrist). Another
// installation of the same role in a transaction of its own through the
// pooler meanwhile keeps it, and its row is stored when it commits.
TEST(Pooler, TheProgramsTransactionCutHalfOpenIsEndedAndNoOtherOne)
{
    const testsupport::PgTestDatabase datenbank;
    const auto admin = datenbank.ConnectAdmin();
    admin->SQLExecute(QStringLiteral("create table t (id integer primary key)"));
    for (int id = 1001; id <= 1000 + int(std::size(Schnitte)); ++id)
        admin->SQLExecute(QStringLiteral("insert into t (id) values (?)"), {id});
    const testsupport::ServerZeiten zeiten({.connectSeconds = int(Sperrfrist.count() / 1000),
                                            .lockTimeoutMilliseconds = int(Sperrfrist.count()),
                                            .serverIdleInTransactionMilliseconds = int(Schranke.count())});

    int id = 0;
    for (const Schnitt& schnitt : Schnitte) {
        SCOPED_TRACE(schnitt.name);
        ++id;
        const auto andere = Verbinde(testsupport::PgPoolerParams(datenbank.Params()));
        andere->Begin();
        andere->SQLExecute(QStringLiteral("insert into t (id) values (?)"), {id + 100});
        const qint64 anderer = Prozess(*andere);

        testsupport::PgProxy relais(testsupport::PgPoolerParams());
        const auto programm = Verbinde(relais.Ueber(datenbank.Params()));
        const qint64 alt = Prozess(*programm);
        ASSERT_NE(alt, anderer);
        const Naechste naechste = SchneideUndSpeichereWieder(relais, *programm, schnitt, id);
        EXPECT_LT(naechste.dauer, Sperrfrist / 2) << "the next save waited for the lock time-out";
        EXPECT_FALSE(LebtBis(*admin, alt, naechste.beginn + Sperrfrist / 2)) << "the program's session cut half-open";
        EXPECT_EQ(VerlasseneAusser(*admin, anderer), 0);
        EXPECT_TRUE(Lebt(*admin, anderer)) << "the other installation's session was ended";
        try {
            andere->Commit();
        } catch (const fw::DatabaseError& e) {
            ADD_FAILURE() << "the other installation's commit failed: " << e.Message().toStdString();
        }
        EXPECT_EQ(Zahl(*admin, QStringLiteral("select count(*) from t where id = ?"), {id + 100}), 1);
    }
}

} // namespace
