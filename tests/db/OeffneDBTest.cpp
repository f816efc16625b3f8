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
#include "support/Databases.h"
#include "support/Installationen.h"

#include <QDir>
#include <QFile>

#include <optional>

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
