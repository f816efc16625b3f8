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

// The same text from a prepared statement: stored texts as they are but for
// the dialect's tags and references in them (zerlegen::Maskiere), a
// date as its stored text and the fixed suffix (or the no-date text), an
// empty category as the marker.
QString Plain()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "select ID, Art, Ersteller, Erstellt, Implementiert, Dokumentiert, Getestet, Freigegeben, "
                       "Kategorie1, Kategorie2, Kategorie3, Kategorie4, Kategorie5, Textfeld, Titel, Geaendert "
                       "from Projekte order by Erstellt",
                       -1, &stmt, nullptr);
    enum { Text, Zahl, Datum, Kategorie };
    static const int form[16] = {Text,      Zahl,      Text,      Datum,     Datum,     Datum, Datum, Datum,
                                 Kategorie, Kategorie, Kategorie, Kategorie, Kategorie, Text,  Text,  Datum};
    QString out = QStringLiteral("<ZVX>");
    bool first = true;
    QByteArray wert; // a text with its markup written as references
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (!first)
            out += QLatin1String("<Zeile>");
        first = false;
        for (int i = 0; i < 16; ++i) {
            if (i)
                out += QLatin1String("<Spalte>");
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            const int n = sqlite3_column_bytes(stmt, i);
            switch (form[i]) {
            case Zahl:
                out += QString::number(sqlite3_column_int64(stmt, i));
                break;
            case Datum:
                if (n < 4 || std::atoi(QByteArray(t, 4).constData()) <= 1715)
                    out += QLatin1String("1970-01-01 00:00:00 +0000");
                else
                    out += QLatin1String(t, n) + QLatin1String(" +0000");
                break;
            case Kategorie:
                if (n == 0) {
                    out += QLatin1String("-undefined-");
                    break;
                }
                [[fallthrough]];
            default:
                wert.clear();
                zerlegen::Maskiere(wert, QByteArrayView(t, n));
                out += QString::fromUtf8(wert);
            }
        }
    }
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
