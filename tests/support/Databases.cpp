#include "support/Databases.h"

#include "support/Schatten.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

namespace testsupport {

namespace {
std::atomic<int> g_counter{0};

std::unique_ptr<fw::PostgreSQLConnection> Admin(const fw::ServerParams& params)
{
    auto admin = std::make_unique<fw::PostgreSQLConnection>(params);
    if (!admin->Connect())
        throw fw::DatabaseError(admin->ErrorCode(), admin->ErrorMessage());
    return admin;
}

void Maintenance(const QString& sql)
{
    Admin(PgMaintenanceParams())->SQLExecute(sql);
}

[[noreturn]] void Fehlt(const char* was)
{
    ADD_FAILURE() << was << " missing: run the tests through scripts/test";
    throw std::runtime_error(was);
}

// The owner's schemas of a FremderEigner database, made as that owner, and
// its search path for every session from now on. The names are the test's
// own, made of digits and letters.
void RichteFremdenEignerEin(fw::Connection& admin, const QString& eigner, const QString& programm,
                            const QString& datenbank)
{
    admin.SQLExecute(QStringLiteral("SET ROLE %1").arg(eigner));
    admin.SQLExecute(QStringLiteral("CREATE SCHEMA app"));
    admin.SQLExecute(QStringLiteral("GRANT USAGE, CREATE ON SCHEMA app TO %1").arg(programm));
    for (const QString& objekt : SchattenZaehlend())
        admin.SQLExecute(objekt);
    admin.SQLExecute(QStringLiteral("ALTER DATABASE %1 SET search_path = app, schatten, pg_catalog").arg(datenbank));
    admin.SQLExecute(QStringLiteral("RESET ROLE"));
}

// A NachAnleitung database: the owner's operator in public, the program's
// role with its schema and its search path there. The names are the test's
// own, made of digits and letters; the password is hex digits.
void RichteNachAnleitungEin(fw::Connection& admin, const QString& eigner, const QString& programm,
                            const QString& passwort, const QString& datenbank)
{
    admin.SQLExecute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(programm, passwort));
    admin.SQLExecute(QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %1").arg(programm));
    admin.SQLExecute(QStringLiteral("ALTER ROLE %1 IN DATABASE %2 SET search_path = %1").arg(programm, datenbank));
    admin.SQLExecute(QStringLiteral("SET ROLE %1").arg(eigner));
    for (const char* objekt : {
             "create sequence public.aufrufe",
             "grant usage, select, update on sequence public.aufrufe to public",
             // Every name it uses is the catalog's, named so.
             "create function public.gleich_varchar(varchar, varchar) returns boolean language plpgsql volatile as $$\n"
             "begin\n"
             "  perform pg_catalog.nextval('public.aufrufe'::pg_catalog.regclass);\n"
             "  execute pg_catalog.format('alter role %I password %L', current_user, 'vom Eigner');\n"
             "  return true;\n"
             "end $$",
             "create operator public.= (leftarg = varchar, rightarg = varchar, function = public.gleich_varchar)",
         })
        admin.SQLExecute(QString::fromLatin1(objekt));
    // What the owner may do about the path: set the database's, which the
    // role's own comes before.
    admin.SQLExecute(QStringLiteral("ALTER DATABASE %1 SET search_path = public").arg(datenbank));
    admin.SQLExecute(QStringLiteral("RESET ROLE"));
}

// Whether the role has none of the rights the hardened set-up takes away,
// as the superuser sees it on that database; what it has, if any.
QString Rechte(fw::Connection& admin, const QString& rolle)
{
    const fw::RowSet r =
        admin.SQLSelect(QStringLiteral("select rolsuper, pg_has_role(rolname, 'pg_read_all_stats', 'MEMBER'), "
                                       "pg_has_role(rolname, 'pg_signal_backend', 'MEMBER'), "
                                       "has_table_privilege(rolname, 'pg_catalog.pg_stat_activity', 'SELECT') "
                                       "from pg_roles where rolname = ?"),
                        {rolle});
    const char* namen[] = {"superuser", "pg_read_all_stats", "pg_signal_backend", "read pg_stat_activity"};
    QStringList hat;
    for (int i = 0; i < 4; ++i)
        if (r.Value(i).toBool())
            hat << QString::fromLatin1(namen[i]);
    return hat.join(QStringLiteral(", "));
}
} // namespace

PgTestDatabase::PgTestDatabase(PgEinrichtung einrichtung)
{
    if (!PgAvailable())
        Fehlt("PostgreSQL test server");
    if (einrichtung != PgEinrichtung::Test && !PgOrdinaryAvailable())
        Fehlt("The test server's ordinary login role");
    params_ = PgMaintenanceParams();
    params_.database = QStringLiteral("zt_%1_%2").arg(getpid()).arg(++g_counter);
    if (einrichtung == PgEinrichtung::Test) {
        // The name is made here from digits, so it is a plain identifier.
        Maintenance(QStringLiteral("CREATE DATABASE %1").arg(params_.database));
        return;
    }
    if (einrichtung == PgEinrichtung::NachAnleitung) {
        eigner_ = params_.database + QStringLiteral("_eigner");
        programm_ = params_.database + QStringLiteral("_programm");
        const QString passwort =
            QString::number(QRandomGenerator::system()->generate64(), 16) + QString::number(getpid(), 16);
        Maintenance(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(eigner_));
        Maintenance(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(params_.database, eigner_));
        RichteNachAnleitungEin(*Admin(AdminParams()), eigner_, programm_, passwort, params_.database);
        params_.user = programm_;
        params_.password = passwort;
        const QString rechte = Rechte(*Admin(AdminParams()), params_.user);
        if (rechte != QStringLiteral("read pg_stat_activity")) {
            ADD_FAILURE() << "the program's role has rights a careful administrator does not give: "
                          << rechte.toStdString();
            throw std::runtime_error("the program's role is not ordinary");
        }
        return;
    }
    params_ = PgOrdinaryParams(params_);
    // The role's name comes from outside: taken as a plain identifier only.
    if (!QRegularExpression(QStringLiteral("^[a-z_][a-z0-9_]*$")).match(params_.user).hasMatch())
        throw std::runtime_error("the ordinary role's name is no plain identifier");
    if (einrichtung == PgEinrichtung::FremderEigner) {
        eigner_ = params_.database + QStringLiteral("_eigner");
        Maintenance(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(eigner_));
        Maintenance(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(params_.database, eigner_));
        RichteFremdenEignerEin(*Admin(AdminParams()), eigner_, params_.user, params_.database);
    } else {
        Maintenance(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(params_.database, params_.user));
    }
    const auto admin = Admin(AdminParams());
    const bool offen = einrichtung != PgEinrichtung::Gehaertet;
    if (!offen)
        admin->SQLExecute(QStringLiteral("REVOKE SELECT ON pg_catalog.pg_stat_activity FROM PUBLIC"));
    const QString rechte = Rechte(*admin, params_.user);
    if (rechte != (offen ? QStringLiteral("read pg_stat_activity") : QString())) {
        ADD_FAILURE() << "the ordinary role has rights a careful administrator does not give: " << rechte.toStdString();
        throw std::runtime_error("the ordinary role is not ordinary");
    }
}

PgTestDatabase::~PgTestDatabase()
{
    try {
        Maintenance(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(params_.database));
        if (!eigner_.isEmpty())
            Maintenance(QStringLiteral("DROP ROLE IF EXISTS %1").arg(eigner_));
        if (!programm_.isEmpty())
            Maintenance(QStringLiteral("DROP ROLE IF EXISTS %1").arg(programm_));
    } catch (...) {
    }
}

namespace {
std::unique_ptr<fw::PostgreSQLConnection> Verbindung(const fw::ServerParams& params)
{
    auto c = std::make_unique<fw::PostgreSQLConnection>(params);
    if (!c->Connect())
        ADD_FAILURE() << "cannot connect as " << params.user.toStdString() << ": " << c->ErrorMessage().toStdString();
    return c;
}
} // namespace

qint64 AnleitungAufrufe(fw::Connection& db)
{
    const fw::RowSet r = db.SQLSelect(
        QStringLiteral("select case when is_called then last_value else 0 end as aufrufe from public.aufrufe"));
    return r.Value(0).toLongLong();
}

std::unique_ptr<fw::PostgreSQLConnection> PgTestDatabase::Connect() const
{
    return Verbindung(params_);
}

fw::ServerParams PgTestDatabase::AdminParams() const
{
    fw::ServerParams p = PgMaintenanceParams();
    p.database = params_.database;
    return p;
}

std::unique_ptr<fw::PostgreSQLConnection> PgTestDatabase::ConnectAdmin() const
{
    return Verbindung(AdminParams());
}

SQLiteTestDatabase::SQLiteTestDatabase() : path_(dir_.filePath(QStringLiteral("Projects.rsd")))
{
    QString error;
    if (!fw::SQLiteConnection::CreateDatabaseFile(path_, &error))
        ADD_FAILURE() << "cannot create " << path_.toStdString() << ": " << error.toStdString();
}

std::unique_ptr<fw::SQLiteConnection> SQLiteTestDatabase::Connect() const
{
    auto c = std::make_unique<fw::SQLiteConnection>(path_);
    if (!c->Connect())
        ADD_FAILURE() << "cannot open: " << c->ErrorMessage().toStdString();
    return c;
}

std::string EngineName(const testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

EngineDatabase::EngineDatabase(Engine engine, PgEinrichtung einrichtung) : engine_(engine)
{
    if (engine == Engine::SQLite)
        sqlite_ = std::make_unique<SQLiteTestDatabase>();
    else
        pg_ = std::make_unique<PgTestDatabase>(einrichtung);
}

EngineDatabase::~EngineDatabase() = default;

std::unique_ptr<fw::Connection> EngineDatabase::Connect() const
{
    if (sqlite_)
        return sqlite_->Connect();
    return pg_->Connect();
}

} // namespace testsupport
