// A chart's refresh over 100,000 entries spread over 20 years: the 25 monthly
// bars counted by the one grouped statement of DBInterface::
// DBCountProjekteZeitraeume, the values filled period by period
// (StatusGraph::Zaehle), beside a plain sqlite3 loop that prepares the same
// statement, binds the same values, steps through the groups and fills the
// same 25 values.
#include "charts/StatusGraph.h"
#include "db/DBInterface.h"
#include "db/DBSchema.h"
#include "foundation/GlobaleDaten.h"
#include "platform/application/Clock.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "support/TestZeilen.h"

#include <QTemporaryDir>

#include "Verschraenkt.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The number of entries written, and the divisor that spreads their creation times evenly over the
// span.
constexpr int Rows = 100000;
// A fixed today: the 25 months and the fixed clock in Oeffne both derive from it, so every run
// counts the same periods.
const QDate Heute(2025, 3, 15);

// The filter of the runs: type "Error" and "tested: done", half the entries
// and a half of them.
DBInterface::ProjektFilter Filter()
{
    // Type 1 alternates with 2 over the entries, and "tested" is set where i % 4 >= 2; an entry
    // with type 1 has an odd i, and half of those (i % 4 == 3) are tested, so a quarter of all
    // entries match.
    DBInterface::ProjektFilter f;
    f.art = 1;
    f.getestet = 2;
    return f;
}

// The statement the access function builds for that filter on a file.
const char* GruppenSql =
    "select cast(substr(Erstellt, 1, 4) as integer) as Jahr, cast(substr(Erstellt, 6, 2) as integer) as Monat, "
    "count( *) as Anzahl from Projekte where (Erstellt >= ?) and (Erstellt < ?) and (Art = ?) and (Getestet >= ?) "
    "group by cast(substr(Erstellt, 1, 4) as integer), cast(substr(Erstellt, 6, 2) as integer)";

// Twenty-five months ending with today's: from 2023-03 through 2025-03.
std::vector<Graphiken::Zeitraum> Monate()
{
    std::vector<Graphiken::Zeitraum> monate;
    QDate d = Heute.addYears(-2);
    for (int i = 0; i < 25; ++i, d = d.addMonths(1))
        monate.push_back({d.month(), d.year()});
    return monate;
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    // Builds the file once: the schema, then every entry written in a single transaction.
    Fixture()
    {
        path = dir.filePath(QStringLiteral("Projects.rsd"));
        DBSchema::DBAnlegen(path, DBSchema::TypLokal);
        fw::SQLiteConnection c(path);
        c.Connect();
        fw::Transaction t(c);
        const QDateTime none = testzeilen::KeinDatum();
        const QDateTime start(QDate(2005, 4, 1), QTime(8, 0));
        // The seconds from 2005-04-01 08:00 to today at 08:00; the integer step span / Rows keeps
        // each creation time whole seconds and the last one just before today.
        const qint64 span = start.secsTo(QDateTime(Heute, QTime(8, 0)));
        for (int i = 0; i < Rows; ++i) {
            const QDateTime created = start.addSecs(span / Rows * i);
            testzeilen::Schreibe(c, testzeilen::Eintrag{.id = QString::number(3800000000LL + i),
                                                        .art = 1 + i % 2,
                                                        .ersteller = QString::number(3600000001LL + i % 7),
                                                        .erstellt = created,
                                                        .implementiert = i % 3 ? created.addDays(2) : none,
                                                        .dokumentiert = none,
                                                        .getestet = i % 4 >= 2 ? created.addDays(5) : none,
                                                        .freigegeben = none,
                                                        .kategorie = {QStringLiteral("%10000").arg(1 + i % 2)},
                                                        .titel = QStringLiteral("Title of entry %1").arg(i),
                                                        .geaendert = created,
                                                        .eingearbeitet = none});
        }
        // A single commit for all 100,000 rows; the connection is closed so that each benchmark
        // opens its own.
        t.Commit();
        c.Close();
    }
};

// A function-local static, so the file is built on the first call and the temporary directory
// lives until the program ends.
Fixture& Data()
{
    static Fixture f;
    return f;
}

double Summe(const std::vector<double>& werte)
{
    double summe = 0;
    for (double w : werte)
        summe += w;
    return summe;
}

void Plain(benchmark::State& state)
{
    const std::vector<Graphiken::Zeitraum> monate = Monate();
    // The first day of the first month, e.g. 2023-03-01.
    const std::string von = monate.front().ErsterTag().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    // The day after the last month's last day (2025-04-01), an exclusive bound matching "Erstellt
    // < ?".
    const std::string bis = monate.back().LetzterTag().addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    double summe = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        // Prepared, bound and finalized in every iteration, so each iteration pays the whole
        // statement's cost.
        sqlite3_prepare_v2(db, GruppenSql, -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, von.c_str(), int(von.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, bis.c_str(), int(bis.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 3, 1);
        // A lower bound on the tested date from the year 1716 on, binding the filter's "tested:
        // done".
        sqlite3_bind_text(stmt, 4, "1716-01-01", -1, SQLITE_STATIC);
        std::map<std::pair<qint64, qint64>, qint64> anzahlen;
        // The counts are keyed by year and month as the statement's groups return them.
        while (sqlite3_step(stmt) == SQLITE_ROW)
            anzahlen[{sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1)}] = sqlite3_column_int64(stmt, 2);
        sqlite3_finalize(stmt);
        std::vector<double> werte;
        for (const Graphiken::Zeitraum& z : monate) {
            // A month without a group counts 0, so there are always 25 values.
            const auto gefunden = anzahlen.find({z.jahr, z.monat});
            werte.push_back(gefunden == anzahlen.end() ? 0.0 : double(gefunden->second));
        }
        summe = Summe(werte);
        benchmark::DoNotOptimize(summe);
    }
    // The total of the last iteration, so that both sides' counts can be compared in the report.
    state.counters["entries"] = summe;
    sqlite3_close(db);
}

// The clock is fixed to today at 10:00 so that the program's side sees the same months, and the
// global connection the access functions use is opened on the file.
void Oeffne()
{
    Data();
    fw::SetFixedNow(QDateTime(Heute, QTime(10, 0)));
    GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(Data().path);
    GlobaleDaten::Datenbank->Connect();
}

void Grouped(benchmark::State& state)
{
    Oeffne();
    const std::vector<Graphiken::Zeitraum> monate = Monate();
    double summe = 0;
    for (auto _ : state) {
        const auto werte = StatusGraph::Zaehle(DBInterface::DatumSpalte::Erstellt, Filter(), monate);
        summe = 0;
        for (const auto& w : werte)
            summe += w.Anzahl;
        benchmark::DoNotOptimize(summe);
    }
    state.counters["entries"] = summe;
    // Drops the global connection once the benchmark has finished.
    GlobaleDaten::Datenbank.reset();
}

// Repetitions in random order, so that a change of the machine's load meets
// every side alike; the medians are the figures to compare.
#define ZAEHL_BENCHMARK(f)                                                                                             \
    BENCHMARK(f)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7)->ReportAggregatesOnly()
// Seven repetitions of at least half a second each, with only their aggregates reported.
ZAEHL_BENCHMARK(Plain);
ZAEHL_BENCHMARK(Grouped);

} // namespace

// Runs the benchmarks with random interleaving of the repetitions switched on.
ZOLVO_BENCHMARK_VERSCHRAENKT_MAIN()
