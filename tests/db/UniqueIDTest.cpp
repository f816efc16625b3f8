/*
 * Tests the record-ID counter in Hilfsroutinen: how LadeUniqueID picks its start from the stored
 * LastUniqueID row, a seed from the fixed clock and the largest key of each ID table; how single
 * IDs, blocks and reserves are handed out; and how deletions are logged with fresh IDs. The
 * UniqueIDTest fixture puts the six ID tables next to the settings table and fixes the clock, so
 * every expected ID is Seed plus a small count. UniqueIDServerTest swaps two installations'
 * connections, settings and counters into the GlobaleDaten globals in turn. This is how it checks
 * that IDs taken on a shared PostgreSQL database never repeat, even when the database's owner has
 * put look-alike functions and operators earlier in the search path.
 */
#include "SettingsTestDatabase.h"

#include "db/DBInterface.h"
#include "db/UniqueID.h"
#include "foundation/WertText.h"
#include "platform/application/Clock.h"
#include "platform/database/Transaction.h"
#include "support/Aufpasser.h"
#include "support/Schatten.h"

#include <chrono>
#include <thread>

using namespace settingstest;
using testsupport::Engine;

namespace {

// 2026-03-01 12:00:00 UTC is 1772366400 seconds after 1970.
const QDateTime Jetzt = QDateTime::fromSecsSinceEpoch(1772366400);
// 1772366400 + 2082848400 = 3855214800. A fresh counter therefore starts there and hands out the
// ten-digit 3855214801 first.
const double Seed = 1772366400.0 + 2082848400.0;

// These are the six tables whose largest ID, taken as text, LadeUniqueID weighs against the seed
// and the stored counter. ID is VarChar, so the maximum is a text maximum.
void ErstelleIDTabellen(fw::Connection& db)
{
    for (const char* sql : {
             "Create Table Kategorien (ID VarChar, Nummer VarChar, MotherNummer VarChar, Ebene SmallInt, "
             "Eingearbeitet Date, Geaendert Date, Wert VarChar)",
             "Create Table Dokumente (ID VarChar, Art Integer, MotherID VarChar, Titel VarChar)",
             "Create Table Eingearbeitet (ID VarChar, Datei VarChar, Datum Date)",
             "Create Table Ersteller (ID VarChar, Eingearbeitet Date, Geaendert Date, Name VarChar)",
             "Create Table Geloescht (ID VarChar, LoeschDatum Date, LoeschID VarChar, LoeschTabelle VarChar)",
             "Create Table Projekte (ID VarChar, Art SmallInt, Titel VarChar)",
         })
        db.SQLExecute(QString::fromLatin1(sql));
}

// Adds the ID tables and a fixed now to the settings table. Seed only holds because SetzeJetzt
// runs before any test loads the counter.
class UniqueIDTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ErstelleIDTabellen(Db());
        Programm().SetzeJetzt(Jetzt);
    }
    // Inserts a row with nothing but its ID. The table name is pasted into the SQL and comes only
    // from the literals in these tests.
    void Schluessel(const QString& tabelle, const QString& id)
    {
        Db().SQLExecute(QStringLiteral("insert into ") + tabelle + QStringLiteral(" (ID) values (?)"), {id});
    }
};

TEST_P(UniqueIDTest, FirstIDIsTheClockSeedPlusOne)
{
    Hilfsroutinen::LadeUniqueID();
    const QString id = Hilfsroutinen::GetUniqueID();
    EXPECT_EQ(id, QString::number(qint64(Seed) + 1));
    EXPECT_EQ(id.size(), 10);
}

// 9000000000 is above the seed 3855214800, so the stored value wins. It replaces the larger
// 9500000000 already in memory instead of being compared with it.
TEST_P(UniqueIDTest, StoredCounterAboveTheSeedWinsAndIsReplacedAsLoaded)
{
    Setze(QStringLiteral("LastUniqueID"), QStringLiteral("9000000000"));
    GlobaleDaten::LastUniqueID = 9500000000.0; // the stored value replaces a larger one in memory
    Hilfsroutinen::LadeUniqueID();
    EXPECT_EQ(Hilfsroutinen::GetUniqueID(), QStringLiteral("9000000001"));
}

// Each case starts from empty tables. Only the largest text of each table counts, so a non-number
// as the maximum hides any number below it.
TEST_P(UniqueIDTest, TableMaximaInTextOrder)
{
    struct Case {
        const char* name;
        const char* tabelle;
        QStringList ids;
        double erwartet;
    };
    // As text, "9999999999" sorts above "10000000000" because '9' > '1'. In the same way "x1" is
    // the maximum of its table, and because it is not a number the counter falls back to Seed even
    // though 7777777777 is present. Every numeric expectation here is above Seed 3855214800, so
    // the table's value wins.
    const Case cases[] = {
        {"text order: 9999999999 above 10000000000", "Projekte", {"9999999999", "10000000000"}, 9999999999.0},
        {"deletion log", "Geloescht", {"8888888888"}, 8888888888.0},
        {"not a number is ignored", "Projekte", {"7777777777", "x1"}, Seed},
        {"categories", "Kategorien", {"6666666666"}, 6666666666.0},
        {"creators", "Ersteller", {"5555555555"}, 5555555555.0},
        {"documents", "Dokumente", {"4444444444"}, 4444444444.0},
        {"incorporation log", "Eingearbeitet", {"4333333333"}, 4333333333.0},
        {"empty tables", "Projekte", {}, Seed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* t : {"Projekte", "Geloescht", "Kategorien", "Ersteller", "Dokumente", "Eingearbeitet"})
            Db().SQLExecute(QStringLiteral("Delete from ") + QString::fromLatin1(t));
        for (const QString& id : c.ids)
            Schluessel(QString::fromLatin1(c.tabelle), id);
        // LadeUniqueID sets GlobaleDaten::LastUniqueID directly, so the loaded value is checked
        // without taking an ID.
        Hilfsroutinen::LadeUniqueID();
        EXPECT_EQ(GlobaleDaten::LastUniqueID, c.erwartet);
    }
}

// On SQLite, taking IDs only moves the counter in memory. It is written, here as Seed+2 after two
// IDs, only when SpeichereUniqueID is called.
TEST_P(UniqueIDTest, LocalFileStoresTheCounterOnlyWhenAsked)
{
    if (Server())
        GTEST_SKIP() << "a local file only";
    Hilfsroutinen::LadeUniqueID();
    Hilfsroutinen::GetUniqueID();
    Hilfsroutinen::GetUniqueID();
    EXPECT_EQ(Gespeichert(QStringLiteral("LastUniqueID")), std::nullopt);
    Hilfsroutinen::SpeichereUniqueID();
    EXPECT_EQ(Gespeichert(QStringLiteral("LastUniqueID")), QString::number(qint64(Seed) + 2));
}

// Each log entry takes the next ID, Seed+1 and then Seed+2, so ordering by ID gives them in the
// order they were written. The date is today unless one is passed in.
TEST_P(UniqueIDTest, DeletionIsLoggedWithANewID)
{
    Hilfsroutinen::LadeUniqueID();
    const QDateTime wann(QDate(2025, 6, 7), QTime(0, 0));
    fw::Transaction aufrufer(Db());
    Hilfsroutinen::SetzeGeloescht(QStringLiteral("Projekte"), QStringLiteral("3912345678"));
    Hilfsroutinen::SetzeGeloescht(QStringLiteral("Ersteller"), QStringLiteral("42"), wann);
    EXPECT_TRUE(Db().InTransaction()) << "the deletion log joins the caller's transaction";
    aufrufer.Commit();

    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select * from Geloescht order by ID"));
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Text(QStringLiteral("ID")), QString::number(qint64(Seed) + 1));
    EXPECT_EQ(rs.Text(QStringLiteral("LoeschID")), QStringLiteral("3912345678"));
    EXPECT_EQ(rs.Text(QStringLiteral("LoeschTabelle")), QStringLiteral("Projekte"));
    EXPECT_EQ(rs.DateTime(QStringLiteral("LoeschDatum")).date(), Jetzt.date());
    rs.MoveNext();
    EXPECT_EQ(rs.Text(QStringLiteral("ID")), QString::number(qint64(Seed) + 2));
    EXPECT_EQ(rs.Text(QStringLiteral("LoeschID")), QStringLiteral("42"));
    EXPECT_EQ(rs.Text(QStringLiteral("LoeschTabelle")), QStringLiteral("Ersteller"));
    EXPECT_EQ(rs.DateTime(QStringLiteral("LoeschDatum")).date(), wann.date());
}

// A block of 0 returns an empty list and uses up no ID, so the block of 3 still starts at Seed+1,
// and the next single ID follows it at Seed+4.
TEST_P(UniqueIDTest, ABlockIsTheNextIDsInARow)
{
    Hilfsroutinen::LadeUniqueID();
    fw::Transaction aufrufer(Db());
    EXPECT_EQ(Hilfsroutinen::GetUniqueIDs(0), QStringList());
    const QStringList erwartet = {QString::number(qint64(Seed) + 1), QString::number(qint64(Seed) + 2),
                                  QString::number(qint64(Seed) + 3)};
    EXPECT_EQ(Hilfsroutinen::GetUniqueIDs(3), erwartet);
    EXPECT_TRUE(Db().InTransaction()) << "taking the block committed the caller's transaction";
    EXPECT_EQ(Hilfsroutinen::GetUniqueID(), QString::number(qint64(Seed) + 4));
    aufrufer.Commit();
}

// AusZahl rounds half away from zero (41.5 to 42, -3.5 to -4) and writes -0.4 as "0" with no sign.
// Next to 9007199254740993 the nearest double is 9007199254740992, so that is what gets written.
// 2^62 is stored exactly. 1e19 is larger than any qint64 but still comes out as its full digits.
TEST(UniqueIDText, TheCounterIsWrittenAsItsWholeNumber)
{
    // Integers take a shorter way than the general formatting; both must
    // write the same digits.
    const struct {
        double wert;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.4, "0"},
        {1, "1"},
        {41.5, "42"},
        {-3.5, "-4"},
        {4000000001, "4000000001"},
        {9007199254740993.0, "9007199254740992"}, // above 2^53: the double's own value
        {0x1p62, "4611686018427387904"},
        {1e19, "10000000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WertText::AusZahl(c.wert), QString::fromLatin1(c.text));
    }
}

// IDs taken ahead are handed out before any other, the innermost reserve's
// first; what goes beyond them counts on, and what a reserve leaves over is
// never handed out. Inside a transaction an ID from a reserve takes no lock
// on the server.
TEST_P(UniqueIDTest, IDsTakenAheadComeFirstAndTheirRestIsAGap)
{
    Hilfsroutinen::LadeUniqueID();
    // Turns a count into the expected ID text, Seed+n.
    const auto nr = [](int n) { return QString::number(qint64(Seed) + n); };
    // Counts the advisory locks this session holds. pg_locks exists only on PostgreSQL, so the
    // calls are guarded by Server().
    const auto sperren = [this] {
        return Db()
            .SQLSelect(QStringLiteral("select count(*) as n from pg_locks where locktype = 'advisory' and pid = "
                                      "pg_backend_pid()"))
            .Integer(QStringLiteral("n"));
    };
    {
        Hilfsroutinen::IDVorrat aussen(3);
        fw::Transaction aufrufer(Db());
        Hilfsroutinen::IDVorrat innen(1);
        // The expectations fix what the nested reserves give. Three IDs come out as Seed+1 to
        // Seed+3 while no advisory lock is held, and the next single ID is Seed+4, which holds one
        // lock until the transaction ends.
        EXPECT_EQ(Hilfsroutinen::GetUniqueIDs(3), (QStringList{nr(1), nr(2), nr(3)}));
        if (Server()) {
            EXPECT_EQ(sperren(), 0) << "an ID from the reserve took the lock";
        }
        EXPECT_EQ(Hilfsroutinen::GetUniqueID(), nr(4));
        if (Server()) {
            EXPECT_EQ(sperren(), 1) << "an ID beyond the reserve takes the lock to the transaction's end";
        }
        aufrufer.Commit();
    }
    {
        // A reserve of two hands out Seed+5. When it goes out of scope its unused Seed+6 is
        // dropped, so the next ID is Seed+7.
        Hilfsroutinen::IDVorrat rest(2);
        EXPECT_EQ(Hilfsroutinen::GetUniqueID(), nr(5));
    }
    EXPECT_EQ(Hilfsroutinen::GetUniqueID(), nr(7));
}

INSTANTIATE_TEST_SUITE_P(Engines, UniqueIDTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         testsupport::EngineName);

// Two installations sharing one server database, each with its own
// connection, settings object and counter in memory. The database's owner has
// put a pg_advisory_xact_lock of its own, which takes no lock, before the
// catalog in the path of their sessions: the lock is the catalog's all the
// same.
class UniqueIDServerTest : public ::testing::Test {
protected:
    // The state Als swaps into the globals. db is moved out while the installation is active, so
    // it is empty during f.
    struct Installation {
        std::unique_ptr<fw::Connection> db;
        std::unique_ptr<Voreinstellungen> vorEin;
        double zaehler = 0;
    };

    void SetUp() override
    {
        programm_.SetzeJetzt(Jetzt);
        // The same database type value the test without a database sets at 795.
        GlobaleDaten::DatenbankTyp = 5;
        ErstelleVoreinstellung(*wache_);
        ErstelleIDTabellen(*wache_);
        // Connections for a_ and b_ are opened only after this, so their sessions get the owner's
        // search path with the no-op lock function placed before the catalog's.
        testsupport::Schatten(*wache_, server_.Params().database,
                              {QStringLiteral("create function schatten.pg_advisory_xact_lock(bigint) returns void "
                                              "language plpgsql as 'begin end'")});
        for (Installation* i : {&a_, &b_}) {
            i->db = server_.Connect();
            i->vorEin = std::make_unique<Voreinstellungen>(Voreinstellungen::OhnePrefDatei{});
        }
    }

    // Runs f as installation i: its connection, settings and counter.
    template <class F> auto Als(Installation& i, F f)
    {
        // Only one installation's connection can sit in the global at a time, so calls to Als must
        // not be nested.
        GlobaleDaten::Datenbank = std::move(i.db);
        GlobaleDaten::VorEin = i.vorEin.get();
        GlobaleDaten::LastUniqueID = i.zaehler;
        // The destructor runs after f returns or throws. It moves the connection back, saves the
        // counter f may have raised, and clears VorEin, so the next Als starts from that
        // installation's own state.
        struct Zurueck {
            Installation& i;
            ~Zurueck()
            {
                i.db = std::move(GlobaleDaten::Datenbank);
                i.zaehler = GlobaleDaten::LastUniqueID;
                GlobaleDaten::VorEin = nullptr;
            }
        } zurueck{i};
        return f();
    }

    // Whether a connection of this database waits for an advisory lock.
    bool WartetAufSperre(fw::Connection& beobachter)
    {
        // Counts advisory lock requests in this database that have not been granted. It looks
        // across every session, not only the observer's own.
        return beobachter
                   .SQLSelect(QStringLiteral("select count(*) as n from pg_locks where locktype = 'advisory' and not "
                                             "granted and database = (select oid from pg_database where datname = "
                                             "current_database())"))
                   .Integer(QStringLiteral("n")) > 0;
    }

    // Members are built in the order they are declared, so server_ exists before wache_'s
    // initializer connects to it.
    testsupport::ProgramScope programm_;
    testsupport::PgTestDatabase server_;
    // The test's own look, made before the owner's objects: its path is the
    // one the server ships.
    std::unique_ptr<fw::Connection> wache_ = server_.Connect();
    Installation a_, b_;
};

TEST_F(UniqueIDServerTest, InstallationsTakingIDsInTurnNeverShareOne)
{
    // Both start up at the same moment, so both load the same counter.
    Als(a_, [] { Hilfsroutinen::LadeUniqueID(); });
    Als(b_, [] { Hilfsroutinen::LadeUniqueID(); });

    // Rounds of A, B, B. Every call must see the other installation's raise, even though both
    // in-memory counters start at the same value, so the 15 IDs run Seed+1 to Seed+15 without a
    // gap or a repeat.
    QStringList ids;
    for (int runde = 0; runde < 5; ++runde) {
        ids << Als(a_, [] { return Hilfsroutinen::GetUniqueID(); });
        ids << Als(b_, [] { return Hilfsroutinen::GetUniqueID(); });
        ids << Als(b_, [] { return Hilfsroutinen::GetUniqueID(); });
    }
    QStringList erwartet;
    for (int n = 1; n <= 15; ++n)
        erwartet << QString::number(qint64(Seed) + n);
    EXPECT_EQ(ids, erwartet);
}

TEST_F(UniqueIDServerTest, StoringAtQuitNeverLowersTheCounterOthersHaveRaised)
{
    Als(a_, [] { Hilfsroutinen::LadeUniqueID(); });
    Als(b_, [] { Hilfsroutinen::LadeUniqueID(); });
    for (int n = 0; n < 3; ++n)
        Als(a_, [] { Hilfsroutinen::GetUniqueID(); });
    // B took no ID since it started; it quits and stores its counter.
    Als(b_, [] { Hilfsroutinen::SpeichereUniqueID(); });
    EXPECT_EQ(Als(a_, [] { return Hilfsroutinen::GetUniqueID(); }), QString::number(qint64(Seed) + 4));
    EXPECT_EQ(Als(b_, [] { return Hilfsroutinen::GetUniqueID(); }), QString::number(qint64(Seed) + 5));
}

TEST_F(UniqueIDServerTest, AnotherInstallationCountsOnAboveABlock)
{
    Als(a_, [] { Hilfsroutinen::LadeUniqueID(); });
    Als(b_, [] { Hilfsroutinen::LadeUniqueID(); });
    // A's block of four, committed in one transaction, ends at Seed+4. B then continues above the
    // whole block.
    Als(a_, [] {
        fw::Transaction import(*GlobaleDaten::Datenbank);
        EXPECT_EQ(Hilfsroutinen::GetUniqueIDs(4).last(), QString::number(qint64(Seed) + 4));
        import.Commit();
    });
    EXPECT_EQ(Als(b_, [] { return Hilfsroutinen::GetUniqueID(); }), QString::number(qint64(Seed) + 5));
    EXPECT_EQ(Als(a_, [] { return Hilfsroutinen::GetUniqueID(); }), QString::number(qint64(Seed) + 6));
}

TEST_F(UniqueIDServerTest, SecondInstallationWaitsForAnIDTakenInsideATransaction)
{
    Als(a_, [] { Hilfsroutinen::LadeUniqueID(); });
    Als(b_, [] { Hilfsroutinen::LadeUniqueID(); });
    // A opens a transaction by hand and leaves it uncommitted when Als returns, so the raise that
    // took the ID stays invisible to other sessions.
    const QString erste = Als(a_, [] {
        GlobaleDaten::Datenbank->Begin();
        const QString id = Hilfsroutinen::GetUniqueID();
        EXPECT_TRUE(GlobaleDaten::Datenbank->InTransaction()) << "taking an ID committed the caller's transaction";
        return id;
    });
    // A's counter is not committed yet. B asks for an ID meanwhile (on a
    // thread of its own, as another installation would); it has to wait for
    // A instead of counting on from what it can see.
    QString zweite;
    // Does by hand what Als does, because the thread has to find B's state in the globals until
    // join.
    GlobaleDaten::Datenbank = std::move(b_.db);
    GlobaleDaten::VorEin = b_.vorEin.get();
    GlobaleDaten::LastUniqueID = b_.zaehler;
    std::thread b([&] {
        try {
            zweite = Hilfsroutinen::GetUniqueID();
        } catch (const fw::DatabaseError& e) {
            zweite = e.Message();
        }
    });
    // A commits only once B is seen waiting for the lock.
    auto beobachter = server_.Connect();
    // WarteBis polls until the observer sees an ungranted advisory lock. Only then does A commit,
    // so B really had to wait.
    EXPECT_TRUE(testsupport::WarteBis([&] { return WartetAufSperre(*beobachter); }))
        << "the second installation never waited for the lock";
    a_.db->Commit();
    b.join();
    EXPECT_EQ(zweite.toStdString(), QString::number(erste.toLongLong() + 1).toStdString());
}

// The step's read and store name the catalog's functions and operators too:
// a count, a max and an = that the owner put earlier in the path, each
// answering something else, neither change what the step reads (the stored
// counter's row and the largest key of each table) nor make it store the
// counter in any other row.
TEST_F(UniqueIDServerTest, TheStepReadsAndStoresWhatTheCatalogsFunctionsAndOperatorsFind)
{
    // Each table's only key (101 to 106), two LastUniqueID rows numbered 1 and 2, and an unrelated
    // Port row. The step must read row 1 and store only there.
    for (const char* sql :
         {"insert into Eingearbeitet (ID) values ('101')", "insert into Geloescht (ID) values ('102')",
          "insert into Projekte (ID) values ('103')", "insert into Kategorien (ID) values ('104')",
          "insert into Dokumente (ID) values ('105')", "insert into Ersteller (ID) values ('106')",
          "insert into Voreinstellung values ('LastUniqueID', 1, '7000')",
          "insert into Voreinstellung values ('LastUniqueID', 2, '8000')",
          "insert into Voreinstellung values ('Port', 1, '4321')"})
        wache_->SQLExecute(QString::fromLatin1(sql));
    // A count that always answers 5 and a text max that always answers 'schatten', both placed
    // before the catalog's versions in the search path.
    QStringList objekte = {
        QStringLiteral("create function schatten.zaehle(int8) returns int8 language sql as 'select 5::int8'"),
        QStringLiteral("create aggregate schatten.count(*) (sfunc = schatten.zaehle, stype = int8, initcond = '5')"),
        QStringLiteral("create function schatten.groesser(text, text) returns text language sql as "
                       "'select ''schatten'''"),
        QStringLiteral("create aggregate schatten.max(text) (sfunc = schatten.groesser, stype = text)"),
    };
    objekte << testsupport::SchattenGleich(QStringLiteral("text"), QStringLiteral("text"), false)
            << testsupport::SchattenGleich(QStringLiteral("int4"), QStringLiteral("int4"), false);
    testsupport::Schatten(*wache_, server_.Params().database, objekte);

    const DBInterface::UniqueIDStand stand = Als(a_, [] {
        // Passed empty. The test later commits through kurz, so DBSperreUniqueID is expected to
        // have opened the transaction in it.
        std::optional<fw::Transaction> kurz;
        const DBInterface::UniqueIDStand gelesen = DBInterface::DBSperreUniqueID(kurz);
        DBInterface::DBSpeichereUniqueID(QStringLiteral("7001"), gelesen.zeilen);
        kurz->Commit();
        return gelesen;
    });
    EXPECT_EQ(stand.zeilen, 1);
    EXPECT_EQ(stand.wert, QStringLiteral("7000"));
    // The maxima in the order the inserts above fill their tables: Eingearbeitet, Geloescht,
    // Projekte, Kategorien, Dokumente, Ersteller.
    EXPECT_EQ(stand.maxima, (std::array<QString, 6>{"101", "102", "103", "104", "105", "106"}));
    QStringList gespeichert;
    for (fw::RowSet z = wache_->SQLSelect(QStringLiteral("select Feld, Nummer, Wert from Voreinstellung order by "
                                                         "Feld, Nummer"));
         !z.IsEOF(); z.MoveNext())
        gespeichert << z.Text(QStringLiteral("Feld")) + z.Text(QStringLiteral("Nummer")) +
                           z.Text(QStringLiteral("Wert"));
    // Each entry is Feld, Nummer and Wert joined together. Only row 1 changed to 7001, while row
    // 2's 8000 and the Port row stay as they were.
    EXPECT_EQ(gespeichert, (QStringList{"LastUniqueID17001", "LastUniqueID28000", "Port14321"}));
}

} // namespace

namespace {

// With no connection open, the counter still counts on from the clock's seed in memory. Logging a
// deletion needs the database, so it throws.
TEST(UniqueIDOhneDatenbank, ServerTypeWithoutAnOpenDatabaseCountsOnInMemory)
{
    testsupport::ProgramScope programm;
    programm.SetzeJetzt(Jetzt);
    GlobaleDaten::DatenbankTyp = 5;
    EXPECT_EQ(Hilfsroutinen::GetUniqueID(), QString::number(qint64(Seed) + 1));
    EXPECT_EQ(Hilfsroutinen::GetUniqueID(), QString::number(qint64(Seed) + 2));
    EXPECT_THROW(Hilfsroutinen::SetzeGeloescht(QStringLiteral("Projekte"), QStringLiteral("1")), fw::DatabaseError);
}

} // namespace
