// What a commit whose answer never came leaves on the server: the guarded
// end of the program's own session left behind, and the receipt kept when
// the server could not settle it, settled later on its own database alone.

#include "support/Databases.h"
#include "support/PgProxy.h"
#include "support/PgServer.h"

#include "db/Festschreibung.h"
#include "foundation/GlobaleDaten.h"
#include "platform/database/Transaction.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::unique_ptr<fw::PostgreSQLConnection> Verbinde(const fw::ServerParams& params)
{
    auto c = std::make_unique<fw::PostgreSQLConnection>(params);
    if (!c->Connect())
        throw std::runtime_error(c->ErrorMessage().toStdString());
    return c;
}

qint64 Zahl(fw::Connection& db, const QString& select, const fw::Params& werte = {})
{
    return db.SQLSelect(select, werte).Value(0).toLongLong();
}

// A session of the server: its process and, once it began one, the
// transaction it holds.
struct Sitzung {
    std::unique_ptr<fw::PostgreSQLConnection> db;
    qint64 prozess = 0;
    qint64 transaktion = 0;

    explicit Sitzung(const fw::ServerParams& params) : db(Verbinde(params))
    {
        prozess = Zahl(*db, QStringLiteral("select pg_backend_pid()"));
    }
    // Begins a transaction that holds a number of its own, and waits idle in it.
    void HaeltTransaktion()
    {
        db->Begin();
        transaktion = Zahl(*db, QStringLiteral("select txid_current()"));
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

// A login role of the test's own, dropped again at its end.
class FremdeRolle {
public:
    explicit FremdeRolle(fw::Connection& admin) : admin_(admin), name_(QStringLiteral("zolvo_fremd_%1").arg(getpid()))
    {
        admin_.SQLExecute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name_));
        admin_.SQLExecute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'fremd'").arg(name_));
    }
    ~FremdeRolle()
    {
        try {
            admin_.SQLExecute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name_));
        } catch (...) {
        }
    }
    fw::ServerParams Params() const
    {
        fw::ServerParams p = testsupport::PgMaintenanceParams();
        p.user = name_;
        p.password = QStringLiteral("fremd");
        return p;
    }

private:
    fw::Connection& admin_;
    QString name_;
};

// The end of a session left behind asks the server for exactly one: the
// process noted, of the program's own user, holding the transaction noted
// and waiting idle in it. A receipt pointed at any other session ends
// nothing: another role's session idle in its transaction, an idle session
// of the same role (whose process the receipt names with a transaction that
// another session holds), a process ID the server handed out again (the same
// process in another transaction), and a session still at work in the
// transaction (its COMMIT may be under way). Each case is one of the checks:
// without it, that case ends a session.
TEST(Festschreibung, TheEndOfASessionLeftBehindEndsNoOtherSession)
{
    const fw::ServerParams params = testsupport::PgMaintenanceParams();
    const auto db = Verbinde(params);
    const FremdeRolle rolle(*db);

    Sitzung fremd(rolle.Params());
    fremd.HaeltTransaktion();
    Sitzung leer(params);
    Sitzung wieder(params);
    wieder.HaeltTransaktion();
    const qint64 frueher = wieder.transaktion;
    wieder.db->Commit();
    wieder.HaeltTransaktion();
    Sitzung verlassen(params);
    verlassen.HaeltTransaktion();

    // A session at work in its transaction: it waits for a lock the test
    // holds, on a thread of its own.
    const qint64 schloss = 770000 + getpid();
    db->SQLSelect(QStringLiteral("select pg_advisory_lock(?)"), {schloss});
    std::promise<std::pair<qint64, qint64>> bei;
    std::thread arbeitet([&] {
        Sitzung s(params);
        s.HaeltTransaktion();
        bei.set_value({s.prozess, s.transaktion});
        try {
            s.db->SQLSelect(QStringLiteral("select pg_advisory_xact_lock(?)"), {schloss});
            s.db->Rollback();
        } catch (const fw::DatabaseError&) {
            // Ended from outside: the case that ended it has failed.
        }
    });
    const auto [arbeitProzess, arbeitTransaktion] = bei.get_future().get();
    for (int i = 0; i < 500 && Zahl(*db,
                                    QStringLiteral("select count(*) from pg_stat_activity where pid = ? and state = "
                                                   "'active' and wait_event_type = 'Lock'"),
                                    {arbeitProzess}) == 0;
         ++i)
        std::this_thread::sleep_for(10ms);

    const QList<qint64> alle = {fremd.prozess, leer.prozess, wieder.prozess, verlassen.prozess, arbeitProzess};
    struct Fall {
        const char* name;
        qint64 prozess;
        qint64 transaktion;
    };
    const Fall faelle[] = {
        {"another role's session idle in its transaction", fremd.prozess, fremd.transaktion},
        {"an idle session of the same role", leer.prozess, verlassen.transaktion},
        {"a process ID handed out again", wieder.prozess, frueher},
        {"a session at work in its transaction", arbeitProzess, arbeitTransaktion},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        EXPECT_FALSE(Festschreibung::BeendeVerlassene(*db, fall.prozess, fall.transaktion));
        EXPECT_EQ(Lebende(*db, alle), alle);
    }

    // The session the receipt names ends, and only that one.
    EXPECT_TRUE(Festschreibung::BeendeVerlassene(*db, verlassen.prozess, verlassen.transaktion));
    EXPECT_EQ(Lebende(*db, alle), (QList<qint64>{fremd.prozess, leer.prozess, wieder.prozess, arbeitProzess}));

    db->SQLSelect(QStringLiteral("select pg_advisory_unlock(?)"), {schloss});
    arbeitet.join();
}

// For its scope a connection is the program's open database.
class OffeneDatenbank {
public:
    explicit OffeneDatenbank(std::unique_ptr<fw::Connection> db) : vorher_(std::move(GlobaleDaten::Datenbank))
    {
        GlobaleDaten::Datenbank = std::move(db);
    }
    ~OffeneDatenbank() { GlobaleDaten::Datenbank = std::move(vorher_); }

private:
    std::unique_ptr<fw::Connection> vorher_;
};

class Belege : public ::testing::Test {
protected:
    void SetUp() override
    {
        a_.Connect()->SQLExecute(QStringLiteral("create table t (id integer primary key)"));
        b_.Connect()->SQLExecute(QStringLiteral("create table t (id integer primary key)"));
        // Receipts of earlier tests belong to databases that are gone.
        Festschreibung::KlaereOffene(*b_.Connect());
        ASSERT_EQ(Festschreibung::OffeneBelege(), 0);
    }

    // An insert on a through the relay whose COMMIT is lost on a path
    // broken half-open, while no new connection reaches the server: the
    // receipt cannot be settled, and the session stays idle in its
    // transaction, holding the row.
    std::unique_ptr<fw::PostgreSQLConnection> LassSitzungZurueck(testsupport::PgProxy& relais)
    {
        auto db = Verbinde(relais.Ueber(a_.Params()));
        relais.HalbOffenVor("COMMIT");
        relais.Sperre(true);
        const Festschreibung::Ausgang ausgang = Festschreibung::Arbeitseinheit(
            *db, [&] { db->SQLExecute(QStringLiteral("insert into t (id) values (1)")); });
        EXPECT_EQ(ausgang.stand, Festschreibung::Stand::Unbekannt);
        EXPECT_EQ(Festschreibung::OffeneBelege(), 1);
        EXPECT_EQ(Verlassene(), 1);
        return db;
    }

    // Sessions on a idle in a transaction.
    qint64 Verlassene() { return testsupport::VerlasseneSitzungen(*aDirekt_); }

    testsupport::PgTestDatabase a_;
    testsupport::PgTestDatabase b_;
    std::unique_ptr<fw::PostgreSQLConnection> aDirekt_ = a_.Connect();
};

// The receipt stays while its server cannot be reached, is never asked
// about on another database (the transaction's number and the process are
// the server's, and would end the session from there), and goes unasked
// once its database is no longer the program's open one.
TEST_F(Belege, AReceiptIsSettledOnItsOwnDatabaseOnlyAndGoesWhenThatIsNoLongerOpen)
{
    testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
    auto a = LassSitzungZurueck(relais);

    Festschreibung::KlaereOffene(*a);
    EXPECT_EQ(Festschreibung::OffeneBelege(), 1) << "the server still cannot be reached";

    const OffeneDatenbank offen(std::move(a));
    auto b = b_.Connect();
    const Festschreibung::Ausgang aufB =
        Festschreibung::Arbeitseinheit(*b, [&] { b->SQLExecute(QStringLiteral("insert into t (id) values (1)")); });
    EXPECT_FALSE(aufB.fehler);
    EXPECT_EQ(Verlassene(), 1) << "nothing ended from another database";
    EXPECT_EQ(Festschreibung::OffeneBelege(), 1) << "its database is still open";

    const OffeneDatenbank nunB(b_.Connect());
    Festschreibung::KlaereOffene(*b);
    EXPECT_EQ(Festschreibung::OffeneBelege(), 0);
    EXPECT_EQ(Verlassene(), 1);
}

// A broken connection that a read makes anew settles the receipt of its
// database there and then, not only at the next save: the rows the session
// left behind holds may be another installation's next save. The read gets
// its own rows alone.
TEST_F(Belege, AConnectionMadeAnewSettlesTheReceiptOfItsDatabase)
{
    testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
    auto a = LassSitzungZurueck(relais);
    relais.Sperre(false);

    QList<qint64> zeilen;
    a->SQLSelectEach(
        QStringLiteral("select 7 as Wert"), {}, [&](const fw::RowSet& zeile) { zeilen << zeile.Integer("Wert"); },
        fw::RunAgain::Yes);
    EXPECT_EQ(zeilen, QList<qint64>{7});
    EXPECT_EQ(Festschreibung::OffeneBelege(), 0);
    EXPECT_EQ(Verlassene(), 0);
}

} // namespace
