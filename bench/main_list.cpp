// The main list over 100,000 entries with about 2 KB of styled text each,
// each measure side by side with a plain baseline doing the same work in the
// same run:
// - the list build (Projekte::Aktualisiere: the query, the word filter, the
//   fourteen texts and the ID of every row, the rows in the list), without a
//   filter and with a three-term "And" filter, against a plain sqlite3 join
//   of Projekte with Ersteller and the five category rows that collects the
//   same fifteen texts per row into a vector, the dates formatted as the list
//   shows them;
// - a re-sort of the list by "Implemented" against std::stable_sort of the
//   same precomputed keys;
// - find (no hit) and find next (from the top to a hit in the last row)
//   against a plain loop over the same texts in a std::vector<QString> with
//   QString::contains without regard to case.
// Each benchmark reports the peak heap of one pass (peak_MB) beside its time.
#include "HeapZaehler.h"
#include "ListenDatei.h"
#include "MitHauptfenster.h"

#include "db/DBSchema.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "main_list/ErneutFinden.h"
#include "main_list/Projekte.h"
#include "platform/Application.h"
#include "platform/Database.h"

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

void ListBuild(benchmark::State& state)
{
    const QString filter = state.range(0) ? Und : QString();
    Projekte& fenster = Fenster(filter);
    // The peak counts from the empty list: what one build holds, the rows it
    // shows among it.
    fenster.Hauptliste()->DeleteAllRows();
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    for (auto _ : state) {
        fenster.Aktualisiere();
        benchmark::DoNotOptimize(fenster.GetListAnzahl());
    }
    state.counters["rows"] = fenster.GetListAnzahl();
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
}

// The date as the list shows it in format 0, from the stored text.
QString DatumText(const unsigned char* text)
{
    if (!text || std::strlen(reinterpret_cast<const char*>(text)) < 10)
        return QString();
    const int jahr = std::atoi(reinterpret_cast<const char*>(text));
    if (jahr <= 1715)
        return QString();
    const char* t = reinterpret_cast<const char*>(text);
    const char d[] = {t[8], t[9], '.', t[5], t[6], '.', t[0], t[1], t[2], t[3]};
    return QString::fromLatin1(d, 10);
}

void PlainBuild(benchmark::State& state)
{
    const bool gefiltert = state.range(0) != 0;
    const QStringList begriffe = Und.split(QLatin1Char(' '));
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const char* sql = "select p.ID, p.Art, e.Name, p.Erstellt, p.Implementiert, p.Dokumentiert, p.Getestet, "
                      "p.Freigegeben, k1.Wert, k2.Wert, k3.Wert, k4.Wert, k5.Wert, p.Titel, p.Textfeld "
                      "from Projekte p left join Ersteller e on e.ID = p.Ersteller "
                      "left join Kategorien k1 on k1.Nummer = p.Kategorie1 "
                      "left join Kategorien k2 on k2.Nummer = p.Kategorie2 "
                      "left join Kategorien k3 on k3.Nummer = p.Kategorie3 "
                      "left join Kategorien k4 on k4.Nummer = p.Kategorie4 "
                      "left join Kategorien k5 on k5.Nummer = p.Kategorie5 order by p.Erstellt";
    const QStringList arten{QStringLiteral("Error"), QStringLiteral("Function")};
    auto text = [](sqlite3_stmt* s, int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
    };
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    std::size_t anzahl = 0;
    for (auto _ : state) {
        std::vector<QStringList> zeilen;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList z;
            z.reserve(15);
            for (int k = 8; k <= 12; ++k)
                z << text(stmt, k);
            z << arten.value(sqlite3_column_int(stmt, 1) - 1) << text(stmt, 2);
            for (int d = 3; d <= 7; ++d)
                z << DatumText(sqlite3_column_text(stmt, d));
            z << text(stmt, 13) << text(stmt, 14);
            if (gefiltert) {
                bool alle = true;
                for (const QString& b : begriffe)
                    alle = alle && std::any_of(z.cbegin(), z.cend(),
                                               [&](const QString& c) { return c.contains(b, Qt::CaseInsensitive); });
                if (!alle)
                    continue;
            }
            z << text(stmt, 0);
            zeilen.push_back(std::move(z));
        }
        sqlite3_finalize(stmt);
        anzahl = zeilen.size();
        benchmark::DoNotOptimize(zeilen.data());
    }
    state.counters["rows"] = double(anzahl);
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
    sqlite3_close(db);
}

// ---- the re-sort

constexpr int Implementiert = 8;

void ListResort(benchmark::State& state)
{
    Projekte& fenster = Fenster(QString());
    fenster.Aktualisiere();
    fw::ListBox* liste = fenster.Hauptliste();
    liste->SetSortedColumn(Implementiert); // the keys are made at the first sort
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    int richtung = 1;
    for (auto _ : state) {
        richtung = -richtung;
        liste->SetColumnSortDirection(richtung);
        liste->Sort();
    }
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
}

void PlainResort(benchmark::State& state)
{
    std::vector<qint64> schluessel(Rows);
    for (int i = 0; i < Rows; ++i)
        schluessel[std::size_t(i)] = i % 4 == 0 ? 1420099200LL + qint64(i) * 3571 : 0;
    std::vector<int> reihe(Rows);
    std::iota(reihe.begin(), reihe.end(), 0);
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    bool auf = true;
    for (auto _ : state) {
        auf = !auf;
        std::stable_sort(reihe.begin(), reihe.end(), [&](int a, int b) {
            return auf ? schluessel[std::size_t(a)] < schluessel[std::size_t(b)]
                       : schluessel[std::size_t(a)] > schluessel[std::size_t(b)];
        });
        benchmark::DoNotOptimize(reihe.data());
    }
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
}

// ---- find and find next

const QString KeinTreffer = QStringLiteral("no such text anywhere");

void ListFind(benchmark::State& state)
{
    Projekte& fenster = Fenster(QString());
    fenster.Aktualisiere();
    fw::ListBox* liste = fenster.Hauptliste();
    const bool weiter = state.range(0) != 0;
    // Find next from the top finds the one title of the last row.
    const QString letzter = liste->Cell(liste->ListCount() - 1, 12);
    for (auto _ : state) {
        if (weiter)
            benchmark::DoNotOptimize(ErneutFinden::ErneutFinden(liste, QStringLiteral("0,1,-1,1,") + letzter));
        else
            benchmark::DoNotOptimize(ErneutFinden::SucheZeile(*liste, 0, 0, 1, KeinTreffer));
    }
}

void PlainFind(benchmark::State& state)
{
    Projekte& fenster = Fenster(QString());
    fenster.Aktualisiere();
    fw::ListBox* liste = fenster.Hauptliste();
    std::vector<QString> zellen;
    zellen.reserve(std::size_t(liste->ListCount()) * 14);
    for (int r = 0; r < liste->ListCount(); ++r)
        for (int c = 0; c < 14; ++c)
            zellen.push_back(liste->Cell(r, c));
    const QString suche = state.range(0) ? liste->Cell(liste->ListCount() - 1, 12) : KeinTreffer;
    for (auto _ : state) {
        std::size_t treffer = zellen.size();
        for (std::size_t i = 0; i < zellen.size(); ++i)
            if (zellen[i].contains(suche, Qt::CaseInsensitive)) {
                treffer = i;
                break;
            }
        benchmark::DoNotOptimize(treffer);
    }
}

BENCHMARK(ListBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ListResort)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainResort)->Unit(benchmark::kMillisecond);
BENCHMARK(ListFind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return LaufeMitHauptfenster(argc, argv);
}
