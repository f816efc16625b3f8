// The main list over 100,000 entries with about 2 KB of styled text each,
// each measure side by side with a plain baseline doing the same work in the
// same run:
// - the list build (Projekte::Aktualisiere: the query, the word filter, the
//   fourteen texts and the ID of every row, the rows in the list), without a
//   filter and with a three-term "And" filter, against a plain sqlite3 join
//   of Projekte with Ersteller and the five category rows that collects the
//   same fifteen texts per row into a vector, the dates formatted as the list
//   shows them; and the rebuild of the list while it shows every row (Update,
//   the refresh after stored work) against the same plain join;
// - the rebuild when the selected entry moved from the top of the list to
//   its end, so that the rebuild selects it again only after looking at
//   every row, against the same plain join followed by a search of its rows
//   for the selected entry's ID from the top;
// - a re-sort of the list by "Implemented" against std::stable_sort of the
//   same keys, made once from the texts the list shows (the day of each
//   date, 0 for none);
// - find (no hit) and find next (from the top to a hit in the last row)
//   against a plain loop over the same texts in a std::vector<QString> with
//   QString::contains without regard to case.
// Before the timing the list shows the plain build's texts cell for cell
// (with and without the filter), the rebuild selects the moved entry at the
// row where the plain search finds it, the re-sort puts the rows in the
// plain loop's order both ways, and find stops at the plain loop's row.
// Each benchmark reports the peak heap of one pass (peak_MB) beside its time.
//
//   build/bench_main_list --benchmark_repetitions=3
#include "HeapZaehler.h"
#include "ListenDatei.h"
#include "MitHauptfenster.h"
#include "SchlichteListe.h"

#include "db/DBSchema.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "main_list/ErneutFinden.h"
#include "main_list/Projekte.h"
#include "platform/application/Application.h"
#include "platform/database/Database.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

using listendatei::Rows;

// The 100,000-entry file (ListenDatei.h), open as the program's database
// with its settings object.
struct Daten {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Voreinstellungen> vorEin;

    Daten()
    {
        path = dir.filePath(QStringLiteral("Projects.rsd"));
        listendatei::Anlegen(path, Rows);
        vorEin = listendatei::Oeffne(path);
    }
};

Daten& Data()
{
    static Daten d;
    return d;
}

// The three-term filter: about a quarter of the rows carry all three.
const QString Und = QStringLiteral("printing preview function");

Projekte& Fenster(const QString& filter)
{
    Data();
    Projekte& fenster = Projekte::Instance();
    fenster.Filter()->setText(filter);
    fenster.FilterArt()->SetListIndex(filter.isEmpty() ? 0 : 1);
    return fenster;
}

// ---- the build

// Builds the list again and again; the peak counts from the heap as the
// list stands before the first build.
void Baue(benchmark::State& state, Projekte& fenster)
{
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    for (auto _ : state) {
        fenster.Aktualisiere();
        benchmark::DoNotOptimize(fenster.GetListAnzahl());
    }
    state.counters["rows"] = fenster.GetListAnzahl();
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
}

void ListBuild(benchmark::State& state)
{
    const QString filter = state.range(0) ? Und : QString();
    Projekte& fenster = Fenster(filter);
    // The peak counts from the empty list: what one build holds, the rows it
    // shows among it.
    fenster.Hauptliste()->DeleteAllRows();
    Baue(state, fenster);
}

// The peak counts from the list showing every row: what a rebuild holds
// beyond the rows shown.
void ListRebuild(benchmark::State& state)
{
    Projekte& fenster = Fenster(QString());
    fenster.Aktualisiere();
    Baue(state, fenster);
}

// The list as it stands when the entry it shows last was shown first and
// selected, as after another installation's change put it at the end; the
// entry's ID.
QString ErsteNachUnten(fw::ListBox& liste)
{
    const int letzte = liste.ListCount() - 1;
    QStringList zellen;
    for (int c = 0; c <= Projekte::IDSpalte; ++c)
        zellen << liste.Cell(letzte, c);
    liste.RemoveRow(letzte);
    liste.InsertRow(0, std::move(zellen));
    liste.SetListIndex(0);
    return liste.Cell(0, Projekte::IDSpalte);
}

// The peak counts from the list showing every row, the selected entry among
// them.
void ListRebuildMoved(benchmark::State& state)
{
    Projekte& fenster = Fenster(QString());
    fenster.Aktualisiere();
    fw::ListBox& liste = *fenster.Hauptliste();
    ErsteNachUnten(liste);
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    for (auto _ : state) {
        fenster.Aktualisiere();
        state.PauseTiming();
        ErsteNachUnten(liste);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
    // The other benchmarks build the list with nothing selected.
    liste.SetListIndex(-1);
}

// The row of the plain rows that holds the entry, searched from the top; -1
// when none does.
int PlainZeileVon(const std::vector<QStringList>& zeilen, const QString& id)
{
    for (std::size_t z = 0; z < zeilen.size(); ++z)
        if (zeilen[z].last() == id)
            return int(z);
    return -1;
}

// The ID of the entry the list shows last, which the moved rebuild selects.
QString LetzteID()
{
    Projekte& fenster = Fenster(QString());
    fenster.Aktualisiere();
    return fenster.GetID(fenster.GetListAnzahl() - 1);
}

void PlainRebuildMoved(benchmark::State& state)
{
    const QString id = LetzteID();
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    for (auto _ : state) {
        const std::vector<QStringList> zeilen = schlichteliste::Zeilen(db);
        benchmark::DoNotOptimize(PlainZeileVon(zeilen, id));
    }
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
    sqlite3_close(db);
}

void PlainBuild(benchmark::State& state)
{
    const QStringList begriffe = state.range(0) ? Und.split(QLatin1Char(' ')) : QStringList();
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    std::size_t anzahl = 0;
    for (auto _ : state) {
        const std::vector<QStringList> zeilen = schlichteliste::Zeilen(db, begriffe);
        anzahl = zeilen.size();
        benchmark::DoNotOptimize(zeilen.data());
    }
    state.counters["rows"] = double(anzahl);
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
    sqlite3_close(db);
}

// ---- the re-sort

constexpr int Implementiert = 8;

// The list as it opens, sorted by "Implemented".
fw::ListBox& Sortiert()
{
    Projekte& fenster = Fenster(QString());
    fenster.Aktualisiere();
    fw::ListBox& liste = *fenster.Hauptliste();
    liste.SetColumnSortDirection(1);
    liste.SetSortedColumn(Implementiert); // the keys are made at the first sort
    return liste;
}

void ListResort(benchmark::State& state)
{
    fw::ListBox& liste = Sortiert();
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    int richtung = 1;
    for (auto _ : state) {
        richtung = -richtung;
        liste.SetColumnSortDirection(richtung);
        liste.Sort();
    }
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
    // The other benchmarks build the list unsorted.
    liste.SetSortedColumn(-1);
}

// The plain loop's keys, made once from the texts the list shows as the
// list makes its keys: the day of the date, 0 for none.
std::vector<qint64> PlainSchluessel()
{
    Projekte& fenster = Fenster(QString());
    fenster.Aktualisiere();
    const fw::ListBox& liste = *fenster.Hauptliste();
    std::vector<qint64> schluessel(size_t(liste.ListCount()));
    for (int r = 0; r < liste.ListCount(); ++r) {
        const QString text = liste.Cell(r, Implementiert);
        schluessel[size_t(r)] =
            text.isEmpty() ? 0 : QDate::fromString(text, QStringLiteral("dd.MM.yyyy")).toJulianDay();
    }
    return schluessel;
}

// The rows in the order of the keys, ascending or descending, equal keys
// in the order they had.
void PlainSortiere(std::vector<int>& reihe, const std::vector<qint64>& schluessel, bool auf)
{
    std::stable_sort(reihe.begin(), reihe.end(), [&](int a, int b) {
        return auf ? schluessel[std::size_t(a)] < schluessel[std::size_t(b)]
                   : schluessel[std::size_t(a)] > schluessel[std::size_t(b)];
    });
}

void PlainResort(benchmark::State& state)
{
    const std::vector<qint64> schluessel = PlainSchluessel();
    std::vector<int> reihe(schluessel.size());
    std::iota(reihe.begin(), reihe.end(), 0);
    PlainSortiere(reihe, schluessel, true);
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    bool auf = true;
    for (auto _ : state) {
        auf = !auf;
        PlainSortiere(reihe, schluessel, auf);
        benchmark::DoNotOptimize(reihe.data());
    }
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
}

// ---- find and find next

const QString KeinTreffer = QStringLiteral("no such text anywhere");

// The list as it opens, and the one title of its last row, which find next
// from the top finds.
fw::ListBox& Liste()
{
    Projekte& fenster = Fenster(QString());
    fenster.Aktualisiere();
    return *fenster.Hauptliste();
}

QString Suche(const fw::ListBox& liste, bool weiter)
{
    return weiter ? liste.Cell(liste.ListCount() - 1, 12) : KeinTreffer;
}

void ListFind(benchmark::State& state)
{
    fw::ListBox& liste = Liste();
    const bool weiter = state.range(0) != 0;
    const QString suche = Suche(liste, weiter);
    for (auto _ : state) {
        if (weiter)
            benchmark::DoNotOptimize(ErneutFinden::ErneutFinden(&liste, QStringLiteral("0,1,-1,1,") + suche));
        else
            benchmark::DoNotOptimize(ErneutFinden::SucheZeile(liste, 0, 0, 1, suche));
    }
}

// The list's fourteen texts per row, held by the plain loop.
std::vector<QString> Zellen(const fw::ListBox& liste)
{
    std::vector<QString> zellen;
    zellen.reserve(std::size_t(liste.ListCount()) * 14);
    for (int r = 0; r < liste.ListCount(); ++r)
        for (int c = 0; c < 14; ++c)
            zellen.push_back(liste.Cell(r, c));
    return zellen;
}

// The row of the first cell that holds the text without regard to case; -1
// when none does.
int PlainTreffer(const std::vector<QString>& zellen, const QString& suche)
{
    for (std::size_t i = 0; i < zellen.size(); ++i)
        if (zellen[i].contains(suche, Qt::CaseInsensitive))
            return int(i / 14);
    return -1;
}

void PlainFind(benchmark::State& state)
{
    const fw::ListBox& liste = Liste();
    const std::vector<QString> zellen = Zellen(liste);
    const QString suche = Suche(liste, state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainTreffer(zellen, suche));
}

// ---- the same result

// The list shows what the plain build holds, without a filter and with the
// three terms; the re-sort puts the rows in the plain loop's order; find
// stops at the plain loop's row.
void GleichesErgebnis()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const QString& filter : {QString(), Und}) {
        Projekte& fenster = Fenster(filter);
        fenster.Aktualisiere();
        schlichteliste::Vergleiche(fenster,
                                   schlichteliste::Zeilen(db, filter.split(QLatin1Char(' '), Qt::SkipEmptyParts)));
    }
    sqlite3_close(db);

    {
        Projekte& fenster = Fenster(QString());
        fenster.Aktualisiere();
        fw::ListBox& liste = *fenster.Hauptliste();
        const QString id = ErsteNachUnten(liste);
        fenster.Aktualisiere();
        const int gewaehlt = liste.ListIndex();
        sqlite3_open_v2(Data().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        const int plain = PlainZeileVon(schlichteliste::Zeilen(db), id);
        sqlite3_close(db);
        if (id != LetzteID() || gewaehlt != liste.ListCount() - 1 || fenster.GetID(gewaehlt) != id || plain != gewaehlt)
            benchumgebung::Fail(QStringLiteral("the rebuild selects row %1, the moved entry is at row %2 of the plain "
                                               "loop")
                                    .arg(gewaehlt)
                                    .arg(plain));
        liste.SetListIndex(-1);
    }

    const std::vector<qint64> schluessel = PlainSchluessel();
    std::vector<int> reihe(schluessel.size());
    std::iota(reihe.begin(), reihe.end(), 0);
    const std::vector<QString> ids = [] {
        Projekte& fenster = Fenster(QString());
        fenster.Aktualisiere();
        std::vector<QString> v;
        for (int r = 0; r < fenster.GetListAnzahl(); ++r)
            v.push_back(fenster.GetID(r));
        return v;
    }();
    fw::ListBox& liste = Sortiert();
    for (const bool auf : {true, false}) {
        PlainSortiere(reihe, schluessel, auf);
        liste.SetColumnSortDirection(auf ? 1 : -1);
        liste.Sort();
        for (size_t r = 0; r < reihe.size(); ++r)
            if (Projekte::Instance().GetID(int(r)) != ids[size_t(reihe[r])])
                benchumgebung::Fail(QStringLiteral("the re-sort and the plain loop put row %1 apart").arg(r));
    }
    liste.SetSortedColumn(-1);

    const fw::ListBox& offen = Liste();
    const std::vector<QString> zellen = Zellen(offen);
    for (const bool weiter : {false, true}) {
        const QString suche = Suche(offen, weiter);
        const int zeile = ErneutFinden::SucheZeile(offen, 0, 0, 1, suche);
        if (zeile != PlainTreffer(zellen, suche) || zeile != (weiter ? offen.ListCount() - 1 : -1))
            benchumgebung::Fail(QStringLiteral("find and the plain loop stop at different rows"));
    }
}

BENCHMARK(ListBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ListRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(ListRebuildMoved)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRebuildMoved)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ListResort)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainResort)->Unit(benchmark::kMillisecond);
BENCHMARK(ListFind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return LaufeMitHauptfenster(argc, argv,
                                {{"ListBuild/0", "PlainBuild/0", 0},
                                 {"ListBuild/1", "PlainBuild/1", 0},
                                 {"ListRebuild", "PlainBuild/0", 0},
                                 {"ListRebuildMoved", "PlainRebuildMoved", 0},
                                 {"ListRebuildMoved", "ListRebuild", 0},
                                 {"ListResort", "PlainResort", 0},
                                 {"ListFind/0", "PlainFind/0", 0},
                                 {"ListFind/1", "PlainFind/1", 0}},
                                GleichesErgebnis);
}
