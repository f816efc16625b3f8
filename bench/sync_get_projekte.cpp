// The entry rows of a complete synchronisation: GetProjekte under GlobalReset
// over 100,000 entries of about 1 KB each (a reply of some 100 MB), against a
// plain sqlite3 loop over the same file that builds the same text, in one run.
// Both results are compared once before timing.
//
//   build/bench_sync_get_projekte --benchmark_repetitions=5
//   /usr/bin/time -v build/bench_sync_get_projekte --benchmark_filter=GetProjekte   (peak memory)
#include "Eintraege.h"
#include "Zerlegen.h"

#include "db/DBSchema.h"
#include "foundation/GlobaleDaten.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "sync/Synchronisieren.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Rows = 100000;

struct Fixture {
    QTemporaryDir dir;
    QString path;
    Fixture()
    {
        path = dir.filePath(QStringLiteral("bench.rsd"));
        fw::SQLiteConnection::CreateDatabaseFile(path);
        fw::SQLiteConnection c(path);
        c.Connect();
        c.SQLExecute(DBSchema::CreateTable(DBSchema::TabelleNamens(QStringLiteral("Projekte")), DBSchema::TypLokal));
        fw::Transaction t(c);
        for (int i = 0; i < Rows; ++i) {
            const QDateTime erstellt = QDateTime(QDate(2020, 1, 1), QTime(8, 0)).addSecs(qint64(i) * 937);
            testzeilen::Schreibe(c, eintraege::Austausch(i, erstellt, QStringLiteral("{\\rtf1 styled}")));
        }
        t.Commit();
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

QString Program()
{
    if (!GlobaleDaten::Datenbank) {
        GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(Data().path);
        GlobaleDaten::Datenbank->Connect();
        GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
        Synchronisieren::GlobalReset = true;
    }
    return Synchronisieren::GetProjekte(true);
}

// The same text from a prepared statement, the entries' rows as the plain
// loops write them (zerlegen::Eintragszeilen).
QString Plain()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, zerlegen::EintraegeSelect, -1, &stmt, nullptr);
    QString out = QStringLiteral("<ZVX>");
    zerlegen::Eintragszeilen zeilen(out);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        zeilen.Zeile([stmt](int i) {
            return std::pair(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                             sqlite3_column_bytes(stmt, i));
        });
    out += QLatin1String("</ZVX>");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

void PlainSqlite(benchmark::State& state)
{
    for (auto _ : state) {
        const QString text = Plain();
        benchmark::DoNotOptimize(text.size());
    }
}

// Runs first; left out when a filter measures one side's memory alone.
void SameText(benchmark::State& state)
{
    for (auto _ : state) {
        if (Program() != Plain()) {
            std::fprintf(stderr, "GetProjekte and the plain loop build different texts\n");
            std::abort();
        }
    }
}

void GetProjekte(benchmark::State& state)
{
    for (auto _ : state) {
        const QString text = Program();
        benchmark::DoNotOptimize(text.size());
    }
}

BENCHMARK(SameText)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSqlite)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(GetProjekte)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    Data(); // the 100,000 entries are written before anything is timed
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
