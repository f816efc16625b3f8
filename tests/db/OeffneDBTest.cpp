// Opening the database at start beyond the local file checks: the server
// database, a server that cannot be reached, the choose-database window and
// the store edition's own file.

#include "support/OeffnenFixture.h"

#include "db/DBAktualisieren.h"
#include "db/DBSchema.h"
#include "db/DBWahl.h"
#include "db/HilfsroutinenWartung.h"
#include "db/PrefDatei.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/files/InstanceLock.h"
#include "support/Aufpasser.h"
#include "support/Databases.h"
#include "support/Installationen.h"
#include "support/Schatten.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <optional>
#include <thread>

using namespace oeffnentest;

namespace {

class OeffneDB : public OeffnenTest {
protected:
    void SchreibePrefServer(qint64 typ, const fw::ServerParams& p)
    {
        SchreibePref(typ, QString(), p.database, p.host, p.port, p.user, p.password);
    }

    // The window as the database selection will install it: records what
    // the opening left behind when it was shown, then does what it is told.
    struct Fenster {
        int gezeigt = 0;
        bool datenbankGesetzt = false;
        bool datenbankVerbunden = false;
        int meldungenVorher = 0;
    };
    Fenster fenster_;
    void InstalliereFenster(std::function<bool()> handeln)
    {
        DBWahl::WaehleDB = [this, handeln] {
            ++fenster_.gezeigt;
            fenster_.datenbankGesetzt = GlobaleDaten::Datenbank != nullptr;
            fenster_.datenbankVerbunden = GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected();
            fenster_.meldungenVorher = int(seam_.messages.size());
            return handeln();
        };
    }
};

TEST_F(OeffneDB, AServerDatabaseOfTypeFourIsOpenedCheckedAndUpgraded)
{
    testsupport::PgTestDatabase pg;
    {
        auto c = pg.Connect();
        Schema9Anlegen(*c);
    }
    GlobaleDaten::DatenbankTyp = 3;
    SchreibePrefServer(4, pg.Params());
    const QByteArray pref = Bytes(PrefPfad());

    ASSERT_FALSE(Oeffne());

    ASSERT_TRUE(GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected());
    EXPECT_EQ(GlobaleDaten::Datenbank->GetEngine(), fw::Connection::Engine::PostgreSQL);
    EXPECT_EQ(DBAktualisieren::GetDBSchema(*GlobaleDaten::Datenbank), 10);
    EXPECT_EQ(Anzahl(*GlobaleDaten::Datenbank, QStringLiteral("Projekte")), 2);
    EXPECT_TRUE(seam_.messages.isEmpty());
    EXPECT_EQ(Bytes(PrefPfad()), pref) << "the server opening writes no preference file";
}

TEST_F(OeffneDB, ANewerServerDatabaseIsRefused)
{
    testsupport::PgTestDatabase pg;
    {
        auto c = pg.Connect();
        ASSERT_TRUE(DBSchema::DBAnlegen(*c, DBSchema::TypServer));
        SetzeSchemaZeilen(*c, {QStringLiteral("11")});
    }
    GlobaleZuruecksetzen();
    SchreibePrefServer(5, pg.Params());

    EXPECT_TRUE(Oeffne());

    EXPECT_TRUE(GlobaleDaten::ForceQuit);
    EXPECT_EQ(seam_.messages, QStringList{StringUtils::ErsetzeText(DBAktualisieren::ResFehlerNeuer())});
    auto c = pg.Connect();
    EXPECT_EQ(Wert(*c, QStringLiteral("Schema")), QStringLiteral("11"));
}

// Counts the tables the server database gets made from now on, committed
// ones only: a rebuild of the schema-9 tables makes seven.
void ZaehleNeueTabellen(fw::Connection& conn)
{
    conn.SQLExecute(QStringLiteral("create table NeueTabellen (Befehl varchar)"));
    conn.SQLExecute(QStringLiteral("create function MerkeNeueTabelle() returns event_trigger language plpgsql as "
                                   "$$ begin insert into NeueTabellen values (tg_tag); end $$"));
    conn.SQLExecute(QStringLiteral("create event trigger NeueTabellenZaehlen on ddl_command_end when tag in "
                                   "('CREATE TABLE') execute function MerkeNeueTabelle()"));
}

// Waits until that many sessions on the database wait for a lock, at most a
// minute; the number that wait then.
qint64 WartendeSitzungen(fw::Connection& beobachter, qint64 anzahl)
{
    const auto frist = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const qint64 wartend =
            beobachter
                .SQLSelect(QStringLiteral("select count(*) from pg_locks l join pg_stat_activity a on a.pid = l.pid "
                                          "where not l.granted and a.datname = current_database()"))
                .Value(0)
                .toLongLong();
        if (wartend >= anzahl || std::chrono::steady_clock::now() > frist)
            return wartend;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The database's owner has put functions of the catalog's names before it in
// the search path of the sessions made from now on: a pg_advisory_xact_lock
// that takes no lock and a set_config that sets nothing. The upgrade's lock
// and the time it waits for it are the catalog's all the same.
void SchattenVorDerSperre(fw::Connection& admin, const QString& datenbank)
{
    testsupport::Schatten(admin, datenbank,
                          {QStringLiteral("create function schatten.pg_advisory_xact_lock(bigint) returns void "
                                          "language plpgsql as 'begin end'"),
                           QStringLiteral("create function schatten.set_config(text, text, boolean) returns text "
                                          "language sql as 'select $2'")});
}

// Two installations open the same old server database at the same moment:
// the one upgrades it, the other waits for that and then finds the new
// schema. Both start, and the tables are rebuilt once. A table the test
// holds keeps the first rebuild from ending before both are inside the
// opening. The owner's lock of the same name takes no part.
TEST_F(OeffneDB, TwoInstallationsOpeningAnOldServerDatabaseAtOnceBothStartAndItIsRebuiltOnce)
{
    testsupport::PgTestDatabase pg;
    auto beobachter = pg.Connect();
    Schema9Anlegen(*beobachter);
    const int eintraege = Anzahl(*beobachter, QStringLiteral("Projekte"));
    ZaehleNeueTabellen(*beobachter);
    SchattenVorDerSperre(*beobachter, pg.Params().database);
    SchreibePrefServer(5, pg.Params());
    std::vector<std::unique_ptr<testsupport::Installation>> beide;
    for (int i = 0; i < 2; ++i)
        beide.push_back(std::make_unique<testsupport::Installation>([](std::string&) {}, OeffneUndMelde()));
    ASSERT_TRUE(testsupport::AlleBereit(beide));
    auto halter = pg.Connect();
    halter->Begin();
    halter->SQLExecute(QStringLiteral("lock table Kategorien in access share mode"));

    for (auto& installation : beide)
        installation->Los();
    EXPECT_EQ(WartendeSitzungen(*beobachter, 2), 2) << "both are inside the opening";
    halter->Commit();

    for (auto& installation : beide) {
        std::string zeilen;
        EXPECT_TRUE(installation->Ende(zeilen)) << zeilen;
        EXPECT_EQ(zeilen, "opened\n");
    }
    EXPECT_EQ(DBAktualisieren::GetDBSchema(*beobachter), 10);
    EXPECT_EQ(Anzahl(*beobachter, QStringLiteral("Projekte")), eintraege);
    EXPECT_EQ(Anzahl(*beobachter, QStringLiteral("NeueTabellen")), 7) << "the tables rebuilt once";
}

// An installation that upgrades the database for longer than another one
// waits for it (held up by a table the test holds): the waiting one says so,
// with the time it waited, and ends without touching the database. The
// owner's functions of the same names take no part in the lock or its wait.
TEST_F(OeffneDB, AWaitForAnotherInstallationsUpgradeThatRunsOutSaysHowLongItWaited)
{
    testsupport::PgTestDatabase pg;
    auto beobachter = pg.Connect();
    Schema9Anlegen(*beobachter);
    SchattenVorDerSperre(*beobachter, pg.Params().database);
    SchreibePrefServer(5, pg.Params());
    // Only the wait for an upgrade ends within the test: the lock time-out,
    // which a wait that missed its own bound would meet, is far beyond the
    // watch below.
    testsupport::ServerZeiten zeiten({.lockTimeoutMilliseconds = 600000, .upgradeWaitMilliseconds = 1000});
    testsupport::Installation andere([](std::string&) {}, OeffneUndMelde());
    ASSERT_TRUE(andere.Bereit());
    auto halter = pg.Connect();
    halter->Begin();
    halter->SQLExecute(QStringLiteral("lock table Kategorien in access share mode"));
    andere.Los();
    EXPECT_EQ(WartendeSitzungen(*beobachter, 1), 1) << "the other installation is inside its upgrade";

    QElapsedTimer uhr;
    uhr.start();
    // A wait that does not end by its own bound ends when the watch lets the
    // other installation's upgrade finish (after half a minute, where the
    // bound is a second, and before the server's bound on the holder's idle
    // transaction): the opening then finds the new schema and says nothing.
    testsupport::Aufpasser aufpasser(std::chrono::seconds(30), [&] { halter->Commit(); });
    EXPECT_TRUE(Oeffne());
    const qint64 dauer = uhr.elapsed();
    const bool eingegriffen = aufpasser.Ende();
    if (!eingegriffen)
        halter->Commit();
    EXPECT_FALSE(eingegriffen) << "the wait went on past its bound until the upgrade was over";

    EXPECT_TRUE(GlobaleDaten::ForceQuit);
    EXPECT_EQ(seam_.messages.join(u'\n').toStdString(),
              StringUtils::ErsetzeText(DBAktualisieren::ResAktualisierungDauert(), QStringLiteral("1")).toStdString());
    EXPECT_GE(dauer, 900);
    std::string zeilen;
    EXPECT_TRUE(andere.Ende(zeilen)) << zeilen;
    EXPECT_EQ(zeilen, "opened\n");
    EXPECT_EQ(DBAktualisieren::GetDBSchema(*beobachter), 10);
}

// An administrator's lock time-out on the role, stricter than the program's
// wait for another installation's upgrade, bounds that wait too: the opening
// of an old database whose upgrade lock another session holds is refused
// after the administrator's second, and says so.
TEST_F(OeffneDB, AnAdministratorsStricterLockTimeoutBoundsTheWaitForAnotherUpgrade)
{
    testsupport::PgTestDatabase pg;
    auto beobachter = pg.Connect();
    Schema9Anlegen(*beobachter);
    pg.ConnectAdmin()->SQLExecute(QStringLiteral("alter role %1 in database %2 set lock_timeout = '1s'")
                                      .arg(pg.Params().user, pg.Params().database));
    SchreibePrefServer(5, pg.Params());
    // The program's own wait, which a wait that missed the administrator's
    // bound would run to, is far beyond the watch below.
    testsupport::ServerZeiten zeiten({.upgradeWaitMilliseconds = 600000});
    // The lock another installation's upgrade holds ("ZolvoUP").
    const qint64 sperre = 0x5A6F6C766F5550LL;
    beobachter->SQLSelect(QStringLiteral("select pg_advisory_lock(?)"), {sperre});

    QElapsedTimer uhr;
    uhr.start();
    // A wait that does not end by the administrator's bound ends when the
    // watch lets go of the lock (after half a minute, where the bound is a
    // second): the opening then upgrades the database and says nothing.
    testsupport::Aufpasser aufpasser(std::chrono::seconds(30), [&] {
        beobachter->SQLSelect(QStringLiteral("select pg_advisory_unlock(?)"), {sperre});
    });
    EXPECT_TRUE(Oeffne());
    const qint64 dauer = uhr.elapsed();
    EXPECT_FALSE(aufpasser.Ende()) << "the wait went on past the administrator's bound until the lock was free";

    EXPECT_TRUE(GlobaleDaten::ForceQuit);
    EXPECT_EQ(seam_.messages.join(u'\n').toStdString(),
              StringUtils::ErsetzeText(DBAktualisieren::ResAktualisierungDauert(), QStringLiteral("1")).toStdString());
    EXPECT_GE(dauer, 900);
    EXPECT_EQ(DBAktualisieren::GetDBSchema(*beobachter), 9);
}

TEST_F(OeffneDB, AnUnreachableServerIsNamedWithThePasswordMaskedThenTheWindowDecides)
{
    fw::ServerParams p;
    p.database = QStringLiteral("projekte");
    p.host = QStringLiteral("127.0.0.2");
    p.port = 5432;
    p.user = QStringLiteral("anna");
    p.password = QStringLiteral("geheim-123");
    SchreibePrefServer(5, p);
    InstalliereFenster([] { return false; }); // closed without choosing

    EXPECT_TRUE(Oeffne());

    ASSERT_EQ(seam_.messages.size(), 2);
    const QString meldung = seam_.messages.first();
    EXPECT_EQ(meldung, StringUtils::ErsetzeText(Resourcen::ResFehlerDBServer(), QStringLiteral("projekte"),
                                                QStringLiteral("127.0.0.2"), QStringLiteral("5432"),
                                                QStringLiteral("anna"), QStringLiteral("********")));
    EXPECT_FALSE(meldung.contains(QStringLiteral("geheim"))) << meldung.toStdString();
    EXPECT_EQ(fenster_.gezeigt, 1);
    EXPECT_EQ(fenster_.meldungenVorher, 1);
    // No database after the window: the program does not run without one.
    EXPECT_EQ(seam_.messages.last(), StringUtils::ErsetzeText(DBWahl::ResKeineDatenbank()));
    EXPECT_TRUE(GlobaleDaten::ForceQuit);
}

// Only a file that SQLite reads as no database is named to the user first.
TEST_F(OeffneDB, WithoutAUsableFileTheWindowIsShown)
{
    struct Fall {
        const char* name;
        std::function<void()> vorbereiten;
        bool gesetzt; // the unconnected connection is the program's database
        QStringList meldungen;
    };
    const QString keineDatenbank = Pfad("Notiz.rsd");
    const std::vector<Fall> faelle = {
        {"no preference file", [] {}, false, {}},
        {"stored file removed", [&] { SchreibePref(3, Pfad("Weg.rsd")); }, false, {}},
        {"stored file is no database",
         [&] {
             QFile f(keineDatenbank);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray("This is not a database, just a note that is long enough.\n").repeated(40));
             f.close();
             SchreibePref(3, keineDatenbank);
         },
         true,
         {StringUtils::ErsetzeText(Hilfsroutinen::ResDBBeschaedigt())
              .replace(QStringLiteral("^1"), QDir::toNativeSeparators(keineDatenbank))}},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        GlobaleZuruecksetzen();
        GlobaleDaten::PrefOrdner = dir_.path();
        QFile::remove(PrefPfad());
        seam_.messages.clear();
        fenster_ = Fenster();
        fall.vorbereiten();

        // The user quits in the window.
        InstalliereFenster([] {
            GlobaleDaten::ForceQuit = true;
            return true;
        });
        EXPECT_TRUE(Oeffne());
        EXPECT_EQ(fenster_.gezeigt, 1);
        EXPECT_EQ(fenster_.datenbankGesetzt, fall.gesetzt);
        EXPECT_FALSE(fenster_.datenbankVerbunden);
        EXPECT_EQ(seam_.messages, fall.meldungen);
        EXPECT_EQ(fenster_.meldungenVorher, fall.meldungen.size());
        EXPECT_TRUE(GlobaleDaten::ForceQuit);

        // The user opens a database in the window: the start-up goes on.
        GlobaleZuruecksetzen();
        GlobaleDaten::PrefOrdner = dir_.path();
        const QString gewaehlt = NeueDatenbank(Pfad("Gewaehlt.rsd"));
        InstalliereFenster([gewaehlt] {
            auto c = std::make_unique<fw::SQLiteConnection>(gewaehlt);
            c->Connect();
            GlobaleDaten::Datenbank = std::move(c);
            GlobaleDaten::DatenbankTyp = 3;
            GlobaleDaten::DatenbankPfad = gewaehlt;
            return false;
        });
        EXPECT_FALSE(Oeffne());
        ASSERT_TRUE(GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected());
        EXPECT_EQ(GlobaleDaten::DatenbankPfad, gewaehlt);
        EXPECT_FALSE(GlobaleDaten::ForceQuit);
        QFile::remove(gewaehlt);
    }
    EXPECT_TRUE(Bytes(keineDatenbank).startsWith("This is not a database"));
}

TEST_F(OeffneDB, TheStoreEditionCreatesItsFileInTheDocumentsFolderAndRemembersIt)
{
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir_.path()));
    GlobaleDaten::StoreVersion = true;
    GlobaleDaten::PrefOrdner = dir_.path();
    GlobaleDaten::DatenbankTyp = 5;
    GlobaleDaten::DatenbankHost = QStringLiteral("old.example");
    const QString datei = dir_.filePath(QStringLiteral("Documents/") + Resourcen::ResDBName());

    const bool beendet = Oeffne();
    qputenv("HOME", home);

    ASSERT_FALSE(beendet) << seam_.messages.join(u'/').toStdString();
    EXPECT_TRUE(seam_.messages.isEmpty());
    ASSERT_TRUE(GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected());
    EXPECT_EQ(DBAktualisieren::GetDBSchema(*GlobaleDaten::Datenbank), 10);
    EXPECT_GT(Anzahl(*GlobaleDaten::Datenbank, QStringLiteral("Kategorien")), 0);
    const PrefDatei::Gelesen pref = PrefDatei::Dekodiere(Bytes(PrefPfad()));
    EXPECT_EQ(pref.typ, 3);
    EXPECT_EQ(pref.pfad, QDir::toNativeSeparators(datei));
    EXPECT_EQ(pref.host, QString());
}

// The store edition's file, made meanwhile by another instance that has it
// open (a process of its own): the opening says so and ends before it
// touches the file.
TEST_F(OeffneDB, TheStoreEditionsFileAnotherInstanceHasOpenIsRefusedUntouched)
{
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir_.path()));
    GlobaleDaten::StoreVersion = true;
    GlobaleDaten::PrefOrdner = dir_.path();
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("Documents")));
    const QString datei = NeueDatenbank(dir_.filePath(QStringLiteral("Documents/") + Resourcen::ResDBName()));
    testsupport::Installation andere(testsupport::HaeltDatei(datei), [](std::string&) {});
    ASSERT_TRUE(andere.Bereit());
    const QByteArray vorher = Bytes(datei);

    const bool beendet = Oeffne();
    qputenv("HOME", home);

    EXPECT_TRUE(beendet);
    EXPECT_TRUE(GlobaleDaten::ForceQuit);
    EXPECT_EQ(seam_.messages, QStringList{StringUtils::ErsetzeText(Debug::ResDBLocked())});
    EXPECT_FALSE(GlobaleDaten::Datenbank);
    EXPECT_EQ(Bytes(datei), vorher);
}

// Another start makes the store edition's file, and holds it, right after
// this start asked the lock while there was no file: the lock lies on no
// file then, and this start neither opens nor replaces the file that came.
TEST_F(OeffneDB, TheStoreEditionsFileMadeByAnotherStartRightAfterTheLockWasAskedIsRefusedUntouched)
{
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir_.path()));
    GlobaleDaten::StoreVersion = true;
    GlobaleDaten::PrefOrdner = dir_.path();
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("Documents")));
    const QString fertig = NeueDatenbank(dir_.filePath(QStringLiteral("fertig.rsd")));
    const QString datei = dir_.filePath(QStringLiteral("Documents/") + Resourcen::ResDBName());
    std::optional<testsupport::Installation> andere;
    fw::InstanceLockForTests::placeLockTaken = [&](const QString& pfad) {
        if (QFileInfo(pfad).fileName() != Resourcen::ResDBName() || andere)
            return;
        QFile::copy(fertig, datei);
        andere.emplace(testsupport::HaeltDatei(datei), [](std::string&) {});
        EXPECT_TRUE(andere->Bereit());
    };

    const bool beendet = Oeffne();
    fw::InstanceLockForTests::placeLockTaken = nullptr;
    qputenv("HOME", home);

    ASSERT_TRUE(andere) << "the lock was taken on the file";
    EXPECT_TRUE(beendet);
    EXPECT_TRUE(GlobaleDaten::ForceQuit);
    EXPECT_EQ(seam_.messages, QStringList{StringUtils::ErsetzeText(Debug::ResDBLocked())});
    EXPECT_FALSE(GlobaleDaten::Datenbank);
    EXPECT_EQ(Bytes(datei), Bytes(fertig));
}

// The store edition's first start where its file cannot be made (a file
// stands where the documents folder would be): the creation says why, once,
// and the program ends without a second message.
TEST_F(OeffneDB, TheStoreEditionThatCannotMakeItsFileSaysWhyOnce)
{
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir_.path()));
    GlobaleDaten::StoreVersion = true;
    GlobaleDaten::PrefOrdner = dir_.path();
    QFile imWeg(dir_.filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(imWeg.open(QIODevice::WriteOnly));
    imWeg.close();

    const bool beendet = Oeffne();
    qputenv("HOME", home);

    EXPECT_TRUE(beendet);
    EXPECT_TRUE(GlobaleDaten::ForceQuit);
    ASSERT_EQ(seam_.messages.size(), 1) << seam_.messages.join(u'/').toStdString();
    EXPECT_TRUE(seam_.messages.first().startsWith(QStringLiteral("Write protected")))
        << seam_.messages.first().toStdString();
}

} // namespace
