// The baseline of a Get request rounded to its second, as the sync server
// makes it for every request (intern::Sekunde on intern::Basiszeitpunkt),
// against the rounding before it (QDateTime::addMSecs on the local baseline,
// which makes two local times, and for each the C library looks at the zone's
// file again), in one run:
// - Sekunde/0 and /1: the baseline alone, without one yet (the load test's
//   case: every row is sent) and with a phone's baseline (whole seconds);
// - GetErsteller: the request the load test sends, answered as the server
//   answers it (the repeat cache emptied each time, as the load test's other
//   requests empty it), on the program's initial creators; its baseline side
//   is the same request and the previous rounding's work on the baseline.
// Both roundings give the same moment for every baseline of a table (with and
// without a fraction, in a zone with summer time): compared before timing.
// Runs with the machine's zone as the user's program does (TZ unset).
//
//   build/bench_sync_baseline_second --benchmark_repetitions=10
#include "Umgebung.h"
#include "Verhaeltnis.h"

#include "db/DBSchema.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "platform/database/Database.h"
#include "support/TimeZoneScope.h"
#include "sync/HTTPConnection.h"
#include "sync/SyncIntern.h"
#include "sync/Synchronisieren.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

using benchumgebung::Fail;
namespace intern = Synchronisieren::intern;

// The rounding as it was: the local baseline moved back by its fraction.
QDateTime AlteRundung(const QDateTime& zeitpunkt)
{
    return zeitpunkt.isValid() ? zeitpunkt.addMSecs(-zeitpunkt.time().msec()) : zeitpunkt;
}

// The baselines of the two cases: none yet, and a phone's.
QDateTime Basis(int fall)
{
    return fall == 0 ? Hilfsroutinen::GetDatumUngueltig() : QDateTime(QDate(2025, 3, 15), QTime(10, 20));
}

void Vergleiche()
{
    const QDateTime faelle[] = {
        Hilfsroutinen::GetDatumUngueltig(),
        QDateTime(QDate(2025, 3, 15), QTime(10, 20)),
        QDateTime(QDate(2025, 3, 15), QTime(10, 20, 0, 999)),
        QDateTime(QDate(2025, 10, 26), QTime(2, 30, 0, 500)),
        QDateTime(QDate(2025, 3, 30), QTime(3, 0, 0, 1)),
        QDateTime(),
    };
    for (const char* zone : {"", "Europe/Berlin"}) {
        std::optional<testsupport::TimeZoneScope> in;
        if (*zone)
            in.emplace(zone);
        for (const QDateTime& basis : faelle) {
            const QDateTime jetzt = intern::Sekunde(intern::Basiszeitpunkt(basis));
            const QDateTime vorher = AlteRundung(intern::Basiszeitpunkt(basis));
            if (jetzt != vorher || jetzt.isValid() != vorher.isValid() || jetzt.date() != vorher.date() ||
                jetzt.time() != vorher.time())
                Fail(QStringLiteral("the roundings differ for %1 (%2): %3 against %4")
                         .arg(basis.toString(Qt::ISODateWithMs), QString::fromLatin1(zone),
                              jetzt.toString(Qt::ISODateWithMs), vorher.toString(Qt::ISODateWithMs)));
        }
    }
}

void Sekunde(benchmark::State& state)
{
    const QDateTime basis = Basis(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(intern::Sekunde(intern::Basiszeitpunkt(basis)));
}

void SekundeVorher(benchmark::State& state)
{
    const QDateTime basis = Basis(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(AlteRundung(intern::Basiszeitpunkt(basis)));
}

const QByteArray Anfrage = QByteArrayLiteral("<ZVX><GetErsteller></GetErsteller></ZVX>");

QByteArray Bearbeite()
{
    Synchronisieren::LetztSyncParameter.clear();
    return HTTPConnection::BearbeiteParamter(Anfrage);
}

void GetErsteller(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Bearbeite());
}

void GetErstellerVorher(benchmark::State& state)
{
    const QDateTime basis = intern::Basiszeitpunkt(Basis(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Bearbeite());
        benchmark::DoNotOptimize(AlteRundung(basis));
    }
}

BENCHMARK(Sekunde)->Arg(0)->Arg(1)->MinTime(0.5);
BENCHMARK(SekundeVorher)->Arg(0)->Arg(1)->MinTime(0.5);
BENCHMARK(GetErsteller)->MinTime(0.5);
BENCHMARK(GetErstellerVorher)->MinTime(0.5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("rundung.rsd"));
    if (!fw::SQLiteConnection::CreateDatabaseFile(pfad))
        Fail(QStringLiteral("cannot create %1").arg(pfad));
    GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(pfad);
    GlobaleDaten::Datenbank->Connect();
    GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
    DBSchema::DBAnlegen(*GlobaleDaten::Datenbank, DBSchema::TypLokal); // with its initial creators
    Synchronisieren::GlobalReset = true;                               // as in the load test: every row
    if (!Bearbeite().startsWith("<ZVX>"))
        Fail(QStringLiteral("GetErsteller is not answered"));
    Vergleiche();
    return verhaeltnis::Laufe(
        argc, argv,
        {{"Sekunde/0", "SekundeVorher/0"}, {"Sekunde/1", "SekundeVorher/1"}, {"GetErsteller", "GetErstellerVorher"}});
}
