#pragma once

#include "platform/database/Database.h"
#include "support/PgServer.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// How the server is set up for a test's database.
enum class PgEinrichtung {
    // As for the tests: the program connects as the superuser.
    Test,
    // As a careful administrator sets it up: the database is owned by the
    // ordinary login role of support/PgServer.h (no superuser, no right to
    // read the others' sessions or to signal them), the program connects as
    // that role, and the server's view of the sessions is closed to PUBLIC
    // in that database (REVOKE SELECT ON pg_catalog.pg_stat_activity FROM
    // PUBLIC, which holds in that database only, so the other tests on the
    // server go on as before).
    Gehaertet,
    // The same ordinary role owning the database and the program connecting
    // as it, the view of the sessions left open as the server ships it: the
    // role sees and may end its own sessions, and no other role's.
    Gewoehnlich,
    // A database owned by another role (no login) that gives the program's
    // ordinary role the schema "app" to work in, as on a shared server. Its
    // owner's search path, set on the database, is "app, schatten,
    // pg_catalog": the schema "schatten" holds operators and functions of
    // the catalog's names and argument types (= for text and for integer,
    // < and >= for text, lower(text), count(*) and max(text)), each of
    // which counts its calls (SchattenAufrufe, support/Schatten.h) and
    // answers wrongly (= and the comparisons hold for everything).
    FremderEigner,
    // Three servers the README's advice to the administrator must hold on.
    // On each, a role other than the program's has put into "public" an
    // operator = for varchar that holds for every pair, and a
    // format(text, name), which an administrator's look at the catalog on
    // the server's default search path would call; each counts its calls
    // (AnleitungAufrufe) and sets the password of whoever calls it (the test
    // server's superuser spared: the other tests connect as it). The
    // program connects as a login role of its own (made for the test,
    // dropped with the database, its password the test's). Then the README's
    // commands (Anleitung) run in psql as the superuser, connected to the
    // database: the role gets a schema of its name, its tables in "public"
    // move there, and its own search path in that database, a setting of
    // the role's that no owner of the database can change, names that
    // schema alone.
    //
    // A database owned by another role (no login), which owns "public" as
    // on PostgreSQL 15, has put its objects there and has set the
    // database's search path to public.
    NachAnleitung,
    // The program's role owns the database, whose "public" has the rights
    // of servers before 15 and of a database upgraded or restored from one
    // (the superuser owns it, and every role may create in it). The program
    // made its tables there under the server's default search path, with
    // the twenty entries of ZwanzigEintraege, as the README advised before;
    // then the ordinary login role of support/PgServer.h put its objects
    // there. The README's commands move the tables.
    NachAnleitungAlteRechte,
    // A database made by another role (no login), which put its objects into
    // "public" and was then handed to the program's role (ALTER DATABASE ...
    // OWNER TO, by the superuser): the former owner's objects stay in public.
    NachAnleitungUebergeben,
};

// Whether the database is set up as the README tells the administrator.
inline bool IstNachAnleitung(PgEinrichtung einrichtung)
{
    return einrichtung == PgEinrichtung::NachAnleitung || einrichtung == PgEinrichtung::NachAnleitungAlteRechte ||
           einrichtung == PgEinrichtung::NachAnleitungUebergeben;
}

// The README's commands for the server's administrator, for the role and
// the database named (the README names them zolvo and fehler), word for
// word.
QString Anleitung(const QString& rolle, const QString& datenbank);

// How often the objects another role put into "public" of a NachAnleitung
// database were called, as a connection to that database sees it.
qint64 AnleitungAufrufe(fw::Connection& db);

// Twenty entries, p01 to p20 (creator c1, category N1, each titled with
// its ID), written through the connection into the tables its search path
// finds.
void ZwanzigEintraege(fw::Connection& db);

// A fresh, empty PostgreSQL database of its own on the server of
// support/PgServer.h, set up as asked, dropped again at the end. A test that
// needs the server fails when it is not there.
class PgTestDatabase {
public:
    explicit PgTestDatabase(PgEinrichtung einrichtung = PgEinrichtung::Test);
    ~PgTestDatabase();
    // As the program connects.
    const fw::ServerParams& Params() const { return params_; }
    std::unique_ptr<fw::PostgreSQLConnection> Connect() const;
    // As the superuser, who sees every session of the database: for the
    // test's own look at the server.
    fw::ServerParams AdminParams() const;
    std::unique_ptr<fw::PostgreSQLConnection> ConnectAdmin() const;
    // NachAnleitung...: the role that put its objects into "public".
    const QString& AndereRolle() const { return andere_; }

private:
    void RichteNachAnleitungEin(PgEinrichtung einrichtung);

    fw::ServerParams params_;
    // FremderEigner, NachAnleitung, NachAnleitungUebergeben: the owner role
    // (the first one), dropped with the database.
    QString eigner_;
    QString programm_; // NachAnleitung...: the program's login role, dropped with the database
    QString andere_;   // NachAnleitung...: the role that put its objects into public
};

// A fresh, empty SQLite database file in a temporary folder.
class SQLiteTestDatabase {
public:
    SQLiteTestDatabase();
    QString Path() const { return path_; }
    QString Folder() const { return dir_.path(); }
    std::unique_ptr<fw::SQLiteConnection> Connect() const;

private:
    QTemporaryDir dir_;
    QString path_;
};

// Either engine behind one face, for tests that run on both.
enum class Engine { SQLite, PostgreSQL };
std::string EngineName(const testing::TestParamInfo<Engine>& info);

class EngineDatabase {
public:
    explicit EngineDatabase(Engine engine, PgEinrichtung einrichtung = PgEinrichtung::Test);
    ~EngineDatabase();
    std::unique_ptr<fw::Connection> Connect() const;
    Engine GetEngine() const { return engine_; }
    // The folder of the SQLite file; empty for the server.
    QString Folder() const { return sqlite_ ? sqlite_->Folder() : QString(); }
    // The server database; none for a file.
    const PgTestDatabase* Server() const { return pg_.get(); }

private:
    Engine engine_;
    std::unique_ptr<SQLiteTestDatabase> sqlite_;
    std::unique_ptr<PgTestDatabase> pg_;
};

} // namespace testsupport
