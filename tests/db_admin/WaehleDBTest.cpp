/*
 * Checks the start window that opens or creates either a local SQLite file or a PostgreSQL server
 * database. Each test builds WaehleDB, picks the type through Typ's list index and clicks Open,
 * New or Quit. File dialogs are answered from the seam's fileAnswers queue, and nested modal
 * dialogs through ModalScript handlers. Results are read from the GlobaleDaten settings, from the
 * window's IsClosed and ProgBeenden, and from the seam's messages. Refusals either keep the window
 * open with one message or throw fw::QuitUnwind with ForceQuit set. The chosen file's bytes are
 * compared before and after to show it was not written.
 */
#include "db_admin/WaehleDB.h"

#include "db/DBSchema.h"
#include "db_admin/KopiereDBLokal.h"
#include "db_admin/KopiereDBServer.h"
#include "db_admin/ServerEingabe.h"
#include "foundation/Debug.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Quit.h"
#include "platform/controls/PopupMenu.h"
#include "platform/windows/MenuModel.h"
#include "support/Databases.h"
#include "support/Installationen.h"
#include "support/ModalScript.h"
#include "support/OeffnenFixture.h"
#include "support/ProgramScope.h"
#include "support/QtPrinting.h"
#include "support/ServerDialog.h"
#include "support/WindowShots.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::Tippe;

using oeffnentest::Bytes;

// Where no server answers.
fw::ServerParams Unerreichbar()
{
    // The fields are host, port, database, user and password, in the order the connection error
    // message lists them as Host, Port, DatabaseName and UserName.
    return {QStringLiteral("127.0.0.1"), 1, QStringLiteral("projekte"), QStringLiteral("ich"),
            QStringLiteral("geheim")};
}

// Returns the path so a file can be written inside an initializer list. A failed open fails the
// test, but the path is still returned.
QString Datei(const QString& pfad, const QByteArray& inhalt)
{
    QFile f(pfad);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
    return pfad;
}

class WaehleDBTest : public ::testing::Test {
protected:
    // Registers the file types before each window is built, since the tests check the file
    // dialog's filter.
    void SetUp() override { FileTypes::_Initialize(); }

    testsupport::ScriptedSeam& Seam() { return programm_.Seam(); }
    QString Pfad(const QString& name) const { return dir_.filePath(name); }

    testsupport::ProgramScope programm_;
    // Temporary folder for the test's database files, removed together with the fixture.
    QTemporaryDir dir_;
};

TEST_F(WaehleDBTest, OpensOnTheLocalTypeWithItsTexts)
{
    WaehleDB w;
    EXPECT_EQ(w.windowTitle(), QString("Choose database"));
    EXPECT_EQ(w.size(), QSize(513, 280));
    ASSERT_EQ(w.Typ()->ListCount(), 2);
    EXPECT_EQ(w.Typ()->List(0), QString("Local database (Standard)"));
    EXPECT_EQ(w.Typ()->List(1), QString("PostgreSQL Server"));
    EXPECT_EQ(w.Typ()->ListIndex(), 0);
    EXPECT_EQ(w.TypText()->text(), QString("Database type:"));
    EXPECT_EQ(w.Beenden()->text(), QString("Quit"));
    EXPECT_EQ(w.Neu()->text(), QString("New"));
    EXPECT_EQ(w.Auswaehlen()->text(), QString("Open"));
    EXPECT_TRUE(w.Auswaehlen()->isDefault());
    EXPECT_TRUE(w.Hinweistext()->text().contains(QLatin1String("You have now  the possibility")));
    EXPECT_TRUE(testsupport::LayoutDifferences(w).isEmpty())
        << testsupport::LayoutDifferences(w).join("; ").toStdString();
}

TEST_F(WaehleDBTest, TheAboutItemIsOffWhileTheWindowIsInFront)
{
    // A menu bar holding only the About item. The test checks that UpdateMenuEnabling turns it off
    // while this window is in front.
    auto leiste = fw::MenuItem::Create(QString(), QString());
    leiste->Append(fw::MenuItem::Create(QStringLiteral("AppleAbout"), QStringLiteral("About")));
    fw::SetApplicationMenuBar(leiste);
    WaehleDB w;
    fw::SetFrontMenuWindowForTest(&w);
    fw::UpdateMenuEnabling();
    EXPECT_FALSE(fw::FindMenuItem(QStringLiteral("AppleAbout"))->Enabled());
    // Cleared before w goes out of scope, so no later test sees a pointer to a destroyed window.
    fw::SetFrontMenuWindowForTest(nullptr);
}

TEST_F(WaehleDBTest, QuitEscapeAndAWindowCloseAllQuit)
{
    const std::pair<const char*, std::function<void(WaehleDB&)>> wege[] = {
        {"Quit", [](WaehleDB& w) { w.Beenden()->click(); }},
        {"Escape", [](WaehleDB& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"window close", [](WaehleDB& w) { w.close(); }},
    };
    for (const auto& [weg, tue] : wege) {
        SCOPED_TRACE(weg);
        // Reset on each pass because the previous pass set ForceQuit.
        GlobaleDaten::ForceQuit = false;
        GlobaleDaten::DatenbankPfad = QStringLiteral("/bleibt.rsd");
        WaehleDB w;
        w.show();
        tue(w);
        EXPECT_TRUE(w.ProgBeenden());
        EXPECT_TRUE(GlobaleDaten::ForceQuit);
        EXPECT_TRUE(w.IsClosed());
        EXPECT_FALSE(GlobaleDaten::Datenbank);
        // Quitting leaves the stored path alone and connects nothing.
        EXPECT_EQ(GlobaleDaten::DatenbankPfad, QString("/bleibt.rsd"));
        EXPECT_TRUE(Seam().shown.isEmpty());
    }
}

TEST_F(WaehleDBTest, ZeigeRunsTheWindowAndReturnsWhetherTheUserQuit)
{
    testsupport::ModalScript script;
    script.On<WaehleDB>("WaehleDB", [](WaehleDB& w) { w.Beenden()->click(); });
    // Zeige runs the window modally and returns true here because the script clicks Quit.
    EXPECT_TRUE(WaehleDB::Zeige());
}

TEST_F(WaehleDBTest, OpenLocalCancelledLeavesTheWindowOpenAndNoDatabase)
{
    const QString alt = oeffnentest::NeueDatenbank(Pfad("Alt.rsd"));
    // An already connected database, to show that Open drops it.
    GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(alt);
    ASSERT_TRUE(GlobaleDaten::Datenbank->Connect());
    WaehleDB w;
    Seam().fileAnswers << QString();
    w.Auswaehlen()->click();
    EXPECT_FALSE(w.IsClosed());
    EXPECT_FALSE(w.ProgBeenden());
    // The old connection is gone even though the file dialog was cancelled; the window stays open
    // for another choice.
    EXPECT_FALSE(GlobaleDaten::Datenbank);
    ASSERT_EQ(Seam().fileFilters.size(), 1);
    // One filter list was passed, and its first filter offers only the rsd extension.
    EXPECT_EQ(Seam().fileFilters[0][0].extensions, QStringList({"rsd"}));
}

TEST_F(WaehleDBTest, AFileThatIsNoDatabaseOfTheProgramIsRefusedAndLeftAsItIs)
{
    QString fremd = Pfad("Fremd.rsd");
    {
        // A well-formed SQLite file whose only table belongs to no schema of the program.
        fw::SQLiteConnection::CreateDatabaseFile(fremd);
        fw::SQLiteConnection c(fremd);
        ASSERT_TRUE(c.Connect());
        c.SQLExecute(QStringLiteral("create table Kunden (Name text)"));
    }
    // SQLite reads the longer text file as no database at all, the way it
    // reads a damaged one; the user still hears one message, the window's.
    const std::pair<const char*, QString> faelle[] = {
        {"a text file", Datei(Pfad("Text.rsd"), "Dies ist keine Datenbank.\n")},
        {"a text file of some pages",
         Datei(Pfad("Notiz.rsd"), QByteArray("Dies ist keine Datenbank, nur eine Notiz.\n").repeated(80))},
        {"an empty file", Datei(Pfad("Leer.rsd"), QByteArray())},
        {"another program's SQLite file", fremd},
    };
    // Every case ends with the same single message, the window still open, no database, no forced
    // quit and unchanged bytes.
    for (const auto& [was, datei] : faelle) {
        SCOPED_TRACE(was);
        // Cleared per pass so the list comparison sees only this pass's message.
        Seam().messages.clear();
        const QByteArray vorher = Bytes(datei);
        WaehleDB w;
        Seam().fileAnswers << datei;
        w.Auswaehlen()->click();
        EXPECT_EQ(Seam().messages, QStringList{"You selected no valid database."});
        EXPECT_FALSE(w.IsClosed());
        EXPECT_FALSE(GlobaleDaten::Datenbank);
        EXPECT_EQ(Bytes(datei), vorher);
        EXPECT_FALSE(GlobaleDaten::ForceQuit);
    }
}

TEST_F(WaehleDBTest, ANewerSchemaIsRefusedWithAForcedQuit)
{
    const QString datei = oeffnentest::NeueDatenbank(Pfad("Neuer.rsd"));
    {
        fw::SQLiteConnection c(datei);
        ASSERT_TRUE(c.Connect());
        // Schema 11 is above the 10 that a freshly built database carries, as the server test
        // further down checks.
        oeffnentest::SetzeSchemaZeilen(c, {QStringLiteral("11")});
    }
    const QByteArray vorher = Bytes(datei);
    WaehleDB w;
    Seam().fileAnswers << datei;
    // The refusal leaves the click through a QuitUnwind exception, not through a return.
    EXPECT_THROW(w.Auswaehlen()->click(), fw::QuitUnwind);
    EXPECT_TRUE(GlobaleDaten::ForceQuit);
    EXPECT_EQ(Seam().messages.size(), 1);
    EXPECT_FALSE(GlobaleDaten::Datenbank);
    EXPECT_EQ(Bytes(datei), vorher);
}

// A file another instance has open (a process of its own) is refused at
// start as the opening refuses it: the message, the forced quit, the file
// untouched and not connected.
TEST_F(WaehleDBTest, AFileAnotherInstanceHasOpenIsRefusedWithAForcedQuit)
{
    const QString datei = oeffnentest::NeueDatenbank(Pfad("Andere.rsd"));
    // Another process holds the file open; the test goes on only once that process reports ready.
    testsupport::Installation andere(testsupport::HaeltDatei(datei), [](std::string&) {});
    ASSERT_TRUE(andere.Bereit());
    const QByteArray vorher = Bytes(datei);
    WaehleDB w;
    Seam().fileAnswers << datei;
    EXPECT_THROW(w.Auswaehlen()->click(), fw::QuitUnwind);
    EXPECT_TRUE(GlobaleDaten::ForceQuit);
    // Exactly one message, the locked-database text after ErsetzeText.
    EXPECT_EQ(Seam().messages, QStringList{StringUtils::ErsetzeText(Debug::ResDBLocked())});
    EXPECT_FALSE(GlobaleDaten::Datenbank);
    EXPECT_EQ(Bytes(datei), vorher);
}

TEST_F(WaehleDBTest, AGoodFileBecomesTheLocalDatabase)
{
    const QString datei = oeffnentest::NeueDatenbank(Pfad("Gut.rsd"));
    // Set to server first, so the check below shows that opening a file switches the type to
    // local.
    GlobaleDaten::DatenbankTyp = DBSchema::TypServer;
    WaehleDB w;
    Seam().fileAnswers << datei;
    w.Auswaehlen()->click();
    EXPECT_TRUE(w.IsClosed());
    EXPECT_FALSE(w.ProgBeenden());
    ASSERT_TRUE(GlobaleDaten::Datenbank);
    EXPECT_TRUE(GlobaleDaten::Datenbank->IsConnected());
    EXPECT_EQ(GlobaleDaten::Datenbank->GetEngine(), fw::Connection::Engine::SQLite);
    EXPECT_EQ(GlobaleDaten::DatenbankTyp, DBSchema::TypLokal);
    // The path is stored with native separators.
    EXPECT_EQ(GlobaleDaten::DatenbankPfad, QDir::toNativeSeparators(datei));
    EXPECT_TRUE(Seam().messages.isEmpty());
}

TEST_F(WaehleDBTest, AnUnreachableServerShowsTheMaskedMessageAndKeepsEverything)
{
    // Open and New take the same path for the server type, so both are run.
    for (const bool neu : {false, true}) {
        SCOPED_TRACE(neu ? "New" : "Open");
        // Drops the entry kept from the previous pass, so the first dialog starts from the stored
        // settings.
        ServerEingabe::VergissEingabe();
        Seam().messages.clear();
        GlobaleDaten::DatenbankHost = QStringLiteral("gespeichert");
        GlobaleDaten::DatenbankPort = 5432;
        WaehleDB w;
        w.Typ()->SetListIndex(1);
        QString wiedergezeigt;
        testsupport::ModalScript script;
        // Handlers are used in order. The first types the unreachable values and confirms; the
        // second answers the next try, records what the dialog shows, and cancels.
        script
            .On<ServerEingabe>("ServerEingabe",
                               [](ServerEingabe& d) {
                                   Tippe(d, Unerreichbar());
                                   d.OK()->click();
                               })
            .On<ServerEingabe>("ServerEingabe", [&](ServerEingabe& d) {
                wiedergezeigt = d.Host()->text() + "|" + d.Port()->text() + "|" + d.Passwort()->text();
                d.Abbrechen()->click();
            });
        (neu ? w.Neu() : w.Auswaehlen())->click();
        // The password of six characters also appears as eight asterisks.
        EXPECT_EQ(Seam().messages,
                  QStringList({"Error connecting Server\r\rIt is not possible to connect to the server:\r\r    "
                               "DatabaseName: projekte\r    Host: 127.0.0.1\r    Port: 1\r    UserName: ich\r    "
                               "Password: ********"}));
        EXPECT_FALSE(w.IsClosed());
        // The stored host and port survive the failed connect.
        EXPECT_EQ(GlobaleDaten::DatenbankHost, QString("gespeichert"));
        EXPECT_EQ(GlobaleDaten::DatenbankPort, 5432);
        EXPECT_FALSE(GlobaleDaten::Datenbank);

        // The next try shows what was entered.
        (neu ? w.Neu() : w.Auswaehlen())->click();
        // The retry shows the values typed before, not the stored gespeichert and 5432.
        EXPECT_EQ(wiedergezeigt, QString("127.0.0.1|1|geheim"));
        EXPECT_FALSE(w.IsClosed());
    }
}

TEST_F(WaehleDBTest, NewServerBuildsTheSchemaAndConnectsAsTheServerDatabase)
{
    testsupport::PgTestDatabase server;
    GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
    WaehleDB w;
    w.Typ()->SetListIndex(1);
    testsupport::ModalScript script;
    script
        .On<ServerEingabe>("ServerEingabe",
                           [&](ServerEingabe& d) {
                               Tippe(d, server.Params());
                               d.OK()->click();
                           })
        .On<KopiereDBServer>("KopiereDBServer", [](KopiereDBServer& k) { k.Abbrechen()->click(); });
    w.Neu()->click();

    EXPECT_TRUE(w.IsClosed());
    EXPECT_FALSE(w.ProgBeenden());
    ASSERT_TRUE(GlobaleDaten::Datenbank);
    EXPECT_EQ(GlobaleDaten::Datenbank->GetEngine(), fw::Connection::Engine::PostgreSQL);
    EXPECT_EQ(GlobaleDaten::DatenbankTyp, DBSchema::TypServer);
    EXPECT_EQ(GlobaleDaten::DatenbankName, server.Params().database);
    EXPECT_EQ(GlobaleDaten::DatenbankPort, server.Params().port);
    EXPECT_GT(oeffnentest::Anzahl(*GlobaleDaten::Datenbank, QStringLiteral("Kategorien")), 0);
    // A new database carries schema version 10.
    EXPECT_EQ(oeffnentest::Wert(*GlobaleDaten::Datenbank, QStringLiteral("Schema")), QString("10"));
    EXPECT_TRUE(Seam().messages.isEmpty());
}

TEST_F(WaehleDBTest, OpenServerConnectsAsTheServerDatabase)
{
    testsupport::PgTestDatabase server;
    {
        auto c = server.Connect();
        // The schema is built beforehand so that Open finds a database of the program on the
        // server.
        ASSERT_TRUE(DBSchema::DBAnlegen(*c, DBSchema::TypServer));
    }
    WaehleDB w;
    w.Typ()->SetListIndex(1);
    testsupport::ModalScript script;
    script.On<ServerEingabe>("ServerEingabe", [&](ServerEingabe& d) {
        Tippe(d, server.Params());
        d.OK()->click();
    });
    w.Auswaehlen()->click();
    EXPECT_TRUE(w.IsClosed());
    ASSERT_TRUE(GlobaleDaten::Datenbank);
    EXPECT_EQ(GlobaleDaten::DatenbankTyp, DBSchema::TypServer);
    EXPECT_EQ(GlobaleDaten::DatenbankUserName, server.Params().user);
}

// The copy window appears only when the previous type was server and both the host and the
// database name are non-empty. Each later case drops one of these conditions.
TEST_F(WaehleDBTest, NewLocalOffersTheServerCopyOnlyWhenAServerWasOpen)
{
    struct Fall {
        const char* was;
        qint64 typ;
        QString host, name;
        bool kopierfenster;
    };
    const Fall faelle[] = {
        {"a server was open", DBSchema::TypServer, "h", "n", true},
        {"no host", DBSchema::TypServer, "", "n", false},
        {"no database name", DBSchema::TypServer, "h", "", false},
        {"a file was open", DBSchema::TypLokal, "h", "n", false},
    };
    int i = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        GlobaleDaten::DatenbankTyp = f.typ;
        GlobaleDaten::DatenbankHost = f.host;
        GlobaleDaten::DatenbankName = f.name;
        // A fresh file per pass (Neu1.rsd, Neu2.rsd and so on), so each New creates a new
        // database.
        const QString datei = Pfad(QStringLiteral("Neu%1.rsd").arg(++i));
        Seam().fileAnswers << datei;
        WaehleDB w;
        testsupport::ModalScript script;
        // The handler is registered only when the copy window is expected. Seen then proves it
        // appeared in exactly those cases.
        if (f.kopierfenster)
            script.On<KopiereDBLokal>("KopiereDBLokal", [](KopiereDBLokal& k) { k.Abbrechen()->click(); });
        w.Neu()->click();
        EXPECT_TRUE(w.IsClosed());
        EXPECT_EQ(GlobaleDaten::DatenbankTyp, DBSchema::TypLokal);
        // The stored path uses native separators, so it is converted back before comparing.
        EXPECT_EQ(QDir::fromNativeSeparators(GlobaleDaten::DatenbankPfad), datei);
        ASSERT_TRUE(GlobaleDaten::Datenbank);
        EXPECT_TRUE(GlobaleDaten::Datenbank->IsConnected());
        EXPECT_EQ(script.Seen(), f.kopierfenster ? QStringList({"KopiereDBLokal"}) : QStringList());
    }
}

TEST_F(WaehleDBTest, NewLocalCancelledKeepsTheWindowOpen)
{
    WaehleDB w;
    // An empty answer stands for a cancelled file dialog.
    Seam().fileAnswers << QString();
    w.Neu()->click();
    EXPECT_FALSE(w.IsClosed());
    EXPECT_FALSE(GlobaleDaten::Datenbank);
}

// At start-up the program's own folder is no place to look for a database:
// the dialogs start in the documents folder, and then where the user last
// chose a database file.
TEST_F(WaehleDBTest, TheFileDialogsStartInTheDocumentsFolderThenWhereADatabaseWasChosen)
{
    const QString dokumente = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString datei = oeffnentest::NeueDatenbank(Pfad("Gut.rsd"));
    {
        WaehleDB w;
        Seam().fileAnswers << datei;
        w.Auswaehlen()->click();
        ASSERT_TRUE(w.IsClosed());
    }
    // The first dialog started once, in the documents folder.
    EXPECT_EQ(Seam().startPaths, QStringList{dokumente});
    WaehleDB w;
    Seam().fileAnswers << QString();
    w.Neu()->click();
    // After a file was chosen, New suggests Projects.rsd in that file's folder.
    EXPECT_EQ(Seam().suggestedPaths, QStringList{Pfad("Projects.rsd")});
}

} // namespace
