// The order of the row locks (DBInterface::Sperrfolge) of 100,000 entries'
// IDs as the record counter makes them (ten-digit numbers), in the order a
// selection of the main list or an exchange file names them (shuffled),
// against a plain baseline doing the same work: each ID's UTF-8 bytes made
// once as a std::string, a stable sort of the places by those bytes, and the
// IDs taken in that order. Both give the same list, compared before the
// timing. An exchange-file import sorts a whole table's IDs so, inside its
// transaction.
//
//   build/bench_lock_order --benchmark_repetitions=10
#include "Umgebung.h"
#include "Verhaeltnis.h"

#include "db/DBInterface.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using benchumgebung::Fail;

QStringList IDs()
{
    const int n = benchumgebung::Rows();
    QStringList ids;
    ids.reserve(n);
    for (int i = 0; i < n; ++i)
        ids << QString::number(3800000000LL + i);
    std::mt19937 zufall(4711);
    std::shuffle(ids.begin(), ids.end(), zufall);
    return ids;
}

const QStringList& Ungeordnet()
{
    static const QStringList ids = IDs();
    return ids;
}

QStringList Schlicht(const QStringList& ids)
{
    std::vector<std::string> bytes;
    bytes.reserve(std::size_t(ids.size()));
    for (const QString& id : ids)
        bytes.push_back(id.toStdString());
    std::vector<qsizetype> folge(std::size_t(ids.size()));
    std::iota(folge.begin(), folge.end(), qsizetype(0));
    std::stable_sort(folge.begin(), folge.end(),
                     [&](qsizetype a, qsizetype b) { return bytes[std::size_t(a)] < bytes[std::size_t(b)]; });
    QStringList sortiert;
    sortiert.reserve(ids.size());
    for (const qsizetype i : folge)
        sortiert << ids[i];
    return sortiert;
}

void Sperrfolge(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(DBInterface::Sperrfolge(Ungeordnet()));
}

void SperrfolgeSchlicht(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Schlicht(Ungeordnet()));
}

BENCHMARK(Sperrfolge)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(SperrfolgeSchlicht)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

int main(int argc, char** argv)
{
    if (DBInterface::Sperrfolge(Ungeordnet()) != Schlicht(Ungeordnet()))
        Fail(QStringLiteral("the lock order and the baseline's differ"));
    return verhaeltnis::Laufe(argc, argv, {{"Sperrfolge", "SperrfolgeSchlicht"}});
}
