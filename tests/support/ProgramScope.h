#pragma once

// One test's program: everything the program shares (the open database and
// its type, the settings object, the globals of GlobaleDaten, the run state
// of the synchronisation, the scripted seam, the clock, the quit state, the
// translations, the debug log, the menu bar) set up fresh when the scope
// starts and put back when it ends, so that no test leaks into the next.
//
// A window's or module's tests over both engines are one fixture line and
// one instantiation line:
//
//     class ProjekteTest : public testsupport::ProgrammTest {};
//
//     TEST_P(ProjekteTest, ListsEveryEntry)
//     {
//         Programm().Db().SQLExecute(...);           // the open database
//         Programm().Seam().cautionAnswers << ...;    // answers to dialogs
//         Projekte::Instance().Aktualisiere();
//         EXPECT_EQ(Programm().Seam().messages, ...);
//     }
//
//     ZOLVO_BEIDE_DATENBANKEN(ProjekteTest);
//
// ProgrammTest opens a database made by the program's own creation code
// (tables, initial categories and creators, schema row) with a settings
// object on it; a fixture that needs another start overrides Aufbau().
// Tests without a fixture, or that need no database, hold a scope of their
// own:
//
//     testsupport::ProgramScope programm;                      // no database
//     testsupport::ProgramScope programm(Datenbank::Leer, Engine::PostgreSQL);
//     testsupport::ProgramScope programm(Datenbank::Angelegt, Engine::PostgreSQL, PgEinrichtung::Gehaertet);
//
// At its end the scope also fails the test for what a test must not leave:
// answers given to the scripted seam that nothing asked for, and menu item
// names bound by handlers (a window's MenuCommands(), the application's)
// that the menu bar installed at that time does not hold.

#include "support/Databases.h"
#include "support/ScriptedSeam.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

class Voreinstellungen;

namespace testsupport {

// The database a scope starts with.
enum class Datenbank {
    Keine,         // none is open
    Leer,          // an empty database of the engine
    Einstellungen, // an empty database with only the settings table, and the settings object
    Angelegt,      // a new database made by DBSchema::DBAnlegen, and the settings object
    Vorhanden,     // the database its set-up made, taken through the program's own checks, and the settings object
};

class ProgramScope {
public:
    explicit ProgramScope(Datenbank datenbank = Datenbank::Keine, Engine engine = Engine::SQLite,
                          PgEinrichtung einrichtung = PgEinrichtung::Test);
    ~ProgramScope();
    ProgramScope(const ProgramScope&) = delete;
    ProgramScope& operator=(const ProgramScope&) = delete;

    // Puts the program back to its start between the cases of one test: the
    // globals (an open database is closed), the clock and the quit state.
    // The seam, the log and the scope's database files stay.
    void Neustart();

    // Opens a database for the rest of the scope, when it started with none.
    // A server database is set up as asked: the program works as the
    // ordinary role on a hardened or ordinary one, its creation code too.
    void Oeffne(Datenbank datenbank, Engine engine = Engine::SQLite, PgEinrichtung einrichtung = PgEinrichtung::Test);

    // The scripted seam of the scope (the program's fw::Seam()).
    ScriptedSeam& Seam() { return *seam_; }
    // The open database (GlobaleDaten::Datenbank) and the settings object
    // (GlobaleDaten::VorEin); a test fails when there is none.
    fw::Connection& Db();
    Voreinstellungen& VorEin();
    // Another connection to the scope's database, as a second installation
    // has it.
    std::unique_ptr<fw::Connection> ZweiteVerbindung() const;
    // A connection to the scope's server database as the superuser, who sees
    // every session there, for the test's own look.
    std::unique_ptr<fw::Connection> Verwaltung() const;
    // The scope's server database, as its set-up made it.
    const PgTestDatabase& ServerDatenbank() const;
    // The folder of the database file (SQLite), else a temporary folder.
    QString Ordner() const;

    Engine GetEngine() const { return engine_; }
    bool IstServer() const { return engine_ == Engine::PostgreSQL; }
    // The database type code: 5 for the server, 3 for a file.
    qint64 Typ() const { return IstServer() ? 5 : 3; }

    // Fixes "now" for the rest of the scope.
    void SetzeJetzt(const QDateTime& jetzt);
    // What the debug log received since the scope started (the log is on and
    // writes no file, there being no preferences folder).
    const QStringList& LogLines() const { return log_; }
    void LeereLog() { log_.clear(); }

private:
    void Zuruecksetzen();

    Engine engine_;
    std::unique_ptr<EngineDatabase> datenbank_;
    std::unique_ptr<Voreinstellungen> vorEin_;
    mutable std::optional<QTemporaryDir> ordner_;
    SeamScope seam_;
    QStringList log_;
};

// A fixture over both engines with the program's scope; see above.
class ProgrammTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;
    // The database the fixture's tests start with.
    virtual Datenbank Aufbau() const { return Datenbank::Angelegt; }

    ProgramScope& Programm() { return *programm_; }
    bool IstServer() const { return GetParam() == Engine::PostgreSQL; }

private:
    std::optional<ProgramScope> programm_;
};

// Names the menu bar lacks among those bound since the last call; empties
// the record. With no menu bar installed nothing is missing.
QStringList UnbekannteMenueNamen();

} // namespace testsupport

// Runs a ProgrammTest fixture on SQLite and on PostgreSQL.
#define ZOLVO_BEIDE_DATENBANKEN(Fixture)                                                                               \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture,                                                                         \
                             ::testing::Values(testsupport::Engine::SQLite, testsupport::Engine::PostgreSQL),          \
                             testsupport::EngineName)
