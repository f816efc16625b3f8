/*
 * Creates and removes throwaway databases for the tests, on PostgreSQL and on SQLite.
 * PgTestDatabase makes a database named after the process and a counter, then sets it up as the
 * PgEinrichtung asks: a plain database of the maintenance login, one owned by the ordinary role,
 * one owned by a NOLOGIN role with an app schema, a hardened one, or the README's steps run in
 * psql over objects another role left in public. Once set up, params_ name the role the tests act
 * as: Connect gives that role's session, and ConnectAdmin the maintenance login's session on the
 * same database. The destructor drops the database and any roles it made. EngineDatabase holds one
 * SQLite or one PostgreSQL database, chosen by the test parameter.
 */
#include "support/Databases.h"

#include "support/Schatten.h"
#include "support/TestZeilen.h"

#include "db/DBSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <unistd.h>

namespace testsupport {

namespace {
// Together with the process id this makes each database name unique across parallel test
// processes, for example zt_4711_3.
std::atomic<int> g_counter{0};

// Unlike Verbindung, this throws DatabaseError when the connection fails, so setup stops at once.
std::unique_ptr<fw::PostgreSQLConnection> Admin(const fw::ServerParams& params)
{
    auto admin = std::make_unique<fw::PostgreSQLConnection>(params);
    if (!admin->Connect())
        throw fw::DatabaseError(admin->ErrorCode(), admin->ErrorMessage());
    return admin;
}

// Each statement gets its own maintenance connection, held only while the statement runs.
void Maintenance(const QString& sql)
{
    Admin(PgMaintenanceParams())->SQLExecute(sql);
}

// Records the failure and throws, so a constructor that calls this goes no further.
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
    // Running as the owner makes it the owner of the app schema and of the objects from
    // SchattenZaehlend; RESET ROLE returns to the administrator.
    admin.SQLExecute(QStringLiteral("SET ROLE %1").arg(eigner));
    admin.SQLExecute(QStringLiteral("CREATE SCHEMA app"));
    admin.SQLExecute(QStringLiteral("GRANT USAGE, CREATE ON SCHEMA app TO %1").arg(programm));
    for (const QString& objekt : SchattenZaehlend())
        admin.SQLExecute(objekt);
    // A database-level search path applies to sessions that start after this, not to the one
    // running it.
    admin.SQLExecute(QStringLiteral("ALTER DATABASE %1 SET search_path = app, schatten, pg_catalog").arg(datenbank));
    admin.SQLExecute(QStringLiteral("RESET ROLE"));
}

// What another role puts into "public" of a NachAnleitung database, made
// as that role (the session's role set to it). Every name they use is the
// catalog's, named so.
void LegeInPublicAb(fw::Connection& admin, const QString& rolle)
{
    // Made as that role, the objects live in public. The sequence counts calls. aufruf() bumps it
    // and changes the password of any caller who is not a superuser. A varchar "=" and a
    // format(text, name) both call aufruf(). Any session that resolves these names to public
    // therefore shows up in AnleitungAufrufe. Inside, every call is qualified with pg_catalog.
    admin.SQLExecute(QStringLiteral("SET ROLE %1").arg(rolle));
    for (const char* objekt : {
             "create sequence public.aufrufe",
             "grant usage, select, update on sequence public.aufrufe to public",
             "create function public.aufruf() returns void language plpgsql volatile as $$\n"
             "begin\n"
             "  perform pg_catalog.nextval('public.aufrufe'::pg_catalog.regclass);\n"
             "  if not (select rolsuper from pg_catalog.pg_roles where rolname operator(pg_catalog.=) current_user) "
             "then\n"
             "    execute pg_catalog.format('alter role %I password %L', current_user, 'vom Eigner');\n"
             "  end if;\n"
             "end $$",
             "create function public.gleich_varchar(varchar, varchar) returns boolean language plpgsql volatile as "
             "$$ begin perform public.aufruf(); return true; end $$",
             "create operator public.= (leftarg = varchar, rightarg = varchar, function = public.gleich_varchar)",
             "create function public.format(text, name) returns text language plpgsql volatile as "
             "$$ begin perform public.aufruf(); return pg_catalog.format($1, $2); end $$",
         })
        admin.SQLExecute(QString::fromLatin1(objekt));
    admin.SQLExecute(QStringLiteral("RESET ROLE"));
}

// psql of the server's installation, as the administrator runs it.
QString Psql()
{
    // PATH comes first. Otherwise the versions under /usr/lib/postgresql are sorted as numbers, so
    // 9 comes before 16, and the loop keeps the last executable, which is the highest version.
    QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
    if (psql.isEmpty()) {
        QStringList versionen =
            QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versionen.begin(), versionen.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        for (const QString& version : versionen) {
            const QString kandidat = QStringLiteral("/usr/lib/postgresql/%1/bin/psql").arg(version);
            if (QFileInfo(kandidat).isExecutable())
                psql = kandidat;
        }
    }
    if (psql.isEmpty())
        Fehlt("psql");
    return psql;
}

// Runs the lines in psql as the server's administrator types them there,
// connected to the database as the superuser; a statement that fails ends
// the run, and the test fails with psql's words.
void InPsql(const fw::ServerParams& admin, const QString& zeilen)
{
    // The password goes through PGPASSWORD rather than the command line. -X skips the user's
    // psqlrc, ON_ERROR_STOP turns the first failing statement into a nonzero exit, and the merged
    // channels put psql's error text into readAll.
    QProcess psql;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("PGPASSWORD"), admin.password);
    psql.setProcessEnvironment(umgebung);
    psql.setProcessChannelMode(QProcess::MergedChannels);
    psql.start(Psql(), {QStringLiteral("-X"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                        QStringLiteral("-h"), admin.host, QStringLiteral("-p"), QString::number(admin.port),
                        QStringLiteral("-U"), admin.user, QStringLiteral("-d"), admin.database});
    // The lines go to standard input; closing it lets psql reach the end of its input and exit.
    psql.write(zeilen.toUtf8());
    psql.closeWriteChannel();
    // A guard against a hang alone: psql runs these lines in a fraction of a
    // second on an idle machine; the verdict is how it ends.
    if (!psql.waitForFinished(120000)) {
        // Killed and then waited for, so the process has ended before the exception leaves.
        psql.kill();
        psql.waitForFinished();
        ADD_FAILURE() << "psql did not end within two minutes";
        throw std::runtime_error("psql hangs");
    }
    if (psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0) {
        ADD_FAILURE() << "the README's commands failed in psql:\n" << psql.readAll().toStdString();
        throw std::runtime_error("the README's commands failed");
    }
}

// Whether the role has none of the rights the hardened set-up takes away,
// as the superuser sees it on that database; what it has, if any.
QString Rechte(fw::Connection& admin, const QString& rolle)
{
    // One row for the role, with four flags in the order of namen. The answer joins the flags that
    // are set and is empty when none are: a role with only the catalog grant gives "read
    // pg_stat_activity".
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
    // Every setup needs the server, and every setup except the plain test database also needs the
    // ordinary login role.
    if (!PgAvailable())
        Fehlt("PostgreSQL test server");
    if (einrichtung != PgEinrichtung::Test && !PgOrdinaryAvailable())
        Fehlt("The test server's ordinary login role");
    params_ = PgMaintenanceParams();
    // With a plain Test setup the database belongs to the maintenance login and nothing more is
    // set up.
    params_.database = QStringLiteral("zt_%1_%2").arg(getpid()).arg(++g_counter);
    if (einrichtung == PgEinrichtung::Test) {
        // The name is made here from digits, so it is a plain identifier.
        Maintenance(QStringLiteral("CREATE DATABASE %1").arg(params_.database));
        return;
    }
    if (IstNachAnleitung(einrichtung)) {
        RichteNachAnleitungEin(einrichtung);
        return;
    }
    params_ = PgOrdinaryParams(params_);
    // The role's name comes from outside: taken as a plain identifier only.
    if (!QRegularExpression(QStringLiteral("^[a-z_][a-z0-9_]*$")).match(params_.user).hasMatch())
        throw std::runtime_error("the ordinary role's name is no plain identifier");
    // FremderEigner: a NOLOGIN role named after the database owns it, and the ordinary role may
    // only use and create in the owner's app schema.
    if (einrichtung == PgEinrichtung::FremderEigner) {
        eigner_ = params_.database + QStringLiteral("_eigner");
        Maintenance(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(eigner_));
        Maintenance(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(params_.database, eigner_));
        RichteFremdenEignerEin(*Admin(AdminParams()), eigner_, params_.user, params_.database);
    } else {
        Maintenance(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(params_.database, params_.user));
    }
    const auto admin = Admin(AdminParams());
    // Every setup but Gehaertet keeps the default public grant on pg_stat_activity, so the
    // expected rights are exactly that grant. The hardened setup revokes it and expects none.
    // Anything else fails and throws.
    const bool offen = einrichtung != PgEinrichtung::Gehaertet;
    if (!offen)
        admin->SQLExecute(QStringLiteral("REVOKE SELECT ON pg_catalog.pg_stat_activity FROM PUBLIC"));
    const QString rechte = Rechte(*admin, params_.user);
    if (rechte != (offen ? QStringLiteral("read pg_stat_activity") : QString())) {
        ADD_FAILURE() << "the ordinary role has rights a careful administrator does not give: " << rechte.toStdString();
        throw std::runtime_error("the ordinary role is not ordinary");
    }
}

// FORCE ends sessions still connected. The database is dropped before the roles because a role
// that still owns a database cannot be dropped. Errors are swallowed because a destructor must not
// throw.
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
// Only records a failure and hands back the unconnected object, so the test goes on and fails on
// its own checks.
std::unique_ptr<fw::PostgreSQLConnection> Verbindung(const fw::ServerParams& params)
{
    auto c = std::make_unique<fw::PostgreSQLConnection>(params);
    if (!c->Connect())
        ADD_FAILURE() << "cannot connect as " << params.user.toStdString() << ": " << c->ErrorMessage().toStdString();
    return c;
}
} // namespace

void PgTestDatabase::RichteNachAnleitungEin(PgEinrichtung einrichtung)
{
    // The names are the test's own, made of digits and letters; the
    // password is hex digits.
    programm_ = params_.database + QStringLiteral("_programm");
    // Hex digits of a 64-bit random number followed by the process id, so the password needs no
    // quoting inside the literal.
    const QString passwort =
        QString::number(QRandomGenerator::system()->generate64(), 16) + QString::number(getpid(), 16);
    Maintenance(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(programm_, passwort));
    fw::ServerParams alsProgramm = params_;
    alsProgramm.user = programm_;
    alsProgramm.password = passwort;
    // The older advice: the program's role owns the database, public is owned by the administrator
    // and open for CREATE to everyone, and the program makes its tables and twenty rows there. The
    // ordinary role, in andere_, then leaves its objects in public.
    if (einrichtung == PgEinrichtung::NachAnleitungAlteRechte) {
        Maintenance(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(params_.database, programm_));
        andere_ = PgOrdinaryParams().user;
        // Taken as a plain identifier only.
        if (!QRegularExpression(QStringLiteral("^[a-z_][a-z0-9_]*$")).match(andere_).hasMatch())
            throw std::runtime_error("the ordinary role's name is no plain identifier");
        const auto admin = Admin(AdminParams());
        admin->SQLExecute(QStringLiteral("ALTER SCHEMA public OWNER TO CURRENT_USER"));
        admin->SQLExecute(QStringLiteral("GRANT CREATE ON SCHEMA public TO PUBLIC"));
        // The program's database, made as the README advised before.
        const auto programm = Admin(alsProgramm);
        if (!DBSchema::DBAnlegen(*programm, DBSchema::TypServer))
            throw std::runtime_error("the program could not make its tables in public");
        ZwanzigEintraege(*programm);
        LegeInPublicAb(*admin, andere_);
    } else {
        // The other setups: a NOLOGIN owner leaves the objects in public. With NachAnleitung the
        // owner points the database's search path at public, and the README's per-role setting is
        // meant to win over it. Otherwise the program's role is made owner of the database.
        eigner_ = params_.database + QStringLiteral("_eigner");
        andere_ = eigner_;
        Maintenance(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(eigner_));
        Maintenance(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(params_.database, eigner_));
        const auto admin = Admin(AdminParams());
        LegeInPublicAb(*admin, eigner_);
        if (einrichtung == PgEinrichtung::NachAnleitung) {
            // What the owner may do about the path: set the database's,
            // which the role's own comes before.
            admin->SQLExecute(QStringLiteral("SET ROLE %1").arg(eigner_));
            admin->SQLExecute(QStringLiteral("ALTER DATABASE %1 SET search_path = public").arg(params_.database));
            admin->SQLExecute(QStringLiteral("RESET ROLE"));
        } else {
            admin->SQLExecute(QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(params_.database, programm_));
        }
    }
    // The README's steps run in psql as the administrator. After that, tests act as the program's
    // role, which must hold only the default catalog grant.
    InPsql(AdminParams(), Anleitung(programm_, params_.database));
    params_ = alsProgramm;
    const QString rechte = Rechte(*Admin(AdminParams()), params_.user);
    if (rechte != QStringLiteral("read pg_stat_activity")) {
        ADD_FAILURE() << "the program's role has rights a careful administrator does not give: "
                      << rechte.toStdString();
        throw std::runtime_error("the program's role is not ordinary");
    }
}

QString Anleitung(const QString& rolle, const QString& datenbank)
{
    return QStringLiteral("SET search_path = pg_catalog;\n"
                          "BEGIN;\n"
                          "CREATE SCHEMA %1 AUTHORIZATION %1;\n"
                          "SELECT format('ALTER TABLE public.%I SET SCHEMA %1', tablename)\n"
                          "  FROM pg_tables WHERE schemaname = 'public' AND tableowner = '%1' \\gexec\n"
                          "ALTER ROLE %1 IN DATABASE %2 SET search_path = %1;\n"
                          "COMMIT;\n")
        .arg(rolle, datenbank);
}

void ZwanzigEintraege(fw::Connection& db)
{
    // Ids p01 to p20, zero-padded to two digits, each made on a different day at noon. Each title
    // is its id and each category is the path N1.
    for (int i = 1; i <= 20; ++i) {
        const QString id = QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'));
        testzeilen::Schreibe(db, testzeilen::Eintrag{.id = id,
                                                     .art = 1,
                                                     .ersteller = QStringLiteral("c1"),
                                                     .erstellt = QDateTime(QDate(2020, 1, i), QTime(12, 0)),
                                                     .implementiert = testzeilen::KeinDatum(),
                                                     .dokumentiert = testzeilen::KeinDatum(),
                                                     .getestet = testzeilen::KeinDatum(),
                                                     .freigegeben = testzeilen::KeinDatum(),
                                                     .kategorie = testzeilen::Pfad({"N1"}),
                                                     .titel = id});
    }
}

qint64 AnleitungAufrufe(fw::Connection& db)
{
    // is_called is false until nextval first runs, and last_value would then show the start value,
    // so no calls reads as 0.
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
    // The maintenance login, pointed at this test's database instead of its own.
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
    // A failure to create the file is only recorded; Connect then fails on its own.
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
    // Gives parameterised tests readable instance names.
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

EngineDatabase::EngineDatabase(Engine engine, PgEinrichtung einrichtung) : engine_(engine)
{
    // Exactly one of the two is set; the setup kind matters only for PostgreSQL.
    if (engine == Engine::SQLite)
        sqlite_ = std::make_unique<SQLiteTestDatabase>();
    else
        pg_ = std::make_unique<PgTestDatabase>(einrichtung);
}

EngineDatabase::~EngineDatabase() = default;

std::unique_ptr<fw::Connection> EngineDatabase::Connect() const
{
    // Hands the call to whichever database was made.
    if (sqlite_)
        return sqlite_->Connect();
    return pg_->Connect();
}

} // namespace testsupport
