// The quit, errors nothing caught, the busy database, the window registry and
// the documents the desktop hands over.

#include "AppFixture.h"

#include "db/DBInterface.h"
#include "db/DBSchema.h"
#include "db/HilfsroutinenWartung.h"
#include "db/PrefDatei.h"
#include "db/Voreinstellungen.h"
#include "editor/ProjektBearbeiten.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "main_list/Projekte.h"
#include "platform/application/Application.h"
#include "platform/application/Clock.h"
#include "platform/application/Quit.h"
#include "platform/database/Transaction.h"
#include "platform/files/SystemCause.h"
#include "platform/windows/MenuModel.h"
#include "platform/windows/Window.h"
#include "support/DateiGrenze.h"
#include "support/OeffnenFixture.h"
#include "support/PgProxy.h"
#include "support/PgServer.h"
#include "support/VollerTempOrdner.h"
#include "support/Werkzeuge.h"
#include "sync/Synchronisieren.h"
#include "ui_common/Aktualisierung.h"
#include "ui_common/Fortschritt.h"
#include "ui_common/Menue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <utility>

namespace apptest {
namespace {

using testsupport::Engine;
using testsupport::ImProgramm;

// Start-up with a database named in the preference file, on either engine.
class AppEngineTest : public AppTest, public ::testing::WithParamInterface<Engine> {
protected:
    void TearDown() override
    {
        AppTest::TearDown();
        pg_.reset();
    }

    // vorStart runs once the preference file is written.
    void StarteMitDatenbank(const std::function<void()>& vorStart = {})
    {
        if (GetParam() == Engine::PostgreSQL) {
            pg_.emplace();
            {
                auto conn = pg_->Connect();
                ASSERT_TRUE(DBSchema::DBAnlegen(*conn, DBSchema::TypServer));
            }
            SchreibePref(SystemPrefOrdner(), DBSchema::TypServer, QString(), pg_->Params());
        } else {
            SchreibePref(SystemPrefOrdner(), DBSchema::TypLokal, NeueDatenbank(QStringLiteral("Projekte.rsd")));
        }
        if (vorStart)
            vorStart();
        ASSERT_TRUE(StarteGanz());
        ASSERT_TRUE(GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected());
        ASSERT_FALSE(protokoll_.contains(QStringLiteral("waehleDB")));
    }

    // A new entry in the editor, with "Getippt" typed as its title and
    // "Zeile eins" as its text; none when the editor did not open.
    static ProjektBearbeiten* EditorMitGetipptem()
    {
        ProjektBearbeiten::Einfuegen({0, 0, 0, 0, 0, 0, 0});
        ProjektBearbeiten* e = ProjektBearbeiten::IfOpen();
        if (e) {
            QTest::keyClicks(e->Titel(), QStringLiteral("Getippt"));
            QTest::keyClicks(e->TextFeld(), QStringLiteral("Zeile eins"));
        }
        return e;
    }

    // The program started on its database, the main list showing anzahl
    // large entries, and the exchange file of an earlier export beside it:
    // the file an export that stops must leave as it was.
    QString MitListeUndAltemExport(int anzahl)
    {
        StarteMitDatenbank();
        LegeGrosseEintraegeAn(anzahl);
        Projekte::Instance().Aktualisiere();
        const QString alt = QDir(GlobaleDaten::PrefOrdner).filePath(QStringLiteral("Export.zvx"));
        QFile datei(alt);
        EXPECT_TRUE(datei.open(QIODevice::WriteOnly));
        datei.write("the last export");
        return alt;
    }

    // Entries whose texts make the main list's and the export's sorts larger
    // than a database sorts in its memory (about 3 MB), dated over a year.
    static void LegeGrosseEintraegeAn(int anzahl)
    {
        fw::Transaction transaktion(*GlobaleDaten::Datenbank);
        for (int i = 0; i < anzahl; ++i) {
            DBInterface::NeuesProjekt p;
            p.id = QString::number(3900000000 + i);
            p.titel = QStringLiteral("Eintrag %1").arg(i);
            p.textfeld = QString(3200, QLatin1Char('a' + i % 26));
            p.daten[0] = QStringLiteral("2024-%1-01 00:00:00").arg(1 + (i * 7) % 12, 2, 10, QLatin1Char('0'));
            DBInterface::DBInsProjekt(p);
        }
        transaktion.Commit();
    }

    std::optional<testsupport::PgTestDatabase> pg_;
};

int Anzahl(fw::Connection& db, const QString& tabelle, const QString& id)
{
    return db.SQLSelect(QStringLiteral("select ID from %1 where ID = ?").arg(tabelle), {id}).RecordCount();
}

TEST_P(AppEngineTest, AnUnhandledErrorTakesBackTheOpenTransactionStoresTheCounterAndQuitsOnce)
{
    struct Fall {
        const char* name;
        std::function<void()> wirf;
        QString meldung;
    };
    const QString kopf = QStringLiteral("Mac-Zolvo must be terminated because of the error\n\n");
    const QString fuss = QStringLiteral("\n\n\rIf this error occurs more frequently, conatact the author, please.");
    const Fall faelle[] = {
        {"with a message", [] { throw std::runtime_error("Zeile 7: \xc3\xa4 \xe2\x82\xac"); },
         kopf + QStringLiteral("    Zeile 7: ä €") + fuss},
        {"without a message", [] { throw std::runtime_error(""); }, kopf + QStringLiteral("   unkown error") + fuss},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        TearDown();
        SetUp();
        StarteMitDatenbank();
        GlobaleDaten::LastUniqueID += 1000;
        const double zaehler = GlobaleDaten::LastUniqueID;

        QObject ziel;
        QTimer::singleShot(0, &ziel, [&] {
            fw::Connection& db = *GlobaleDaten::Datenbank;
            db.Begin();
            fw::DatabaseRecord zeile;
            zeile.SetText(QStringLiteral("ID"), QStringLiteral("halb"));
            zeile.SetText(QStringLiteral("Name"), QStringLiteral("nie gespeichert"));
            db.InsertRecord(QStringLiteral("Ersteller"), zeile);
            fall.wirf();
        });
        QCoreApplication::processEvents();

        EXPECT_EQ(Seam().messages, QStringList{fall.meldung});
        EXPECT_TRUE(fw::QuitRequested());
        EXPECT_EQ(protokoll_.count(QStringLiteral("semaphore: schreibe")), 1);
        EXPECT_FALSE(GlobaleDaten::Datenbank->IsConnected());
        auto zweite = ZweiteVerbindung();
        EXPECT_EQ(Anzahl(*zweite, QStringLiteral("Ersteller"), QStringLiteral("halb")), 0);
        EXPECT_EQ(Einstellung(*zweite, QStringLiteral("LastUniqueID")).toDouble(), zaehler);
    }
}

// The server went away and an error nothing caught ends the program (as the
// main list's refresh does then): an open editor's typed title and text are
// kept in a file the message names; with nothing typed no file is written.
TEST_P(AppEngineTest, WhenTheProgramMustEndTheEditorsTypedTextIsKeptInAFileTheMessageNames)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "a server that goes away is a server's";
    for (const bool getippt : {true, false}) {
        SCOPED_TRACE(getippt ? "typed" : "nothing typed");
        TearDown();
        SetUp();
        StarteMitDatenbank();
        testsupport::ProgrammUeberRelais relais;
        ProjektBearbeiten::Einfuegen({0, 0, 0, 0, 0, 0, 0});
        ProjektBearbeiten* e = ProjektBearbeiten::IfOpen();
        ASSERT_TRUE(e);
        if (getippt) {
            QTest::keyClicks(e->Titel(), QStringLiteral("Getippt"));
            e->Titel()->insert(QStringLiteral(" €"));
            QTest::keyClicks(e->TextFeld(), QStringLiteral("Zeile eins"));
        }
        relais.Relais().Sperre(true);
        relais.Relais().Trenne();
        QObject ziel;
        QTimer::singleShot(0, &ziel,
                           [] { GlobaleDaten::Datenbank->SQLSelect(QStringLiteral("select count(*) from Projekte")); });
        QCoreApplication::processEvents();

        EXPECT_TRUE(fw::QuitRequested());
        ASSERT_EQ(Seam().messages.size(), 1);
        const QString& meldung = Seam().messages.first();
        EXPECT_TRUE(meldung.startsWith(QStringLiteral("Mac-Zolvo must be terminated"))) << meldung.toStdString();
        const QStringList dateien =
            QDir(GlobaleDaten::PrefOrdner).entryList({QStringLiteral("Unsaved project *.txt")}, QDir::Files);
        if (!getippt) {
            EXPECT_EQ(dateien, QStringList());
            EXPECT_FALSE(meldung.contains(QStringLiteral("kept in the file")));
        } else {
            ASSERT_EQ(dateien.size(), 1);
            const QString pfad = QDir(GlobaleDaten::PrefOrdner).filePath(dateien.first());
            EXPECT_TRUE(meldung.endsWith(QStringLiteral("\n\nThe project being edited could not be saved. Its title "
                                                        "and text are kept in the file\r") +
                                         pfad))
                << meldung.toStdString();
            QFile datei(pfad);
            ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(datei.readAll()), QStringLiteral("Getippt €\n\nZeile eins"));
            // The entry's text is the user's alone.
            EXPECT_EQ(datei.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        }
        e->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// File > Quit while the server is away, after the editor said its save
// failed: the typed text is kept in a file the message names, as at the
// program's other ends. A file of that name kept by another program of the
// user's in the same second stays, and this one takes a number; a file that
// cannot be written is told with its cause.
TEST_P(AppEngineTest, AQuitWhileTheServerIsAwayKeepsTheEditorsTextInAFileTheMessageNames)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "a server that goes away is a server's";
    const QDateTime jetzt(QDate(2025, 3, 4), QTime(10, 11, 12));
    for (const bool platz : {true, false}) {
        SCOPED_TRACE(platz ? "kept" : "no room for the file");
        TearDown();
        SetUp();
        StarteMitDatenbank();
        fw::SetFixedNow(jetzt);
        testsupport::ProgrammUeberRelais relais;
        ProjektBearbeiten* e = EditorMitGetipptem();
        ASSERT_TRUE(e);
        relais.Relais().Sperre(true);
        relais.Relais().Trenne();
        e->OK()->click();
        ASSERT_EQ(Seam().messages.size(), 1);
        ASSERT_EQ(ProjektBearbeiten::IfOpen(), e);
        const QString ander =
            QDir(GlobaleDaten::PrefOrdner).filePath(QStringLiteral("Unsaved project 2025-03-04 10.11.12.txt"));
        QFile andere(ander);
        ASSERT_TRUE(andere.open(QIODevice::WriteOnly));
        andere.write("another program's text");
        andere.close();
        Seam().messages.clear();
        {
            std::optional<testsupport::DateiGrenze> grenze;
            if (!platz)
                grenze.emplace(4);
            fw::Quit();
        }

        EXPECT_TRUE(fw::QuitRequested());
        ASSERT_EQ(Seam().messages.size(), 1);
        const QString& meldung = Seam().messages.first();
        const QString pfad =
            QDir(GlobaleDaten::PrefOrdner).filePath(QStringLiteral("Unsaved project 2025-03-04 10.11.12 (2).txt"));
        if (platz) {
            EXPECT_EQ(meldung, QStringLiteral("The project being edited could not be saved. Its title and text are "
                                              "kept in the file\r") +
                                   pfad);
            QFile datei(pfad);
            ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(datei.readAll()), QStringLiteral("Getippt\n\nZeile eins"));
        } else {
            EXPECT_EQ(meldung, fw::WithCause(ProjektBearbeiten::ResNichtBewahrt(), fw::SystemWords(EFBIG)));
            EXPECT_FALSE(QFile::exists(pfad));
        }
        ASSERT_TRUE(andere.open(QIODevice::ReadOnly));
        EXPECT_EQ(andere.readAll(), QByteArray("another program's text"));
        EXPECT_EQ(QDir(GlobaleDaten::PrefOrdner)
                      .entryList({QStringLiteral("*Unsaved project*")}, QDir::Files | QDir::Hidden)
                      .size(),
                  platz ? 2 : 1);
        e->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// File > Quit while the server went away after the last statement, so that
// the connection still reads as open: the close-down's first write (the
// editor's close storing its window values) fails. The quit goes on as when
// the connection is known lost: one message, naming the file that keeps the
// typed title and text, and the semaphore written.
TEST_P(AppEngineTest, AQuitFromTheMenuAfterTheServerWentAwayUnnoticedKeepsTheTypedTextWithOneMessage)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "a server that goes away is a server's";
    StarteMitDatenbank();
    testsupport::ProgrammUeberRelais relais;
    ASSERT_TRUE(EditorMitGetipptem());
    ASSERT_TRUE(GlobaleDaten::Datenbank->IsConnected());
    relais.Relais().Sperre(true);
    relais.Relais().Trenne();
    ASSERT_TRUE(GlobaleDaten::Datenbank->IsConnected()) << "the program noticed the loss";

    QObject ziel;
    QTimer::singleShot(0, &ziel, [] { fw::DispatchMenuItem(*Menue::AblageBeenden()); });
    QCoreApplication::processEvents();

    EXPECT_TRUE(fw::QuitRequested());
    ASSERT_EQ(Seam().messages.size(), 1) << Seam().messages.join(QStringLiteral("\n---\n")).toStdString();
    const QStringList dateien =
        QDir(GlobaleDaten::PrefOrdner).entryList({QStringLiteral("Unsaved project *.txt")}, QDir::Files);
    ASSERT_EQ(dateien.size(), 1);
    const QString pfad = QDir(GlobaleDaten::PrefOrdner).filePath(dateien.first());
    EXPECT_EQ(Seam().messages.first(),
              QStringLiteral("The project being edited could not be saved. Its title and text are kept in the file\r") +
                  pfad);
    QFile datei(pfad);
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(datei.readAll()), QStringLiteral("Getippt\n\nZeile eins"));
    EXPECT_EQ(protokoll_.count(QStringLiteral("semaphore: schreibe")), 1);
    EXPECT_FALSE(GlobaleDaten::Datenbank->IsConnected());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// SQLite sorts a read larger than it keeps in memory in temporary files. With
// no room for them (a full temporary folder), the exchange file's export
// stops with the room message and its cause, and Set status on every entry
// is stored but its list cannot be filled anew, which the message says, with
// the cause; the program goes on with its database, the export's old file
// stays as it was, and once there is room again the list fills.
TEST_P(AppEngineTest, WithNoRoomForTheDatabasesTemporaryFilesTheExportStopsSetStatusIsStoredAndTheProgramGoesOn)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the temporary files are SQLite's";
    constexpr int Eintraege = 1000;
    const QString alt = MitListeUndAltemExport(Eintraege);
    Projekte& liste = Projekte::Instance();
    ASSERT_EQ(liste.Hauptliste()->ListCount(), Eintraege);
    const QDateTime letzterExport = GlobaleDaten::VorEin->GetLetztExportZeit();
    // The direct synchronisation's state, which an export sets as it goes.
    const auto syncStand = [] {
        return std::make_tuple(Synchronisieren::GlobalReset, Synchronisieren::EingearbeitetDatum,
                               Synchronisieren::LetztAbgleich);
    };
    const auto syncVorher = syncStand();
    const QString keinPlatz =
        fw::WithCause(Resourcen::ResKeinPlatzDatenbank(), QStringLiteral("database or disk is full"));

    std::optional<testsupport::VollerTempOrdner> voll(std::in_place);
    GlobaleDaten::Datenbank->Close();
    ASSERT_TRUE(GlobaleDaten::Datenbank->Connect());

    Seam().fileAnswers << alt;
    ImProgramm([] { Synchronisieren::SyncExport(true); });
    EXPECT_GT(testsupport::VollerTempOrdner::Abgewiesen(), 0) << "the sort needed no temporary file";
    EXPECT_EQ(Seam().messages, QStringList{keinPlatz});
    EXPECT_FALSE(fw::QuitRequested());
    ASSERT_TRUE(GlobaleDaten::Datenbank->IsConnected());
    EXPECT_EQ(oeffnentest::Bytes(alt), QByteArray("the last export"));
    EXPECT_EQ(QDir(GlobaleDaten::PrefOrdner).entryList({QStringLiteral(".Export.zvx*")}, QDir::Files | QDir::Hidden),
              QStringList());
    EXPECT_EQ(GlobaleDaten::VorEin->GetLetztExportZeit(), letzterExport);
    EXPECT_TRUE(syncStand() == syncVorher) << "the export left the synchronisation's state changed";
    EXPECT_FALSE(Fortschritt::IfOpen());

    Seam().messages.clear();
    for (int zeile = 0; zeile < liste.Hauptliste()->ListCount(); ++zeile)
        liste.Hauptliste()->SetSelected(zeile, true);
    ImProgramm([&liste] { liste.DatumSetzen()->ChooseMenuRow(1); });
    EXPECT_EQ(Seam().messages, QStringList{fw::WithCause(Aktualisierung::ResGespeichertNichtAktuell(),
                                                         QStringLiteral("database or disk is full"))});
    EXPECT_FALSE(fw::QuitRequested());
    ASSERT_TRUE(GlobaleDaten::Datenbank->IsConnected());
    EXPECT_FALSE(liste.InArbeit()->isVisible());
    EXPECT_TRUE(liste.Aktualisieren()->isEnabled()) << "the list cannot be filled again";

    voll.reset();
    Seam().messages.clear();
    ImProgramm([&liste] { liste.Aktualisieren()->click(); });
    EXPECT_EQ(Seam().messages, QStringList());
    EXPECT_EQ(liste.Hauptliste()->ListCount(), Eintraege);
    EXPECT_EQ(GlobaleDaten::Datenbank
                  ->SQLSelect(QStringLiteral("select count(*) from Projekte where Implementiert > ?"),
                              {QStringLiteral("2000-01-01")})
                  .Value(0)
                  .toLongLong(),
              Eintraege);
}

// A read whose temporary files fail for another cause than a full folder:
// the server's temp_file_limit met by the sort of the exchange file's export
// or of the main list's fill, or a failing disk (EIO) under SQLite's
// temporary files. Each read stops with a message that names the cause in
// the server's or the system's words; the program goes on with its database,
// the export's old file stays as it was, and once the sort has its room
// again the list fills.
TEST_P(AppEngineTest, AReadWhoseTemporaryFilesFailIsToldWithItsCauseAndTheProgramGoesOn)
{
    constexpr int Eintraege = 1000;
    const QString alt = MitListeUndAltemExport(Eintraege);
    Projekte& liste = Projekte::Instance();
    ASSERT_EQ(liste.Hauptliste()->ListCount(), Eintraege);
    fw::Connection& db = *GlobaleDaten::Datenbank;

    struct Stoerung {
        std::function<void()> an, aus;
        QString meldung;
    };
    std::optional<testsupport::VollerTempOrdner> kaputt;
    const Stoerung stoerung =
        GetParam() == Engine::SQLite
            ? Stoerung{[&] {
                           kaputt.emplace(testsupport::VollerTempOrdner::Fehler::EA);
                           db.Close();
                           ASSERT_TRUE(db.Connect());
                       },
                       [&] { kaputt.reset(); },
                       fw::WithCause(Resourcen::ResTempDateienDatenbank(), QStringLiteral("Input/output error"))}
            // The sort may spill no more than 64 kB, and spills past 64 kB.
            : Stoerung{[&] {
                           db.SQLExecute(QStringLiteral("set work_mem = '64kB'"));
                           db.SQLExecute(QStringLiteral("set temp_file_limit = 64"));
                       },
                       [&] { db.SQLExecute(QStringLiteral("reset temp_file_limit")); },
                       fw::WithCause(Resourcen::ResKeinPlatzDatenbank(),
                                     QStringLiteral("ERROR:  temporary file size exceeds temp_file_limit (64kB)"))};
    stoerung.an();

    Seam().fileAnswers << alt;
    ImProgramm([] { Synchronisieren::SyncExport(true); });
    EXPECT_EQ(Seam().messages, QStringList{stoerung.meldung}) << Seam().messages.join(u'|').toStdString();
    EXPECT_FALSE(fw::QuitRequested());
    ASSERT_TRUE(db.IsConnected());
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(oeffnentest::Bytes(alt), QByteArray("the last export"));
    EXPECT_EQ(QDir(GlobaleDaten::PrefOrdner).entryList({QStringLiteral(".Export.zvx*")}, QDir::Files | QDir::Hidden),
              QStringList());

    // The main list's fill, as after a change elsewhere.
    Seam().messages.clear();
    ImProgramm([&liste] { liste.Aktualisiere(); });
    EXPECT_EQ(Seam().messages, QStringList{stoerung.meldung}) << Seam().messages.join(u'|').toStdString();
    EXPECT_FALSE(fw::QuitRequested());
    ASSERT_TRUE(db.IsConnected());
    EXPECT_TRUE(liste.Aktualisieren()->isEnabled()) << "the list cannot be filled again";

    stoerung.aus();
    Seam().messages.clear();
    ImProgramm([&liste] { liste.Aktualisieren()->click(); });
    EXPECT_EQ(Seam().messages, QStringList());
    EXPECT_EQ(liste.Hauptliste()->ListCount(), Eintraege);
}

// A failing disk under SQLite's temporary files whose writes land (in the
// page cache) and whose reads back fail with EIO, which SQLite answers as a
// damaged database: the exchange file's export, the main list's fill and the
// refill after Set status, stored on every entry, are told as when the
// writes fail, in the same words, and never as a damaged file; the program
// goes on with its database, and once the disk reads again the list fills.
TEST_P(AppEngineTest, TemporaryFilesThatFailToReadBackAreToldAsWhenTheirWritesFailNeverAsDamage)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the temporary files are SQLite's";
    constexpr int Eintraege = 1000;
    const QString alt = MitListeUndAltemExport(Eintraege);
    Projekte& liste = Projekte::Instance();
    ASSERT_EQ(liste.Hauptliste()->ListCount(), Eintraege);
    fw::Connection& db = *GlobaleDaten::Datenbank;
    // What the program tells of a damaged file, as it does outside the tests.
    fw::Application::SetDatabaseDamageHandler(
        [](const fw::DatabaseError& fehler) { Hilfsroutinen::MeldeBeschaedigt(fehler); });
    struct OhneSchadensmeldung {
        ~OhneSchadensmeldung() { fw::Application::SetDatabaseDamageHandler(nullptr); }
    } ohne;

    const QString ea = QStringLiteral("Input/output error");
    struct Fall {
        const char* name;
        std::function<void()> lauf;
        QString meldung;
        bool listeNichtAktuell; // the list was to be filled
    };
    const Fall faelle[] = {
        {"the export",
         [&] {
             Seam().fileAnswers << alt;
             Synchronisieren::SyncExport(true);
         },
         fw::WithCause(Resourcen::ResTempDateienDatenbank(), ea), false},
        {"the main list's fill", [&] { liste.Aktualisiere(); }, fw::WithCause(Resourcen::ResTempDateienDatenbank(), ea),
         true},
        {"the refill after Set status",
         [&] {
             for (int zeile = 0; zeile < liste.Hauptliste()->ListCount(); ++zeile)
                 liste.Hauptliste()->SetSelected(zeile, true);
             liste.DatumSetzen()->ChooseMenuRow(1);
         },
         fw::WithCause(Aktualisierung::ResGespeichertNichtAktuell(), ea), true},
    };
    const std::pair<const char*, testsupport::VollerTempOrdner::Fehler> arten[] = {
        {"writing", testsupport::VollerTempOrdner::Fehler::EA},
        {"reading back", testsupport::VollerTempOrdner::Fehler::EAZurueckLesen},
    };
    for (const auto& [art, fehler] : arten) {
        for (const Fall& fall : faelle) {
            SCOPED_TRACE(std::string(fall.name) + ", EIO on " + art);
            ImProgramm([&liste] { liste.Aktualisiere(); });
            ASSERT_EQ(liste.Hauptliste()->ListCount(), Eintraege);
            std::optional<testsupport::VollerTempOrdner> kaputt(std::in_place, fehler);
            db.Close();
            ASSERT_TRUE(db.Connect());
            Seam().messages.clear();

            ImProgramm(fall.lauf);
            EXPECT_GT(testsupport::VollerTempOrdner::Abgewiesen(), 0) << "the sort needed no temporary file";
            EXPECT_EQ(Seam().messages, QStringList{fall.meldung}) << Seam().messages.join(u'|').toStdString();
            EXPECT_FALSE(fw::QuitRequested());
            ASSERT_TRUE(db.IsConnected());
            EXPECT_FALSE(db.InTransaction());
            EXPECT_EQ(oeffnentest::Bytes(alt), QByteArray("the last export"));
            EXPECT_EQ(liste.Aktualisieren()->isEnabled(), fall.listeNichtAktuell);

            kaputt.reset();
            Seam().messages.clear();
            ImProgramm([&liste] { liste.Aktualisieren()->click(); });
            EXPECT_EQ(Seam().messages, QStringList());
            EXPECT_EQ(liste.Hauptliste()->ListCount(), Eintraege);
        }
    }
    EXPECT_EQ(db.SQLSelect(QStringLiteral("select count(*) from Projekte where Implementiert > ?"),
                           {QStringLiteral("2000-01-01")})
                  .Value(0)
                  .toLongLong(),
              Eintraege);
}

// The failing disk under SQLite's temporary files met by a write, or by a
// read inside a transaction, says nothing of what stays intact: the program
// ends as after every error nothing caught, in the engine's words, whether
// the files failed to be written or to be read back.
TEST_P(AppEngineTest, AnIOErrorOfTheTemporaryFilesOfAWriteOrInATransactionStillEndsTheProgram)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the temporary files are SQLite's";
    struct Fall {
        const char* name;
        std::function<void(fw::Connection&)> lauf;
    };
    const QString sortierteLesung = QStringLiteral("select * from Projekte order by Textfeld");
    const Fall faelle[] = {
        {"a read inside a transaction",
         [&](fw::Connection& db) {
             fw::Transaction transaktion(db);
             db.SQLSelect(sortierteLesung);
         }},
        {"a write",
         [](fw::Connection& db) { db.SQLExecute(QStringLiteral("create index ProjekteT on Projekte (Textfeld)")); }},
    };
    const std::pair<const char*, testsupport::VollerTempOrdner::Fehler> arten[] = {
        {"writing", testsupport::VollerTempOrdner::Fehler::EA},
        {"reading back", testsupport::VollerTempOrdner::Fehler::EAZurueckLesen},
    };
    for (const auto& [art, fehler] : arten) {
        for (const Fall& fall : faelle) {
            SCOPED_TRACE(std::string(fall.name) + ", EIO on " + art);
            TearDown();
            SetUp();
            StarteMitDatenbank();
            LegeGrosseEintraegeAn(1000);
            fw::Connection& db = *GlobaleDaten::Datenbank;
            testsupport::VollerTempOrdner kaputt(fehler);
            db.Close();
            ASSERT_TRUE(db.Connect());

            ImProgramm([&] { fall.lauf(db); });
            EXPECT_GT(testsupport::VollerTempOrdner::Abgewiesen(), 0) << "the sort needed no temporary file";
            ASSERT_EQ(Seam().messages.size(), 1);
            EXPECT_TRUE(
                Seam().messages[0].startsWith(QStringLiteral("Mac-Zolvo must be terminated because of the error")))
                << Seam().messages[0].toStdString();
            EXPECT_TRUE(Seam().messages[0].contains(QStringLiteral("disk I/O error")));
            EXPECT_TRUE(fw::QuitRequested());
        }
    }
}

// Another installation in the way: a wait for a lock that ran out (another
// installation holds the row), or a deadlock that running again did not
// end. The operation's transaction is rolled back whole and the connection
// is sound: the user hears it in words, not the server's and not the
// termination message, and the program goes on with the editor and what was
// typed in it.
TEST_P(AppEngineTest, AnotherInstallationInTheWayIsToldInWordsAndTheProgramGoesOn)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "another installation on the same data is a server's";
    struct Fall {
        const char* name;
        std::function<void(fw::Connection& andere)> wirf;
        QString meldung;
    };
    const Fall faelle[] = {
        {"a wait that ran out",
         [](fw::Connection& andere) {
             andere.Begin();
             andere.SQLExecute(QStringLiteral("update Ersteller set Name = 'gehalten'"));
             fw::Transaction transaktion(*GlobaleDaten::Datenbank);
             GlobaleDaten::Datenbank->SQLExecute(QStringLiteral("update Ersteller set Name = 'nie'"));
         },
         QStringLiteral("Another installation of Mac-Zolvo holds the database and has not let go of it for a "
                        "while.\r\rNothing was changed. Please try again later.")},
        {"a deadlock run again in vain",
         [](fw::Connection&) {
             throw fw::DatabaseError(fw::Engine::PostgreSQL, fw::PostgreSQLErrorCode,
                                     QStringLiteral("ERROR: deadlock detected"), QStringLiteral("update"),
                                     QStringLiteral("40P01"));
         },
         QStringLiteral("Another installation of Mac-Zolvo changed the same data at the same moment.\r\rNothing was "
                        "changed. Please try again.")},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        TearDown();
        SetUp();
        testsupport::ServerZeiten zeiten({.lockTimeoutMilliseconds = 300});
        StarteMitDatenbank();
        ProjektBearbeiten::Einfuegen({0, 0, 0, 0, 0, 0, 0});
        ProjektBearbeiten* e = ProjektBearbeiten::IfOpen();
        ASSERT_TRUE(e);
        QTest::keyClicks(e->Titel(), QStringLiteral("Getippt"));
        auto andere = ZweiteVerbindung();
        QObject ziel;
        QTimer::singleShot(0, &ziel, [&] { fall.wirf(*andere); });
        {
            // A wait without end is cancelled after 20 s, and the case fails
            // on the brake, whatever words the cancel was then told in.
            testsupport::Sitzungsbremse bremse(*GlobaleDaten::Datenbank, std::chrono::seconds(20));
            QCoreApplication::processEvents();
            EXPECT_FALSE(bremse.Ende()) << "the wait went on past the lock time-out until the brake cancelled it";
        }
        andere->Rollback();

        EXPECT_EQ(Seam().messages, QStringList{fall.meldung});
        EXPECT_FALSE(fw::QuitRequested());
        EXPECT_TRUE(GlobaleDaten::Datenbank->IsConnected());
        EXPECT_FALSE(GlobaleDaten::Datenbank->InTransaction());
        ASSERT_EQ(ProjektBearbeiten::IfOpen(), e);
        EXPECT_EQ(e->Titel()->text(), QStringLiteral("Getippt"));
        e->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_P(AppEngineTest, AnOrdinaryQuitClosesTheRegistryStoresCounterAndPreferencesThenWritesTheSemaphore)
{
    StarteMitDatenbank();
    app::Registriere(
        QStringLiteral("Projekte"),
        {[] { return true; }, [this] { protokoll_ << QStringLiteral("schliesse Projekte"); }, [] {}, [] {}});
    app::SchreibeSemaphore = [this] {
        protokoll_ << (GlobaleDaten::Datenbank->IsConnected() ? QStringLiteral("semaphore: db offen")
                                                              : QStringLiteral("semaphore: db zu"));
    };
    QFile::remove(PrefDatei(SystemPrefOrdner()));
    GlobaleDaten::LastUniqueID += 1000;
    const double zaehler = GlobaleDaten::LastUniqueID;
    protokoll_.clear();

    fw::Quit();
    fw::Quit();

    EXPECT_EQ(protokoll_, (QStringList{"schliesse Projekte", "semaphore: db zu"}));
    QFile pref(PrefDatei(SystemPrefOrdner()));
    ASSERT_TRUE(pref.open(QIODevice::ReadOnly));
    EXPECT_EQ(PrefDatei::Dekodiere(pref.readAll()).typ, GlobaleDaten::DatenbankTyp);
    auto zweite = ZweiteVerbindung();
    EXPECT_EQ(Einstellung(*zweite, QStringLiteral("LastUniqueID")).toDouble(), zaehler);
}

// The preference file holds the server password. One that others may read
// (left so by hand or by an older version) is private from the start, while
// the program runs, not only once the quit has written it anew; its bytes
// stay as they are.
TEST_P(AppEngineTest, APreferenceFileOthersMayReadIsPrivateFromTheStart)
{
    const QString pref = PrefDatei(SystemPrefOrdner());
    const auto modus = [&pref] {
        struct stat st {};
        EXPECT_EQ(stat(QFile::encodeName(pref).constData(), &st), 0);
        return st.st_mode & 0777;
    };
    std::optional<QByteArray> vorher;
    StarteMitDatenbank([&] {
        ASSERT_TRUE(QFile::setPermissions(pref, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QFile f(pref);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        vorher = f.readAll();
    });
    EXPECT_EQ(modus(), 0600u);
    QFile f(pref);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(PrefDatei::Dekodiere(f.readAll()).password, PrefDatei::Dekodiere(*vorher).password);
    f.close();
    fw::Quit();
    EXPECT_EQ(modus(), 0600u);
}

TEST_P(AppEngineTest, AForcedQuitLeavesEverythingAsItIs)
{
    StarteMitDatenbank();
    app::Registriere(
        QStringLiteral("Projekte"),
        {[] { return true; }, [this] { protokoll_ << QStringLiteral("schliesse Projekte"); }, [] {}, [] {}});
    QFile::remove(PrefDatei(SystemPrefOrdner()));
    protokoll_.clear();

    GlobaleDaten::ForceQuit = true;
    EXPECT_THROW(fw::Quit(true), fw::QuitUnwind);

    EXPECT_EQ(protokoll_, QStringList());
    EXPECT_TRUE(GlobaleDaten::Datenbank->IsConnected());
    EXPECT_FALSE(QFile::exists(PrefDatei(SystemPrefOrdner())));
}

INSTANTIATE_TEST_SUITE_P(Engines, AppEngineTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         testsupport::EngineName);

// A write to a file that another program holds ends the program as the
// busy check says, told once: also when it is a setting that joined a
// caller's transaction, whose error is the caller's.
struct BeschaeftigtFall {
    const char* name;
    void (*schreibe)();
};

class AppBeschaeftigtTest : public AppTest, public ::testing::WithParamInterface<BeschaeftigtFall> {};

TEST_P(AppBeschaeftigtTest, ABusyDatabaseEndsTheProgramAsTheBusyCheckSaysOnceWithoutTheErrorMessage)
{
    ASSERT_TRUE(StarteGanz());
    auto andere = ZweiteVerbindung();
    andere->Begin();
    andere->SQLExecute(QStringLiteral("delete from Ersteller"));

    QObject ziel;
    QTimer::singleShot(0, &ziel, GetParam().schreibe);
    QCoreApplication::processEvents();
    andere->Rollback();

    // No second instance (the instance lock keeps that away): the words name
    // the file and both that may hold it.
    const auto* datei = dynamic_cast<const fw::SQLiteConnection*>(GlobaleDaten::Datenbank.get());
    ASSERT_TRUE(datei);
    EXPECT_EQ(Seam().messages,
              QStringList{"The database " + QDir::toNativeSeparators(datei->Path()) +
                          " is in use elsewhere.\r\rAnother program, or Mac-Zolvo open on that file in another window, "
                          "held it for longer than Mac-Zolvo could wait. Mac-Zolvo will quit now. Please start it "
                          "again once the file is no longer in use there."});
    EXPECT_TRUE(fw::QuitRequested());
    EXPECT_FALSE(GlobaleDaten::Datenbank->IsConnected());
    EXPECT_EQ(protokoll_.count(QStringLiteral("semaphore: schreibe")), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Schreiben, AppBeschaeftigtTest,
    ::testing::Values(BeschaeftigtFall{"ARowDelete", [] { DBInterface::DBDelProjekteID(QStringLiteral("1")); }},
                      BeschaeftigtFall{"ASettingInsideACallersTransaction",
                                       [] {
                                           fw::Transaction transaktion(*GlobaleDaten::Datenbank);
                                           GlobaleDaten::VorEin->SetPort(QStringLiteral("4321"));
                                           transaktion.Commit();
                                       }}),
    [](const ::testing::TestParamInfo<BeschaeftigtFall>& info) { return std::string(info.param.name); });

// ---- the window registry

TEST_F(AppTest, TheRegistryRefreshesAndClosesTheOpenWindowsInItsOrders)
{
    app_ = std::make_unique<app>();
    const QStringList offen{"Projekte", "ProjektBearbeiten", "ErstelltGraph", "FreigegebenGraph"};
    for (const QString& name : app::AktualisierReihenfolge()) {
        ASSERT_TRUE(app::Registriere(
            name,
            {[=] { return offen.contains(name); },
             [=, this] { protokoll_ << QStringLiteral("schliesse %1 %2").arg(name).arg(GlobaleDaten::AutoBeenden); },
             [=, this] { protokoll_ << QStringLiteral("aktualisiere ") + name; }, [] {}}));
    }
    EXPECT_FALSE(app::Registriere(QStringLiteral("KategorienBearbeiten"), {}));

    app_->Aktualisieren();
    app_->FensterSchliessen();

    EXPECT_EQ(protokoll_, (QStringList{
                              "aktualisiere Projekte",
                              "aktualisiere ProjektBearbeiten",
                              "aktualisiere ErstelltGraph",
                              "aktualisiere FreigegebenGraph",
                              "schliesse ErstelltGraph 1",
                              "schliesse FreigegebenGraph 1",
                              "schliesse ProjektBearbeiten 1",
                              "schliesse Projekte 0",
                          }));
    EXPECT_TRUE(GlobaleDaten::AutoBeenden);
}

// Changed entries refresh every open registry window once, in the
// registry's order; the main list's own occasions pass the registry by, and
// an application that is gone answers nothing.
TEST_F(AppTest, TheBroadcastOfChangedEntriesAloneRefreshesTheRegistry)
{
    app_ = std::make_unique<app>();
    const QStringList offen{"Projekte", "ProjektBearbeiten", "GetestetGraph", "ImplementiertGraph"};
    for (const QString& name : app::AktualisierReihenfolge()) {
        ASSERT_TRUE(app::Registriere(
            name, {[=] { return offen.contains(name); }, [] {}, [=, this] { protokoll_ << name; }, [] {}}));
    }

    Aktualisierung::Melde(Aktualisierung::Anlass::Hauptliste);
    Aktualisierung::Melde(Aktualisierung::Anlass::Datenbank);
    EXPECT_TRUE(protokoll_.isEmpty());
    Aktualisierung::Melde(Aktualisierung::Anlass::Eintraege);
    EXPECT_EQ(protokoll_, (QStringList{"Projekte", "ProjektBearbeiten", "ImplementiertGraph", "GetestetGraph"}));

    app_.reset();
    protokoll_.clear();
    Aktualisierung::Melde(Aktualisierung::Anlass::Eintraege);
    EXPECT_TRUE(protokoll_.isEmpty());
}

class Stellvertreter : public fw::Window, public fw::ImplicitInstance<Stellvertreter> {
public:
    static inline int erstellt = 0;
    static inline int aktualisiert = 0;
    void Aktualisiere() { ++aktualisiert; }

private:
    friend class fw::ImplicitInstance<Stellvertreter>;
    Stellvertreter()
    {
        ++erstellt;
        Build(Layout, ui_);
    }
    struct Ui {};
    static inline const fw::WindowLayout<Ui> Layout{.key = "Stellvertreter", .size = {120, 80}};
    Ui ui_;
};

TEST_F(AppTest, AClosedRegistryWindowWithAStaleOpenFlagIsNeitherMadeNorReopened)
{
    ASSERT_TRUE(StarteGanz());
    ASSERT_TRUE(app::Registriere<Stellvertreter>(QStringLiteral("ErstelltGraph")));
    Stellvertreter::erstellt = Stellvertreter::aktualisiert = 0;
    Stellvertreter::Instance().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GlobaleDaten::VorEin->SetOffen(QStringLiteral("ErstelltGraph"));

    app_->Aktualisieren();
    app_->FensterSchliessen();

    EXPECT_EQ(Stellvertreter::IfOpen(), nullptr);
    EXPECT_EQ(Stellvertreter::erstellt, 1);
    EXPECT_EQ(Stellvertreter::aktualisiert, 0);

    Stellvertreter::Instance();
    app_->Aktualisieren();
    EXPECT_EQ(Stellvertreter::aktualisiert, 1);
    app_->FensterSchliessen();
    EXPECT_EQ(Stellvertreter::IfOpen(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- documents handed over

TEST_F(AppTest, OnlyExchangeFilesAreImportedAndThoseHandedOverEarlyWaitForStartUp)
{
    ASSERT_TRUE(StarteGanz({"/daten/Frueh.ZVX", "-platform", "/daten/frueh.rsd"}));
    const QStringList ende = protokoll_.mid(protokoll_.indexOf(QStringLiteral("hauptfenster")));
    EXPECT_EQ(ende, (QStringList{"hauptfenster", "sync: /daten/Frueh.ZVX"}));
    EXPECT_EQ(Seam().messages.size(), 1);

    struct Fall {
        const char* datei;
        bool importiert;
    };
    const Fall faelle[] = {
        {"/d/a.ZVX", true},   {"/d/a.zvx", true}, {"/d/a.zvx.bak", false},
        {"/d/db.rsd", false}, {"/d/zvx", false},  {"/d.zvx/a", false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.datei);
        protokoll_.clear();
        Seam().messages.clear();
        app_->DokumentUebergeben(QString::fromLatin1(fall.datei));
        EXPECT_EQ(protokoll_, fall.importiert ? QStringList{QStringLiteral("sync: ") + fall.datei} : QStringList());
        EXPECT_EQ(Seam().messages, fall.importiert ? QStringList() : QStringList{app::ResOpenByEvent()});
    }
    EXPECT_EQ(app::ResOpenByEvent(),
              QStringLiteral("The assignement to the database is defined in the program.\r\rPlease change the database "
                             "in the program.\r\rYou find more informtation in the documentation."));
}

} // namespace
} // namespace apptest
