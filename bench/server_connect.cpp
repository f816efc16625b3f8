// What a connection to the server costs the program: its Connect() (the
// connect, the session's settings, the cleanup's look at what it left
// behind) and its Close(), against a plain libpq connect with the same
// values (keepalives, the user time-out, the connect time-out) that sends
// the same settings, looks at the same values and reads the session's server
// process in one round trip, and closes again. The program's
// connect is paid at its start on a server, at each reconnect, by the copy
// to a server and by the server dialog.
//
// Each side reports the most heap one connect and close held at once
// (peak_KB) and what it left held afterwards (kept_B, 0 for no leak). The
// cap is read on the two run in turn, connect by connect
// (AlternatingConnect): the ratio of their summed times.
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
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using benchumgebung::Fail;

// The settings the program sends as a session begins, with its own values:
// the session's own values shown, the program's set after them, and the
// session's server process read, in one round trip (a second one, which puts
// back an administrator's stricter bound or the catalog's place in the
// search path, is not needed on the test server).
QByteArray Einstellungen(const fw::ServerTimeouts& t)
{
    const std::pair<const char*, int> grenzen[] = {
        {"lock_timeout", t.lockTimeoutMilliseconds},
        {"tcp_keepalives_idle", t.serverKeepalivesIdleSeconds},
        {"tcp_keepalives_interval", t.serverKeepalivesIntervalSeconds},
        {"tcp_keepalives_count", t.serverKeepalivesCount},
        {"tcp_user_timeout", t.serverUserTimeoutMilliseconds},
        {"idle_in_transaction_session_timeout", t.serverIdleInTransactionMilliseconds}};
    QByteArray text = "SET client_encoding TO 'UTF8'; SET DateStyle TO 'ISO, YMD'; "
                      "SET standard_conforming_strings TO on; "
                      "SET default_transaction_isolation TO 'read committed'; SHOW search_path";
    for (const auto& [name, wert] : grenzen)
        text += QByteArray("; SHOW ") + name;
    for (const auto& [name, wert] : grenzen)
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

// The program's connect and close.
void Programm(const fw::ServerParams& params)
{
    fw::PostgreSQLConnection c(params);
    if (!c.Connect())
        Fail(c.ErrorMessage());
    c.Close();
}

// The plain connect and close with the same values and settings.
class Schlicht {
public:
    explicit Schlicht(const fw::ServerParams& s)
        : werte_{s.host.toUtf8(),
                 QByteArray::number(s.port),
                 s.database.toUtf8(),
                 s.user.toUtf8(),
                 s.password.toUtf8(),
                 QByteArray::number(t_.connectSeconds),
                 "UTF8",
                 "1",
                 QByteArray::number(t_.keepalivesIdleSeconds),
                 QByteArray::number(t_.keepalivesIntervalSeconds),
                 QByteArray::number(t_.keepalivesCount),
                 QByteArray::number(t_.userTimeoutMilliseconds)},
          einstellungen_(Einstellungen(t_))
    {
        for (const QByteArray& w : werte_)
            values_.push_back(w.constData());
        values_.push_back(nullptr);
    }

    void operator()() const
    {
        static const char* const keys[] = {"host",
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
        PGconn* c = PQconnectdbParams(keys, values_.data(), 0);
        if (PQstatus(c) != CONNECTION_OK)
            Fail(QString::fromUtf8(PQerrorMessage(c)));
        // Every result in turn, the values shown kept, as the program keeps
        // them to compare.
        if (!PQsendQuery(c, einstellungen_.constData()))
            Fail(QString::fromUtf8(PQerrorMessage(c)));
        std::vector<std::string> gezeigt;
        ExecStatusType letzter = PGRES_EMPTY_QUERY;
        while (PGresult* r = PQgetResult(c)) {
            letzter = PQresultStatus(r);
            if (letzter == PGRES_FATAL_ERROR)
                Fail(QString::fromUtf8(PQresultErrorMessage(r)));
            if (letzter == PGRES_TUPLES_OK)
                gezeigt.emplace_back(PQgetvalue(r, 0, 0));
            PQclear(r);
        }
        if (letzter != PGRES_TUPLES_OK || gezeigt.size() != 8)
            Fail(QStringLiteral("the settings did not answer as expected"));
        PQfinish(c);
    }

private:
    const fw::ServerTimeouts t_;
    const std::vector<QByteArray> werte_;
    std::vector<const char*> values_;
    const QByteArray einstellungen_;
};

void ProgramConnect(benchmark::State& state)
{
    const fw::ServerParams params = benchumgebung::PgMaintenanceParams();
    MitHeap(state, [&] { Programm(params); });
}

void PlainConnect(benchmark::State& state)
{
    const Schlicht schlicht(benchumgebung::PgMaintenanceParams());
    MitHeap(state, schlicht);
}

// The two in turn, connect by connect, the order turned each time: a change
// of the machine's load meets both alike, where two benchmarks of their own
// meet it in different seconds and spread a tenth. Summed over every round.
double g_programmMs = 0, g_schlichtMs = 0;
qint64 g_paare = 0;

void AlternatingConnect(benchmark::State& state)
{
    const fw::ServerParams params = benchumgebung::PgMaintenanceParams();
    const Schlicht schlicht(params);
    const auto miss = [](const auto& f) {
        const auto beginn = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - beginn).count();
    };
    bool programmZuerst = true;
    for (auto _ : state) {
        if (programmZuerst) {
            g_programmMs += miss([&] { Programm(params); });
            g_schlichtMs += miss(schlicht);
        } else {
            g_schlichtMs += miss(schlicht);
            g_programmMs += miss([&] { Programm(params); });
        }
        programmZuerst = !programmZuerst;
        ++g_paare;
    }
}

BENCHMARK(ProgramConnect)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(PlainConnect)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(AlternatingConnect)->Unit(benchmark::kMillisecond)->MinTime(4);

// The most the program's connect may cost against the plain one.
constexpr double Grenze = 1.05;

} // namespace

int main(int argc, char** argv)
{
    if (!benchumgebung::PgAvailable())
        Fail(QStringLiteral("no PostgreSQL server: run with the variables scripts/test exports"));
    const int ergebnis = verhaeltnis::Laufe(argc, argv, {{"ProgramConnect", "PlainConnect", 0}});
    if (g_paare > 0) {
        const double quotient = g_programmMs / g_schlichtMs;
        std::printf("alternating, connect by connect (%lld pairs): program %.3f ms, plain %.3f ms, ratio %.3f (cap "
                    "%.2f%s)\n",
                    static_cast<long long>(g_paare), g_programmMs / double(g_paare), g_schlichtMs / double(g_paare),
                    quotient, Grenze, quotient > Grenze ? ", OVER THE CAP" : "");
    }
    return ergebnis;
}
