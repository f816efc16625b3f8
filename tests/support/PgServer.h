#pragma once

// The throwaway PostgreSQL server that scripts/test starts, as its
// variables give it (ZOLVO_PG_HOST, _PORT, _USER, _PASSWORD, _DATABASE),
// with the ordinary login role it makes beside the superuser
// (ZOLVO_PG_ORDINARY_USER, _PASSWORD) and the connection pooler it starts in
// front of it (ZOLVO_PGBOUNCER_PORT).
// Header only: the tests, benchmarks and fuzz targets read it alike.

#include "platform/database/Database.h"
#include "support/Aufpasser.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <thread>

namespace testsupport {

inline bool PgAvailable()
{
    return !qEnvironmentVariableIsEmpty("ZOLVO_PG_HOST") && !qEnvironmentVariableIsEmpty("ZOLVO_PG_PORT");
}

// The server's maintenance database.
inline fw::ServerParams PgMaintenanceParams()
{
    fw::ServerParams p;
    p.host = qEnvironmentVariable("ZOLVO_PG_HOST");
    p.port = qEnvironmentVariable("ZOLVO_PG_PORT").toInt();
    p.user = qEnvironmentVariable("ZOLVO_PG_USER");
    p.password = qEnvironmentVariable("ZOLVO_PG_PASSWORD");
    p.database = qEnvironmentVariable("ZOLVO_PG_DATABASE", QStringLiteral("postgres"));
    return p;
}

// The ordinary login role: no superuser, no right to read the others'
// sessions (pg_read_all_stats) or to signal them (pg_signal_backend).
inline bool PgOrdinaryAvailable()
{
    return PgAvailable() && !qEnvironmentVariableIsEmpty("ZOLVO_PG_ORDINARY_USER");
}

// The same server database as that role.
inline fw::ServerParams PgOrdinaryParams(fw::ServerParams p = PgMaintenanceParams())
{
    p.user = qEnvironmentVariable("ZOLVO_PG_ORDINARY_USER");
    p.password = qEnvironmentVariable("ZOLVO_PG_ORDINARY_PASSWORD");
    return p;
}

// The pooler in session mode (pgbouncer): every database of the server is
// reached through it by its own name, as the superuser or the ordinary
// role. A client keeps one server process until it goes; that process is
// then the next one the pooler hands out, after its DISCARD ALL.
inline bool PgPoolerAvailable()
{
    return PgOrdinaryAvailable() && !qEnvironmentVariableIsEmpty("ZOLVO_PGBOUNCER_PORT");
}

// The same server database, role and password, through the pooler. A test
// that needs it fails when it is not there.
inline fw::ServerParams PgPoolerParams(fw::ServerParams p = PgMaintenanceParams())
{
    if (!PgPoolerAvailable())
        throw std::runtime_error("the test server's pooler is missing: run the tests through scripts/test");
    p.port = qEnvironmentVariable("ZOLVO_PGBOUNCER_PORT").toInt();
    return p;
}

// How the program reaches the server: directly, or through the pooler.
enum class PgWeg { Direkt, Pooler };

inline const char* PgWegName(PgWeg weg)
{
    return weg == PgWeg::Pooler ? "through the pooler" : "directly";
}

// The server database of p reached that way.
inline fw::ServerParams PgUeber(PgWeg weg, const fw::ServerParams& p)
{
    return weg == PgWeg::Pooler ? PgPoolerParams(p) : p;
}

// For its scope the server connections made get these time-outs in place
// of the program's (fw::PostgreSQLForTests), so that a dead path, a held
// lock or a silent relay ends within seconds; then those before again.
class ServerZeiten {
public:
    explicit ServerZeiten(const fw::ServerTimeouts& zeiten) : vorher_(fw::PostgreSQLForTests::timeouts)
    {
        fw::PostgreSQLForTests::timeouts = zeiten;
    }
    ~ServerZeiten() { fw::PostgreSQLForTests::timeouts = vorher_; }
    ServerZeiten(const ServerZeiten&) = delete;
    ServerZeiten& operator=(const ServerZeiten&) = delete;

private:
    std::optional<fw::ServerTimeouts> vorher_;
};

// The program's ceiling on silence where a test sets it low, so that a path
// that falls silent ends a wait within seconds: every answer of a healthy
// path has to come inside it. An idle machine's server answers within a few
// milliseconds; a busy machine's answers came up to 180 ms late beside eight
// busy processes and once more than a second late at a load of forty, so a
// second was too tight. Statements a test means to outlast the ceiling are
// made longer than this, never timed against a figure of their own.
inline constexpr std::chrono::milliseconds KurzeStille{3000};

// The ceiling's value in the program's time-outs.
inline constexpr int KurzeStilleMs = int(KurzeStille.count());

} // namespace testsupport

namespace testsupport {

// For its scope a guard of a wait on the server that must end: should the
// connection's statement still run after the time given, it is cancelled
// from a connection of the guard's own, so that a test whose wait would
// never end (its time-out undone) fails within its own bound instead of
// waiting until CTest ends it. Made before the wait, on the thread that
// then waits. Ende() says whether it had to (Aufpasser); a guard that had
// to and that nobody asked fails the test on its own.
class Sitzungsbremse : public Aufpasser {
public:
    Sitzungsbremse(fw::Connection& conn, std::chrono::seconds frist,
                   std::source_location wo = std::source_location::current())
        : Aufpasser(
              "the session brake that cancels the statement", frist,
              [pid = conn.SQLSelect(QStringLiteral("select pg_backend_pid()")).Value(0).toLongLong()] {
                  fw::PostgreSQLConnection admin(PgMaintenanceParams());
                  if (admin.Connect())
                      admin.SQLSelect(QStringLiteral("select pg_cancel_backend(?)"), {pid});
              },
              {}, wo)
    {
    }
};

// Ends the server session of a connection from another one, as the
// server's administrator (or a restart) does, and waits until it is gone.
// The connection learns of it with its next statement. A session still
// there after a minute (where it is gone within milliseconds) fails the
// test in words: what follows would test a session that never ended.
inline void BeendeSitzung(fw::Connection& conn)
{
    const qint64 pid = conn.SQLSelect(QStringLiteral("select pg_backend_pid()")).Value(0).toLongLong();
    fw::PostgreSQLConnection admin(PgMaintenanceParams());
    if (!admin.Connect())
        throw fw::DatabaseError(admin.ErrorCode(), admin.ErrorMessage());
    admin.SQLSelect(QStringLiteral("select pg_terminate_backend(?)"), {pid});
    if (!WarteBis([&] {
            return admin.SQLSelect(QStringLiteral("select count(*) from pg_stat_activity where pid = ?"), {pid})
                       .Value(0)
                       .toLongLong() == 0;
        }))
        throw std::runtime_error("BeendeSitzung: the server session " + std::to_string(pid) +
                                 " was still there a minute after it was ended");
}

} // namespace testsupport
