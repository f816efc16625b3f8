// The start-up sequence, the edition and the preferences folder, and the
// forced quits of start-up.

#include "AppFixture.h"

#include "db/Voreinstellungen.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Quit.h"
#include "platform/text/Texts.h"
#include "platform/windows/Desktop.h"
#include "support/Installationen.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QStandardPaths>

namespace apptest {
namespace {

// Keeps only the step entries of the log, in order, with the six-character "step: " prefix
// removed; hook entries are dropped.
QStringList Schritte(const QStringList& protokoll)
{
    QStringList schritte;
    for (const QString& zeile : protokoll) {
        if (zeile.startsWith(QLatin1String("step: ")))
            schritte << zeile.mid(6);
    }
    return schritte;
}

void SchreibeDatei(const QString& pfad, const QByteArray& inhalt)
{
    QFile f(pfad);
    // An open failure ends only this helper through ASSERT, and the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
}

QByteArray LeseDatei(const QString& pfad)
{
    QFile f(pfad);
    // A missing or unreadable file reads as an empty array, so a before-and-after comparison also
    // covers files that never existed.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(AppTest, StartUpRunsItsStepsInOrderAndEachFindsWhatTheStepsBeforeSet)
{
    // What earlier runs left behind that start-up must set anew.
    GlobaleDaten::ForceQuit = true;
    // A leftover cache entry; the observer below checks that the cache is empty by the time
    // Voreinstellungen is announced.
    GlobaleDaten::KategorienPuffer.insert(QStringLiteral("1"), QStringLiteral("alt"));
    // neu captures the previous waehleDB_ by value, so the wrapper calls the default choice and
    // not itself, then marks three windows open as an earlier run would have left them.
    waehleDB_ = [this, neu = waehleDB_] {
        const bool beenden = neu();
        // Open flags of the last run: all but the main list's are stale.
        Voreinstellungen vorEin{Voreinstellungen::OhnePrefDatei{}};
        vorEin.SetOffen(QStringLiteral("ErstelltGraph"));
        vorEin.SetOffen(QStringLiteral("ProjektAendern"));
        vorEin.SetOffen(QStringLiteral("Projekte"));
        return beenden;
    };
    QStringList verstoesse;
    auto protokolliere = app::SchrittBeobachter;
    // Each check runs as its step is announced, so it sees the state left by all earlier steps.
    // Failures are collected in verstoesse instead of stopping start-up partway.
    app::SchrittBeobachter = [&](const QString& schritt) {
        protokolliere(schritt);
        auto pruefe = [&](bool ok, const char* was) {
            if (!ok)
                verstoesse << schritt + QStringLiteral(": ") + QLatin1String(was);
        };
        // With no marker file in Resources, the edition settled before GetPrefOrdner must be the
        // non-store one.
        if (schritt == QLatin1String("GetPrefOrdner"))
            pruefe(!GlobaleDaten::StoreVersion, "edition settled");
        if (schritt == QLatin1String("ErstelleDebug"))
            pruefe(GlobaleDaten::PrefOrdner == SystemPrefOrdner() && GlobaleDaten::DebugAusgeben, "folder chosen");
        if (schritt == QLatin1String("KategorienPuffer"))
            pruefe(!GlobaleDaten::ForceQuit, "force-quit flag cleared");
        if (schritt == QLatin1String("Voreinstellungen"))
            pruefe(GlobaleDaten::KategorienPuffer.isEmpty() && !GlobaleDaten::VorEin, "cache empty, no settings yet");
        if (schritt == QLatin1String("SetMenuOS"))
            pruefe(GlobaleDaten::VorEin && GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected(),
                   "settings object and database");
        // LastUniqueID is loaded in LadeUniqueID, the step just before AutoBeenden in the expected
        // order.
        if (schritt == QLatin1String("AutoBeenden"))
            pruefe(GlobaleDaten::LastUniqueID > 0, "counter loaded");
        if (schritt == QLatin1String("ResetFensterOffen"))
            pruefe(GlobaleDaten::HellRot == QColor(255, 220, 200) && GlobaleDaten::Schwarz == QColor(0, 0, 0),
                   "colours set");
    };

    // StarteGanz returns true only if start-up neither threw the quit unwind nor requested a quit.
    ASSERT_TRUE(StarteGanz());

    // Each hook entry directly follows the step that calls it; waehleDB falls inside the
    // Voreinstellungen step, before SetMenuOS.
    const QStringList erwartet{
        "step: GetStoreVersion",
        "step: GetPrefOrdner",
        "step: DateiSperren",
        "step: DatenbankLoeschen",
        "step: ErstelleDebug",
        "step: TesteSemaphore",
        "semaphore: teste",
        "step: StartfensterZeigen",
        "start: zeigen",
        "step: ForceQuit",
        "step: KategorienPuffer",
        "step: DokuAvailable",
        "step: Voreinstellungen",
        "waehleDB",
        "step: SetMenuOS",
        "step: LadeUniqueID",
        "step: AutoBeenden",
        "step: Farben",
        "step: ResetFensterOffen",
        "step: StartfensterVerbergen",
        "start: verbergen",
        "step: StartfensterSchliessen",
        "start: schliessen",
        "step: HauptfensterZeigen",
        "hauptfenster",
    };
    EXPECT_EQ(protokoll_, erwartet);
    EXPECT_EQ(verstoesse, QStringList());
    EXPECT_TRUE(app_->Initialisiert());
    EXPECT_EQ(GlobaleDaten::Weiss, QColor(255, 255, 255));
    EXPECT_EQ(GlobaleDaten::Blau, QColor(0, 0, 255));
    EXPECT_TRUE(GlobaleDaten::AutoBeenden);
    ASSERT_NE(GlobaleDaten::VorEin, nullptr);
    EXPECT_FALSE(GlobaleDaten::VorEin->IstOffen(QStringLiteral("ErstelltGraph")));
    EXPECT_FALSE(GlobaleDaten::VorEin->IstOffen(QStringLiteral("ProjektAendern")));
    EXPECT_TRUE(GlobaleDaten::VorEin->IstOffen(QStringLiteral("Projekte")));
    // The debug log is written into the system preferences folder under the sandbox HOME.
    EXPECT_TRUE(QFileInfo::exists(QDir(SystemPrefOrdner()).filePath(QStringLiteral("MacZolvoLog.txt"))));
    // A clean start shows no message box at all.
    EXPECT_TRUE(Seam().messages.isEmpty()) << Seam().messages.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(AppTest, TheStartWindowStaysHiddenOnDistributionFiveAndClosesOtherwise)
{
    // Value 1 covers the branch other than 5; each value gets a fresh sandbox through TearDown and
    // SetUp.
    for (qint64 distribution : {1, 5}) {
        SCOPED_TRACE(distribution);
        TearDown();
        SetUp();
        waehleDB_ = [this, distribution, neu = waehleDB_] {
            const bool beenden = neu();
            // The distribution is written into the newly chosen database, so start-up reads it
            // from there.
            Voreinstellungen{Voreinstellungen::OhnePrefDatei{}}.SetLinuxDistribution(distribution);
            return beenden;
        };
        ASSERT_TRUE(StarteGanz());
        EXPECT_TRUE(protokoll_.contains(QStringLiteral("start: verbergen")));
        // The window is hidden for both values, and closed exactly when the distribution is not 5.
        EXPECT_EQ(protokoll_.contains(QStringLiteral("start: schliessen")), distribution != 5);
    }
}

struct EditionFall {
    const char* name;
    std::optional<QByteArray> marker; // none: no marker file
    bool store;
};

TEST_F(AppTest, TheMarkersFirstLineDecidesTheEdition)
{
    const QByteArray nummer = app::EditionNummer().toLatin1();
    // The cases below prefix, append or replace characters around this six-character number, so
    // its length is checked first.
    ASSERT_EQ(nummer.size(), 6);
    const EditionFall faelle[] = {
        {"no marker", std::nullopt, false},
        {"number and line end", nummer + "\n", true},
        {"number and CRLF, more lines", nummer + "\r\nsecond line\n", true},
        {"number alone", nummer, true},
        {"blank before", " " + nummer + "\n", false},
        {"character after", nummer + "x\n", false},
        {"other number", "123456\n", false},
        {"empty", "", false},
    };
    // Each case resets the sandbox, writes Resources/Store only when it has a marker, and stops
    // just before GetPrefOrdner, by which point the edition is decided.
    for (const EditionFall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        TearDown();
        SetUp();
        if (fall.marker)
            SchreibeDatei(Resourcen() + QStringLiteral("/Store"), *fall.marker);
        StarteBis(QStringLiteral("GetPrefOrdner"));
        EXPECT_EQ(GlobaleDaten::StoreVersion, fall.store);
        // Only the exact number, optionally followed by a line end, selects xZolvo; a leading
        // blank, a trailing x, another number or an empty file gives Mac-Zolvo.
        EXPECT_EQ(StringUtils::GetProgName(), fall.store ? QStringLiteral("xZolvo") : QStringLiteral("Mac-Zolvo"));
        // The title of the message and question boxes.
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), StringUtils::GetProgName());
    }
}

TEST_F(AppTest, APreferenceFileBesideTheProgramMakesItPortable)
{
    // The store edition looks for its own name there.
    SchreibeDatei(Resourcen() + QStringLiteral("/Store"), app::EditionNummer().toLatin1() + "\n");
    // The file holds four zero bytes; this test checks where preferences go, not what the file
    // contains.
    SchreibeDatei(QDir(ProgrammOrdner()).filePath(QStringLiteral("xZolvo (Pref.)")), QByteArray(4, '\0'));
    // Stopping before TesteSemaphore lets ErstelleDebug run. In portable mode no log is written,
    // and the system folder is never created.
    StarteBis(QStringLiteral("TesteSemaphore"));
    EXPECT_EQ(GlobaleDaten::PrefOrdner, ProgrammOrdner());
    EXPECT_FALSE(GlobaleDaten::DebugAusgeben);
    EXPECT_FALSE(QFileInfo::exists(QDir(ProgrammOrdner()).filePath(QStringLiteral("MacZolvoLog.txt"))));
    EXPECT_FALSE(QFileInfo::exists(SystemPrefOrdner()));
}

TEST_F(AppTest, APreferenceFileInTheCurrentDirectoryIsNotPortableMode)
{
    // The working directory is moved into the sandbox and restored after StarteBis returns, so the
    // preference file lies in the current directory but not beside the program.
    const QString vorher = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_->path()));
    SchreibeDatei(Datei(QStringLiteral("Mac-Zolvo (Pref.)")), QByteArray(4, '\0'));
    StarteBis(QStringLiteral("TesteSemaphore"));
    QDir::setCurrent(vorher);
    EXPECT_EQ(GlobaleDaten::PrefOrdner, SystemPrefOrdner());
    EXPECT_TRUE(GlobaleDaten::DebugAusgeben);
    EXPECT_TRUE(QFileInfo(SystemPrefOrdner()).isDir()) << "the system preferences folder is made when missing";
}

// ---- forced quits of start-up

struct QuitFall {
    const char* name;
    const char* letzterSchritt;
    std::function<void()> vorbereiten;
};

// Adds a way to block the preferences folder by putting a plain file where the .qttest folder
// under HOME would be created.
class ForcedQuit : public AppTest {
protected:
    // The preferences folder cannot be made: where it would go is a file.
    void OrdnerUnbrauchbar() { SchreibeDatei(Home() + QStringLiteral("/.qttest"), "no folder"); }
};

TEST_F(ForcedQuit, EndsStartUpAtItsStepSavingNothing)
{
    // Each case makes start-up quit at a different step: GetPrefOrdner, TesteSemaphore or
    // Voreinstellungen.
    const QuitFall faelle[] = {
        {"unusable preferences folder", "GetPrefOrdner", [this] { OrdnerUnbrauchbar(); }},
        {"semaphore refusal", "TesteSemaphore",
         [] {
             // The replacement check shows one message, sets ForceQuit and calls fw::Quit(true).
             app::TesteSemaphore = [] {
                 fw::Seam().MessageBox(QStringLiteral("refused"));
                 GlobaleDaten::ForceQuit = true;
                 fw::Quit(true);
             };
         }},
        {"database of a newer program", "Voreinstellungen",
         [this] {
             const QString datei = NeueDatenbank(QStringLiteral("Neuer.rsd"));
             {
                 fw::SQLiteConnection conn(datei);
                 ASSERT_TRUE(conn.Connect());
                 // Sets the Schema setting in the file to 11 for the newer-program case. The block
                 // closes this connection before start-up opens the file.
                 conn.SQLExecute(QStringLiteral("update Voreinstellung set Wert = '11' where Feld = 'Schema'"));
             }
             // Type 3 makes the preference file name the local file Neuer.rsd; the file is written
             // to the GenericConfigLocation.
             SchreibePref(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), 3, datei);
         }},
    };
    for (const QuitFall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        TearDown();
        SetUp();
        fall.vorbereiten();
        // Bytes are read before start-up so the comparisons afterwards detect any write. In cases
        // without Neuer.rsd, both reads are empty.
        const QString pref = PrefDatei(SystemPrefOrdner());
        const QByteArray prefVorher = LeseDatei(pref);
        const QString datei = Datei(QStringLiteral("Neuer.rsd"));
        const QByteArray dateiVorher = LeseDatei(datei);

        // Starte runs through RunApplication, so the quit shows up as the exit code and the flag
        // for the event loop.
        const Ende ende = Starte();

        EXPECT_EQ(ende.code, 0);
        EXPECT_FALSE(ende.eventLoop);
        EXPECT_TRUE(fw::QuitRequested());
        const QStringList schritte = Schritte(protokoll_);
        ASSERT_FALSE(schritte.isEmpty());
        // The last logged step is the one at which start-up stopped.
        EXPECT_EQ(schritte.last(), QLatin1String(fall.letzterSchritt));
        EXPECT_FALSE(protokoll_.contains(QStringLiteral("semaphore: schreibe")));
        EXPECT_FALSE(protokoll_.contains(QStringLiteral("hauptfenster")));
        EXPECT_EQ(LeseDatei(pref), prefVorher) << "no preference file is written";
        EXPECT_EQ(LeseDatei(datei), dateiVorher) << "the refused database keeps its bytes, so no counter";
        // No settings object is left after the forced quit, even in the case that reaches
        // Voreinstellungen.
        EXPECT_EQ(GlobaleDaten::VorEin, nullptr);
        // Each forced quit shows exactly one message box.
        EXPECT_EQ(Seam().messages.size(), 1) << Seam().messages.join(QStringLiteral(" | ")).toStdString();
    }
}

// A start on a database file another instance has open (a process of its
// own) ends before anything touches the file: before the store edition's
// deletion, and before the check of the shared database file, which may
// fetch a copy over it. The file and its journal stay as they were.
TEST_F(ForcedQuit, AStartOnAFileAnotherInstanceHasOpenEndsBeforeAnythingTouchesIt)
{
    // Both editions are checked. In the store edition the file is moved to Documents/Projects.rsd
    // and the key is held, so a deletion question would follow if start-up got that far.
    for (const bool store : {false, true}) {
        SCOPED_TRACE(store ? "store edition, deletion asked for" : "download edition");
        TearDown();
        SetUp();
        QString datei = NeueDatenbank(QStringLiteral("Andere.rsd"));
        if (store) {
            SchreibeDatei(Resourcen() + QStringLiteral("/Store"), app::EditionNummer().toLatin1() + "\n");
            const QString dokumente = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            ASSERT_TRUE(QDir().mkpath(dokumente));
            ASSERT_TRUE(QFile::rename(datei, dokumente + QStringLiteral("/Projects.rsd")));
            datei = dokumente + QStringLiteral("/Projects.rsd");
            // Control held: the deletion would be asked for.
            fw::DesktopForTests::menuShortcutKey = 1;
        } else {
            // In the download edition, the preference file names the database.
            SchreibePref(SystemPrefOrdner(), 3, datei);
        }
        // The journal beside the file must also come through unchanged.
        SchreibeDatei(datei + QStringLiteral("-journal"), "journal");
        testsupport::Installation andere(testsupport::HaeltDatei(datei), [](std::string&) {});
        // Start-up runs only after the other instance reports that it is ready.
        ASSERT_TRUE(andere.Bereit());
        const QByteArray vorher = LeseDatei(datei);

        const Ende ende = Starte();

        EXPECT_FALSE(ende.eventLoop);
        // DateiSperren comes before DatenbankLoeschen and TesteSemaphore in the step order, so
        // ending there means no deletion question and no semaphore check.
        EXPECT_EQ(Schritte(protokoll_).last(), QStringLiteral("DateiSperren"));
        EXPECT_FALSE(protokoll_.contains(QStringLiteral("semaphore: teste")));
        EXPECT_TRUE(Seam().cautions.isEmpty()) << "the deletion was asked for";
        // The only message is the locked-database text after ErsetzeText.
        EXPECT_EQ(Seam().messages, QStringList{StringUtils::ErsetzeText(Debug::ResDBLocked())});
        EXPECT_EQ(LeseDatei(datei), vorher);
        EXPECT_EQ(LeseDatei(datei + QStringLiteral("-journal")), "journal");
    }
}

TEST_F(ForcedQuit, TheUnusableFolderGivesItsMessage)
{
    OrdnerUnbrauchbar();
    Starte();
    ASSERT_EQ(Seam().messages.size(), 1);
    EXPECT_EQ(Seam().messages.first(), QStringLiteral("It is not possible to write the preference file. \r\rPlease "
                                                      "check your system. Mac-Zolvo must be terminated."));
    // The config folder is not created, because .qttest is a plain file.
    EXPECT_FALSE(QFileInfo::exists(Home() + QStringLiteral("/.qttest/config")));
}

// ---- the store edition's fresh start

TEST_F(AppTest, TheStoreEditionDeletesItsDatabaseWithItsCompanionFilesWhenAsked)
{
    // A deletion needs the store edition, the key held and the Action answer; every other
    // combination leaves all four files in place.
    struct Fall {
        const char* name;
        bool store;
        bool controlKey;
        std::optional<fw::CautionAnswer> antwort; // none: no question expected
        bool geloescht;
    };
    const Fall faelle[] = {
        {"store, key held, delete", true, true, fw::CautionAnswer::Action, true},
        {"store, key held, cancel", true, true, fw::CautionAnswer::Cancel, false},
        {"store, no key", true, false, std::nullopt, false},
        {"download edition, key held", false, true, std::nullopt, false},
    };
    // The empty suffix is the database file itself; the other three are SQLite's companion files.
    const QStringList endungen{"", "-journal", "-wal", "-shm"};
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        TearDown();
        SetUp();
        if (fall.store)
            SchreibeDatei(Resourcen() + QStringLiteral("/Store"), app::EditionNummer().toLatin1() + "\n");
        const QString dokumente = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Documents must lie under the sandbox HOME, or the test would write into a real folder.
        ASSERT_TRUE(dokumente.startsWith(Home()));
        ASSERT_TRUE(QDir().mkpath(dokumente));
        for (const QString& endung : endungen)
            SchreibeDatei(dokumente + QStringLiteral("/Projects.rsd") + endung, "x");
        // 1 simulates the key being held, 0 the key not held.
        fw::DesktopForTests::menuShortcutKey = fall.controlKey ? 1 : 0;
        // The answer is queued before start-up, so the seam returns it when the question comes.
        if (fall.antwort)
            Seam().cautionAnswers.enqueue(*fall.antwort);

        // Stopping before ErstelleDebug means DatenbankLoeschen, the step just before it, has
        // already run.
        StarteBis(QStringLiteral("ErstelleDebug"));

        // A question is expected only in the cases that supply an answer.
        EXPECT_EQ(Seam().cautions.size(), fall.antwort ? 1 : 0);
        if (fall.antwort) {
            EXPECT_EQ(Seam().cautions.first().message,
                      QStringLiteral("With resetting xZolvo all values will be removed. Afterwards, you are able to "
                                     "enter all values."));
            EXPECT_EQ(Seam().cautions.first().actionCaption, QStringLiteral("Delete"));
        }
        for (const QString& endung : endungen)
            EXPECT_EQ(QFileInfo::exists(dokumente + QStringLiteral("/Projects.rsd") + endung), !fall.geloescht)
                << endung.toStdString();
    }
}

TEST_F(AppTest, ATranslationTableInTheResourcesFolderIsReadAtStartUp)
{
    // The language code is the part of the system locale name before the underscore; for example,
    // "de_DE" gives "de", so the table is de.txt.
    const QString sprache = QLocale::system().name().section(QLatin1Char('_'), 0, 0);
    SchreibeDatei(Resourcen() + QLatin1Char('/') + sprache + QStringLiteral(".txt"),
                  "app.ResUnhandled2\tunbekannter Fehler\n");
    // The halt comes at GetStoreVersion, the first step, so the table is read before any step
    // runs.
    StarteBis(QStringLiteral("GetStoreVersion"));
    // The key and its text are separated by a tab on one line, and the lookup returns that text.
    EXPECT_EQ(app::ResUnhandled2(), QStringLiteral("unbekannter Fehler"));
}

} // namespace
} // namespace apptest
