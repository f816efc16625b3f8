/*
 * Sets up the program's shared state around one test and puts it back afterwards. The constructor
 * clears the globals, sends the debug log into the scope's own list and empties the record of
 * bound menu names, then opens the database. The destructor checks that record against the menu
 * bar, clears the globals again, and frees the settings object and then the database. Oeffne
 * creates the EngineDatabase, stores its connection in GlobaleDaten and then builds the tables the
 * caller asked for. ProgrammTest makes one scope per test from its Aufbau() and its engine
 * parameter.
 */
#include "support/ProgramScope.h"

#include "app/HauptMenue.h"
#include "db/DBAktualisieren.h"
#include "db/DBSchema.h"
#include "db/DBWahl.h"
#include "db/Voreinstellungen.h"
#include "db_admin/ImportDB.h"
#include "db_admin/ServerEingabe.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "platform/application/Application.h"
#include "platform/application/Clock.h"
#include "platform/text/Texts.h"
#include "platform/windows/MenuModel.h"
#include "sync/Synchronisieren.h"
#include "ui_common/MenueNamen.h"

#include <algorithm>
#include <iterator>

namespace testsupport {

namespace {

// Makes only the settings table, with column types for the engine; on the server its primary key
// over Feld and Nummer is added by a second statement.
void ErstelleVoreinstellung(fw::Connection& db)
{
    const bool server = db.GetEngine() == fw::Connection::Engine::PostgreSQL;
    db.SQLExecute(DBSchema::CreateTable(DBSchema::TabelleNamens(QStringLiteral("Voreinstellung")),
                                        server ? DBSchema::TypServer : DBSchema::TypLokal));
    if (server)
        db.SQLExecute(
            QStringLiteral("ALTER TABLE Voreinstellung ADD CONSTRAINT Voreinstellung_pKey PRIMARY KEY(Feld, Nummer)"));
}

} // namespace

ProgramScope::ProgramScope(Datenbank datenbank, Engine engine, PgEinrichtung einrichtung) : engine_(engine)
{
    // Clears whatever an earlier test left before anything is set, so the scope starts from the
    // program's defaults.
    Zuruecksetzen();
    GlobaleDaten::DebugAusgeben = true;
    Debug::SetSystemLogSink([this](const QString& line) { log_ << line; });
    // Discards names bound before the scope, so the destructor's check sees only this test's
    // bindings.
    fw::TakeBoundMenuItemNames();
    try {
        Oeffne(datenbank, engine, einrichtung);
    } catch (...) {
        // No destructor runs for a scope never made: what it set for the
        // program, its own log among it, must not outlive it into the next test.
        Zuruecksetzen();
        throw;
    }
}

void ProgramScope::Oeffne(Datenbank datenbank, Engine engine, PgEinrichtung einrichtung)
{
    if (datenbank == Datenbank::Keine)
        return;
    // A second open is refused rather than replacing the database whose connection the globals
    // already hold.
    if (datenbank_)
        throw std::runtime_error("the test's program has a database already");
    engine_ = engine;
    datenbank_ = std::make_unique<EngineDatabase>(engine, einrichtung);
    // Db() finds the connection through this global; Typ() gives 5 for PostgreSQL and 3 for
    // SQLite.
    GlobaleDaten::Datenbank = datenbank_->Connect();
    GlobaleDaten::DatenbankTyp = Typ();
    // Leer stops here, with no tables and no settings object.
    if (datenbank == Datenbank::Leer)
        return;
    if (datenbank == Datenbank::Einstellungen)
        ErstelleVoreinstellung(Db());
    else if (datenbank == Datenbank::Vorhanden) {
        // A database the program rejects is recorded as a failure, but the scope still goes on, so
        // the test runs and reports its own failures too.
        if (DBAktualisieren::PruefeUndAktualisiereOhneBeenden(Db(), Typ()) != DBAktualisieren::Pruefung::Brauchbar)
            ADD_FAILURE() << "the program does not take the database its set-up made";
    } else if (!DBSchema::DBAnlegen(Db(), Typ()))
        ADD_FAILURE() << "the program could not create its database";
    // Every kind past Leer ends with a settings object made without a preferences file; the scope
    // owns it and GlobaleDaten::VorEin points to it.
    vorEin_ = std::make_unique<Voreinstellungen>(Voreinstellungen::OhnePrefDatei{});
    GlobaleDaten::VorEin = vorEin_.get();
}

void ProgramScope::Neustart()
{
    // datenbank_ is kept here, so Oeffne after Neustart throws because a database is still held.
    Zuruecksetzen();
    vorEin_.reset();
    GlobaleDaten::DebugAusgeben = true;
    // The sink must be set again because Zuruecksetzen cleared it; without this, LogLines would
    // stop collecting.
    Debug::SetSystemLogSink([this](const QString& line) { log_ << line; });
}

ProgramScope::~ProgramScope()
{
    // This runs first, while the test's menu bar is still installed; after Zuruecksetzen there is
    // no bar, and nothing would be reported.
    for (const QString& name : UnbekannteMenueNamen())
        ADD_FAILURE() << "a handler is bound to the menu item name \"" << name.toStdString()
                      << "\", which the menu bar does not hold";
    // The globals are cleared before vorEin_ and datenbank_ are freed, so GlobaleDaten no longer
    // points at them when they go.
    Zuruecksetzen();
    vorEin_.reset();
    datenbank_.reset();
}

void ProgramScope::Zuruecksetzen()
{
    GlobaleDaten::Zuruecksetzen();
    Synchronisieren::Zuruecksetzen();
    DBWahl::WaehleDB = nullptr;
    ServerEingabe::VergissEingabe();
    ImportDB::NachKopierBlock = nullptr;
    Debug::SetSystemLogSink({});
    fw::SetFixedNow(QDateTime());
    fw::ClearTranslations();
    fw::SetApplicationMenuBar(nullptr);
    fw::SetFrontMenuWindowForTest(nullptr);
    fw::ResetQuitState();
}

fw::Connection& ProgramScope::Db()
{
    // Reads the global rather than datenbank_, so it returns whatever connection the program holds
    // at the moment.
    if (!GlobaleDaten::Datenbank)
        throw std::runtime_error("the test's program has no open database");
    return *GlobaleDaten::Datenbank;
}

Voreinstellungen& ProgramScope::VorEin()
{
    if (!GlobaleDaten::VorEin)
        throw std::runtime_error("the test's program has no settings object");
    return *GlobaleDaten::VorEin;
}

std::unique_ptr<fw::Connection> ProgramScope::ZweiteVerbindung() const
{
    if (!datenbank_)
        throw std::runtime_error("the test's program has no database");
    // Each call opens a new connection to the same database, owned by the caller.
    return datenbank_->Connect();
}

std::unique_ptr<fw::Connection> ProgramScope::Verwaltung() const
{
    return ServerDatenbank().ConnectAdmin();
}

const PgTestDatabase& ProgramScope::ServerDatenbank() const
{
    if (!datenbank_ || !datenbank_->Server())
        throw std::runtime_error("the test's program has no server database");
    return *datenbank_->Server();
}

QString ProgramScope::Ordner() const
{
    if (datenbank_ && !datenbank_->Folder().isEmpty())
        return datenbank_->Folder();
    // The temporary folder is made on first use and kept for the scope's lifetime, so later calls
    // return the same path.
    if (!ordner_)
        ordner_.emplace();
    return ordner_->path();
}

void ProgramScope::SetzeJetzt(const QDateTime& jetzt)
{
    fw::SetFixedNow(jetzt);
}

void ProgrammTest::SetUp()
{
    programm_.emplace(Aufbau(), GetParam());
}

void ProgrammTest::TearDown()
{
    // Resetting here runs the destructor's checks while the test is still current, so their
    // failures count against it.
    programm_.reset();
}

QStringList UnbekannteMenueNamen()
{
    QStringList fehlend;
    // Taking the names empties the record, so the next call reports only names bound after this
    // one.
    const QStringList gebunden = fw::TakeBoundMenuItemNames();
    const fw::MenuItem* leiste = fw::ApplicationMenuBar();
    if (!leiste)
        return fehlend;
    // The items the edition removes from the program's own bar at start-up
    // (Menue::SetMenuOS) keep their application handlers: there every name
    // the bar was built with is known.
    auto vomProgramm = [leiste](const QString& name) {
        // A name from MenueNamen::Alle counts as known only when the installed bar is the
        // program's own main menu; the comparison ignores case.
        return HauptMenue::IstInstance(leiste) &&
               std::any_of(std::begin(MenueNamen::Alle), std::end(MenueNamen::Alle),
                           [&](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; });
    };
    for (const QString& name : gebunden) {
        // A name bound several times is listed once.
        if (!leiste->Find(name) && !vomProgramm(name) && !fehlend.contains(name))
            fehlend << name;
    }
    return fehlend;
}

} // namespace testsupport
