// The main list's filtered select over 100,000 entries with about 2 KB of
// styled text each, in one run: the list's own select
// DBInterface::DBSelProjekteListe beside a plain sqlite3 prepared-statement
// loop that returns the same values the same
// way: every cell of every matching row as a Qt value held in memory until the
// caller has read it. A baseline that converts one cell at a time and keeps
// nothing skips the allocation of everything a caller gets back, and its
// ratio then moves with the machine's memory load instead of with our code.
// Before the timing both sides give the same rows, cell for cell, with and
// without the filter. Each benchmark reports the peak heap of one pass
// (peak_MB) beside its time.
#include "HeapZaehler.h"
#include "ListenDatei.h"
#include "Umgebung.h"

#include "db/DBInterface.h"
#include "db/DBSchema.h"
#include "foundation/GlobaleDaten.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"

#include <QTemporaryDir>

#include "Verschraenkt.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

constexpr int Rows = 100000;

// The two filters of the runs: none (the list as it opens, every entry), and
// type 1 with "implemented: open" (a quarter of them).
DBInterface::ProjektFilter Filter(bool gefiltert)
{
    DBInterface::ProjektFilter f;
    if (gefiltert) {
        f.art = 1;
        f.implementiert = 1;
    }
    return f;
}

// The statements the access functions build for them: an unset date is the
// no-date value or, where another program left it empty, NULL.
const char* Spalten = "ID, Art, Ersteller, Erstellt, Implementiert, Dokumentiert, Getestet, Freigegeben, "
                      "Kategorie1, Kategorie2, Kategorie3, Kategorie4, Kategorie5, Titel, Textfeld";
const char* Bedingung = " where (Art = ?) and (Implementiert <= '1715-01-01 23:59:59' or Implementiert IS NULL)";

std::string Sql(const char* spalten, bool gefiltert)
{
    return std::string("select ") + spalten + " from Projekte" + (gefiltert ? Bedingung : "") + " order by Erstellt";
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    int matching = 0;
    Fixture()
    {
        path = dir.filePath(QStringLiteral("Projects.rsd"));
        DBSchema::DBAnlegen(path, DBSchema::TypLokal);
        fw::SQLiteConnection c(path);
        c.Connect();
        fw::Transaction t(c);
        for (int i = 0; i < Rows; ++i) {
            // The main list's entry, of seven creators, on other category
            // numbers, half of them implemented, with a shorter plain text;
            // of the others one in eight without any implementation date
            // (NULL, as another program may leave it).
            testzeilen::Eintrag e = listendatei::Eintrag(i);
            const bool implemented = i % 4 >= 2;
            e.ersteller = QString::number(3600000001LL + i % 7);
            e.implementiert = implemented   ? QVariant(e.erstellt.toDateTime().addDays(3))
                              : i % 16 == 0 ? QVariant()
                                            : QVariant(testzeilen::KeinDatum());
            e.kategorie = testzeilen::Pfad(
                {QStringLiteral("%10000").arg(1 + i % 2), QStringLiteral("%1%2000").arg(1 + i % 2).arg(1 + i % 4)});
            e.textfeld = QStringLiteral("Plain text of entry %1, a sentence or two long.").arg(i);
            testzeilen::Schreibe(c, e);
            if (i % 2 == 0 && !implemented)
                ++matching;
        }
        t.Commit();
        c.Close();
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

using Rowset = QVector<QVector<QVariant>>;

// What every caller of a select does with its rows: read each cell as text.
qint64 ReadAll(const Rowset& rows)
{
    qint64 sum = 0;
    for (const auto& row : rows)
        for (const QVariant& v : row)
            sum += v.toString().size();
    return sum;
}

// The plain loop: the same cells as the same Qt values, held until read.
Rowset PlainSelect(sqlite3* db, const std::string& sql, bool gefiltert)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    if (gefiltert)
        sqlite3_bind_int64(stmt, 1, 1);
    const int columns = sqlite3_column_count(stmt);
    Rowset rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QVector<QVariant> row(columns);
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                row[i] = QVariant(qint64(sqlite3_column_int64(stmt, i)));
                break;
            case SQLITE_NULL:
                break;
            default:
                row[i] = QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                                    sqlite3_column_bytes(stmt, i)));
            }
        }
        rows.append(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

int Erwartet(bool gefiltert)
{
    return gefiltert ? Data().matching : Rows;
}

void Plain(benchmark::State& state, const char* spalten)
{
    const bool gefiltert = state.range(0) != 0;
    const std::string sql = Sql(spalten, gefiltert);
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // One pass before the clock runs, so that both sides of a pair meet the
    // heap in the same state.
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    benchmark::DoNotOptimize(ReadAll(PlainSelect(db, sql, gefiltert)));
    for (auto _ : state) {
        const Rowset rows = PlainSelect(db, sql, gefiltert);
        qint64 sum = ReadAll(rows);
        if (rows.size() != Erwartet(gefiltert))
            sum = -1'000'000'000;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = Erwartet(gefiltert);
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
    sqlite3_close(db);
}

void Access(benchmark::State& state, fw::RowSet (*select)(const DBInterface::ProjektFilter&))
{
    const bool gefiltert = state.range(0) != 0;
    Data();
    GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(Data().path);
    GlobaleDaten::Datenbank->Connect();
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    benchmark::DoNotOptimize(select(Filter(gefiltert)).RecordCount());
    for (auto _ : state) {
        fw::RowSet rs = select(Filter(gefiltert));
        const int columns = rs.FieldCount();
        qint64 sum = rs.RecordCount() == Erwartet(gefiltert) ? 0 : -1'000'000'000;
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
            for (int i = 0; i < columns; ++i)
                sum += rs.Value(i).toString().size();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = Erwartet(gefiltert);
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
    GlobaleDaten::Datenbank.reset();
}

void PlainList(benchmark::State& state)
{
    Plain(state, Spalten);
}

void ListSelect(benchmark::State& state)
{
    Access(state, &DBInterface::DBSelProjekteListe);
}

// Argument 0: every entry; 1: the filter. Repetitions in random order: a
// change of the machine's load meets both sides of a pair alike. The medians
// are the figures to compare.
#define LISTEN_BENCHMARK(f)                                                                                            \
    BENCHMARK(f)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1)->Repetitions(7)->ReportAggregatesOnly()
LISTEN_BENCHMARK(PlainList);
LISTEN_BENCHMARK(ListSelect);

// Both sides give the same rows, every cell the same value of the same type.
void GleichesErgebnis()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(Data().path);
    GlobaleDaten::Datenbank->Connect();
    for (const bool gefiltert : {false, true}) {
        const Rowset plain = PlainSelect(db, Sql(Spalten, gefiltert), gefiltert);
        fw::RowSet rs = DBInterface::DBSelProjekteListe(Filter(gefiltert));
        if (rs.RecordCount() != plain.size() || plain.size() != Erwartet(gefiltert))
            benchumgebung::Fail(QStringLiteral("rows: the list's select %1, the plain loop %2, expected %3")
                                    .arg(rs.RecordCount())
                                    .arg(plain.size())
                                    .arg(Erwartet(gefiltert)));
        qsizetype r = 0;
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext(), ++r) {
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const QVariant a = rs.Value(i), b = plain[r].value(i);
                if (a.typeId() != b.typeId() || a != b)
                    benchumgebung::Fail(
                        QStringLiteral("row %1, column %2: the list's select and the plain loop differ").arg(r).arg(i));
            }
        }
    }
    GlobaleDaten::Datenbank.reset();
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv)
{
    GleichesErgebnis();
    return LaufeVerschraenkt(argc, argv);
}
