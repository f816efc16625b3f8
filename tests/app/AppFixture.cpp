/*
 * Builds and tears down a sandbox for each start-up test: a temporary directory holding home, the
 * program folder and Resources, a fresh program scope, HOME pointed into the sandbox, and every
 * app hook replaced by a lambda that appends to protokoll_. SetUp must run before any start
 * helper, and TearDown undoes it with app_ destroyed first. The three start helpers differ in how
 * start-up ends: through the real event loop, by throwing Halt at a named step, or by catching the
 * quit unwind. The other helpers write preference files and databases, and open a second
 * connection from the globals the program set.
 */
#include "AppFixture.h"

#include "app/HauptMenue.h"
#include "db/DBSchema.h"
#include "db/DBWahl.h"
#include "db/PrefDatei.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Application.h"
#include "platform/text/Texts.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/MenuModel.h"
#include "platform/windows/Pictures.h"

#include <QDir>
#include <QFile>
#include <QTimer>

namespace apptest {
namespace {

// Thrown by the step observer in StarteBis to unwind out of app::Starte at a chosen step;
// StarteBis is the only place that catches it.
struct Halt {};

// What the program scope does not put back: the keys.
void Zuruecksetzen()
{
    // SetUp calls this after making a new program scope, and TearDown calls it after that scope is
    // gone, so both keys are back at -1 between cases; tests set them to 0 or 1 to simulate a key
    // state.
    HauptMenue::Verwerfen();
    fw::DesktopForTests::menuShortcutKey = -1;
    fw::DesktopForTests::shiftKey = -1;
}

} // namespace

void AppTest::SetUp()
{
    // A new temporary directory on every SetUp, so a case table that runs TearDown and SetUp
    // between cases never sees files from an earlier case.
    dir_.emplace();
    ASSERT_TRUE(dir_->isValid());
    programm_.emplace();
    protokoll_.clear();
    Zuruecksetzen();
    ASSERT_TRUE(QDir().mkpath(Home()));
    ASSERT_TRUE(QDir().mkpath(Resourcen()));
    // Whether HOME existed is kept apart from its value, so TearDown can unset it instead of
    // setting it to an empty string.
    hatteHome_ = qEnvironmentVariableIsSet("HOME");
    altHome_ = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(Home()));
    // The program folder points into the sandbox, so the Resources folder and a preference file
    // beside the program are looked for there.
    fw::SetProgramFolder(ProgrammOrdner());

    app::HooksZuruecksetzen();
    // Each step is logged with the "step: " prefix, which the tests' Schritte helper strips off
    // again.
    app::SchrittBeobachter = [this](const QString& schritt) { protokoll_ << QStringLiteral("step: ") + schritt; };
    app::StartFenster = {[this] { protokoll_ << QStringLiteral("start: zeigen"); },
                         [this] { protokoll_ << QStringLiteral("start: verbergen"); },
                         [this] { protokoll_ << QStringLiteral("start: schliessen"); }};
    app::HauptfensterZeigen = [this] { protokoll_ << QStringLiteral("hauptfenster"); };
    app::TesteSemaphore = [this] { protokoll_ << QStringLiteral("semaphore: teste"); };
    app::SchreibeSemaphore = [this] { protokoll_ << QStringLiteral("semaphore: schreibe"); };
    app::SyncImportDatei = [this](const QString& datei) { protokoll_ << QStringLiteral("sync: ") + datei; };

    // Default database choice: creates Gewaehlt.rsd with the program's own creation code,
    // connects, and installs it as the global local database. Tests wrap or replace it, and both
    // of its paths return false.
    waehleDB_ = [this] {
        gewaehlteDatenbank_ = NeueDatenbank(QStringLiteral("Gewaehlt.rsd"));
        auto conn = std::make_unique<fw::SQLiteConnection>(gewaehlteDatenbank_);
        // If the connection fails, the globals are left as they were.
        if (!conn->Connect())
            return false;
        GlobaleDaten::Datenbank = std::move(conn);
        GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
        GlobaleDaten::DatenbankPfad = gewaehlteDatenbank_;
        return false;
    };
    // The hook calls waehleDB_ only when it runs, so a test may replace waehleDB_ after SetUp and
    // the new function is the one used.
    app::WaehleDBFenster = [this] {
        protokoll_ << QStringLiteral("waehleDB");
        return waehleDB_();
    };
}

void AppTest::TearDown()
{
    // The application is destroyed first, before the hooks and the program scope are reset.
    app_.reset();
    app::HooksZuruecksetzen();
    programm_.reset();
    Zuruecksetzen();
    fw::SetProgramFolder(QString());
    if (hatteHome_)
        qputenv("HOME", altHome_);
    else
        qunsetenv("HOME");
    dir_.reset();
}

AppTest::Ende AppTest::Starte(const QStringList& argumente)
{
    Ende ende;
    // Entering the event loop runs this at once and leaves it again; a
    // start-up that quit before the loop never runs it.
    QObject waechter;
    // A zero timer fires only once the event loop processes events. If start-up quits before the
    // loop, eventLoop stays false, and destroying waechter at the end of this function cancels the
    // pending call.
    QTimer::singleShot(0, &waechter, [&ende] {
        ende.eventLoop = true;
        fw::Quit();
    });
    // RunApplication's return value becomes the exit code; the forced-quit tests expect 0 here.
    ende.code = fw::RunApplication(*fw::Application::instance(), [&](fw::Application&) {
        app_ = std::make_unique<app>();
        app_->Starte(argumente);
    });
    return ende;
}

void AppTest::StarteBis(const QString& schritt)
{
    // The current observer is kept and wrapped, so steps before the target are still logged but
    // the target step itself is not.
    auto protokolliere = app::SchrittBeobachter;
    app::SchrittBeobachter = [&](const QString& naechster) {
        if (naechster == schritt)
            throw Halt{};
        protokolliere(naechster);
    };
    app_ = std::make_unique<app>();
    try {
        app_->Starte();
        // Control gets here only if start-up finished without announcing the step, which counts as
        // a test failure.
        ADD_FAILURE() << "start-up never reached " << schritt.toStdString();
    } catch (const Halt&) {
    }
    // The original observer is put back whether or not Halt was thrown.
    app::SchrittBeobachter = protokolliere;
}

bool AppTest::StarteGanz(const QStringList& argumente)
{
    app_ = std::make_unique<app>();
    try {
        app_->Starte(argumente);
    } catch (const fw::QuitUnwind&) {
        return false;
    }
    return !fw::QuitRequested();
}

QString AppTest::PrefDatei(const QString& ordner) const
{
    // Joins the folder with the preference file name, after StringUtils::ErsetzeText has been
    // applied to that name.
    return QDir(ordner).filePath(StringUtils::ErsetzeText(GlobaleDaten::PrefDateiName()));
}

void AppTest::SchreibePref(const QString& ordner, qint64 typ, const QString& pfad, const fw::ServerParams& server)
{
    PrefDatei::Inhalt inhalt;
    inhalt.typ = typ;
    inhalt.pfad = pfad;
    inhalt.name = server.database;
    inhalt.host = server.host;
    inhalt.port = server.port;
    inhalt.userName = server.user;
    inhalt.password = server.password;
    ASSERT_TRUE(QDir().mkpath(ordner));
    QFile f(PrefDatei(ordner));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes are encoded by PrefDatei::Kodiere from the fields filled in above.
    f.write(PrefDatei::Kodiere(inhalt));
}

QString AppTest::NeueDatenbank(const QString& name)
{
    const QString pfad = Datei(name);
    // The global database path is saved and restored around DBAnlegen, so making a test database
    // does not change which database the globals name.
    const QString vorher = GlobaleDaten::DatenbankPfad;
    EXPECT_TRUE(DBSchema::DBAnlegen(pfad, DBSchema::TypLokal));
    GlobaleDaten::DatenbankPfad = vorher;
    return pfad;
}

std::unique_ptr<fw::Connection> AppTest::ZweiteVerbindung() const
{
    std::unique_ptr<fw::Connection> conn;
    // Types above 3 are opened as PostgreSQL with the global server fields; 3 and below open the
    // local file at DatenbankPfad. For example, SchreibePref with typ 3 leads to an SQLite
    // connection here.
    if (GlobaleDaten::DatenbankTyp > 3) {
        fw::ServerParams server;
        server.database = GlobaleDaten::DatenbankName;
        server.host = GlobaleDaten::DatenbankHost;
        server.port = int(GlobaleDaten::DatenbankPort);
        server.user = GlobaleDaten::DatenbankUserName;
        server.password = GlobaleDaten::DatenbankPassword;
        conn = std::make_unique<fw::PostgreSQLConnection>(server);
    } else {
        conn = std::make_unique<fw::SQLiteConnection>(GlobaleDaten::DatenbankPfad);
    }
    EXPECT_TRUE(conn->Connect());
    return conn;
}

QString Einstellung(fw::Connection& db, const QString& feld)
{
    fw::RowSet rs =
        db.SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = ? and Nummer = 1"), {feld});
    // Returns an empty string unless exactly one row matches, so both zero rows and duplicate rows
    // give an empty string.
    return rs.RecordCount() == 1 ? rs.Text(QStringLiteral("Wert")) : QString();
}

} // namespace apptest
