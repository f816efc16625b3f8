// What a connection to the server costs the program: its Connect() (the
// connect, the session's settings, the cleanup's look at what it left
// behind) and its Close(), against a plain libpq connect with the same
// values (keepalives, the user time-out, the connect time-out) that sends
// the same settings and the same read of the session's server process in one
// round trip and closes again. The program's
// connect is paid at its start on a server, at each reconnect, by the copy
// to a server and by the server dialog.
//
// Each side reports the most heap one connect and close held at once
// (peak_KB) and what it left held afterwards (kept_B, 0 for no leak).
//
// Needs the PostgreSQL server of scripts/test (ZOLVO_PG_HOST, _PORT, _USER,
// _PASSWORD, _DATABASE).
//
//   build/bench_server_connect --benchmark_repetitions=5
#include "HeapZaehler.h"
#include "Umgebung.h"
#include "Verhaeltnis.h"

#include "platform/database/Database.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using benchumgebung::Fail;

// The settings the program sends as a session begins, with its own values.
QByteArray Einstellungen(const fw::ServerTimeouts& t)
{
    QByteArray text = "SET client_encoding TO 'UTF8'; SET DateStyle TO 'ISO, YMD'; "
                      "SET default_transaction_isolation TO 'read committed'; SET lock_timeout TO " +
                      QByteArray::number(t.lockTimeoutMilliseconds);
    const std::pair<const char*, int> wachen[] = {
        {"tcp_keepalives_idle", t.serverKeepalivesIdleSeconds},
        {"tcp_keepalives_interval", t.serverKeepalivesIntervalSeconds},
        {"tcp_keepalives_count", t.serverKeepalivesCount},
        {"tcp_user_timeout", t.serverUserTimeoutMilliseconds},
        {"idle_in_transaction_session_timeout", t.serverIdleInTransactionMilliseconds}};
    for (const auto& [name, wert] : wachen)
        text += QByteArray("; SET ") + name + " TO " + QByteArray::number(wert);
    return text + "; SELECT pg_catalog.pg_backend_pid()";
}

// Runs one connect and close per iteration and reports its heap.
template <typename Verbinde> void MitHeap(benchmark::State& state, const Verbinde& verbinde)
{
    size_t spitze = 0;
    double behalten = 0;
    for (auto _ : state) {
        const size_t basis = heap::aktuell;
        heap::SpitzeZuruecksetzen();
        verbinde();
        spitze = std::max(spitze, heap::spitze - basis);
        behalten = double(heap::aktuell) - double(basis);
    }
    state.counters["peak_KB"] = double(spitze) / 1024.0;
    state.counters["kept_B"] = behalten;
}

void ProgramConnect(benchmark::State& state)
{
    const fw::ServerParams params = benchumgebung::PgMaintenanceParams();
    MitHeap(state, [&] {
        fw::PostgreSQLConnection c(params);
        if (!c.Connect())
            Fail(c.ErrorMessage());
        c.Close();
    });
}

void PlainConnect(benchmark::State& state)
{
    const fw::ServerParams s = benchumgebung::PgMaintenanceParams();
    const fw::ServerTimeouts t;
    const QByteArray host = s.host.toUtf8(), port = QByteArray::number(s.port), db = s.database.toUtf8(),
                     user = s.user.toUtf8(), password = s.password.toUtf8(),
                     connect = QByteArray::number(t.connectSeconds), idle = QByteArray::number(t.keepalivesIdleSeconds),
                     interval = QByteArray::number(t.keepalivesIntervalSeconds),
                     count = QByteArray::number(t.keepalivesCount),
                     user_timeout = QByteArray::number(t.userTimeoutMilliseconds);
    const char* keys[] = {"host",
                          "port",
                          "dbname",
                          "user",
                          "password",
                          "connect_timeout",
                          "client_encoding",
                          "keepalives",
                          "keepalives_idle",
                          "keepalives_interval",
                          "keepalives_count",
                          "tcp_user_timeout",
                          nullptr};
    const char* values[] = {host.constData(),
                            port.constData(),
                            db.constData(),
                            user.constData(),
                            password.constData(),
                            connect.constData(),
                            "UTF8",
                            "1",
                            idle.constData(),
                            interval.constData(),
                            count.constData(),
                            user_timeout.constData(),
                            nullptr};
    const QByteArray einstellungen = Einstellungen(t);
    MitHeap(state, [&] {
        PGconn* c = PQconnectdbParams(keys, values, 0);
        if (PQstatus(c) != CONNECTION_OK)
            Fail(QString::fromUtf8(PQerrorMessage(c)));
        PGresult* r = PQexec(c, einstellungen.constData());
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            Fail(QString::fromUtf8(PQresultErrorMessage(r)));
        PQclear(r);
        PQfinish(c);
    });
}

BENCHMARK(ProgramConnect)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(PlainConnect)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    if (!benchumgebung::PgAvailable())
        Fail(QStringLiteral("no PostgreSQL server: run with the variables scripts/test exports"));
    return verhaeltnis::Laufe(argc, argv, {{"ProgramConnect", "PlainConnect", 1.05}});
}
