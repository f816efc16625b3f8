// The main list's filtered select over 100,000 entries with about 2 KB of
// styled text each: through DBInterface::DBSelProjekte and its row set, and as
// the same SELECT in a plain sqlite3 prepared-statement loop, in one run. Both
// read every column of every matching row into Qt values.
#include "db/DBInterface.h"
#include "db/DBSchema.h"
#include "foundation/GlobaleDaten.h"
#include "platform/Database.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int Rows = 100000;

// The statement DBSelProjekte builds for type 1 with "implemented: open".
const char *Sql =
    "select * from Projekte where (Art = ?) and (Implementiert <= '1715-01-01 23:59:59') order by Erstellt";

QString StyledText(int i) {
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}}"
                                 "{\\colortbl;\\red0\\green0\\blue0;}\\f0\\fs24 Entry %1: ")
                      .arg(i);
    while (rtf.size() < 2000)
        rtf +=
            QStringLiteral("The list shows {\\b bold} and {\\i italic} words, \\'e4\\'f6\\'fc and more text. \\par ");
    return rtf + QLatin1Char('}');
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    int matching = 0;
    Fixture() {
        path = dir.filePath(QStringLiteral("Projects.rsd"));
        DBSchema::DBAnlegen(path, DBSchema::TypLokal);
        fw::SQLiteConnection c(path);
        c.Connect();
        c.Begin();
        const QDateTime none(QDate(1715, 1, 1), QTime(0, 0));
        for (int i = 0; i < Rows; ++i) {
            const QDateTime created = QDateTime(QDate(2015, 1, 1), QTime(9, 0)).addSecs(qint64(i) * 3571);
            const bool implemented = i % 4 >= 2;
            fw::DatabaseRecord r;
            r.SetText(QStringLiteral("ID"), QString::number(3800000000LL + i));
            r.SetInteger(QStringLiteral("Art"), 1 + i % 2);
            r.SetDateTime(QStringLiteral("Eingearbeitet"), none);
            r.SetText(QStringLiteral("Ersteller"), QString::number(3600000001LL + i % 7));
            r.SetDateTime(QStringLiteral("Erstellt"), created);
            r.SetDateTime(QStringLiteral("Implementiert"), implemented ? created.addDays(3) : none);
            r.SetDateTime(QStringLiteral("Dokumentiert"), none);
            r.SetDateTime(QStringLiteral("Freigegeben"), none);
            r.SetDateTime(QStringLiteral("Geaendert"), created);
            r.SetDateTime(QStringLiteral("Getestet"), none);
            r.SetText(QStringLiteral("Kategorie1"), QStringLiteral("%10000").arg(1 + i % 2));
            r.SetText(QStringLiteral("Kategorie2"), QStringLiteral("%1%2000").arg(1 + i % 2).arg(1 + i % 4));
            for (const char *k : {"Kategorie3", "Kategorie4", "Kategorie5"})
                r.SetText(QLatin1String(k), QString());
            r.SetText(QStringLiteral("Textfeld"),
                      QStringLiteral("Plain text of entry %1, a sentence or two long.").arg(i));
            r.SetText(QStringLiteral("TextStyled"), StyledText(i));
            r.SetText(QStringLiteral("Titel"), QStringLiteral("Title of entry %1").arg(i));
            c.InsertRecord(QStringLiteral("Projekte"), r);
            if (i % 2 == 0 && !implemented)
                ++matching;
        }
        c.Commit();
        c.Close();
    }
};

Fixture &Data() {
    static Fixture f;
    return f;
}

void AccessFunction(benchmark::State &state) {
    GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(Data().path);
    GlobaleDaten::Datenbank->Connect();
    int columns = 0;
    for (auto _ : state) {
        fw::RowSet rs =
            DBInterface::DBSelProjekte(1, QString(), 1, 0, 0, 0, QString(), QString(), QString(), QString(), QString());
        columns = rs.FieldCount();
        qint64 sum = rs.RecordCount() == Data().matching ? 0 : -1'000'000'000;
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
            for (int i = 0; i < columns; ++i)
                sum += rs.Value(i).toString().size();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = Data().matching;
    GlobaleDaten::Datenbank.reset();
}

void PlainSqlite(benchmark::State &state) {
    sqlite3 *db = nullptr;
    sqlite3_open_v2(Data().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, Sql, -1, &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, 1);
        const int columns = sqlite3_column_count(stmt);
        qint64 sum = 0;
        int rows = 0;
        // Every column as the Qt value a caller works with: integers as
        // numbers, everything else as QString.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < columns; ++i) {
                if (sqlite3_column_type(stmt, i) == SQLITE_INTEGER)
                    sum += QString::number(sqlite3_column_int64(stmt, i)).size();
                else
                    sum += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                             sqlite3_column_bytes(stmt, i))
                               .size();
            }
        }
        sqlite3_finalize(stmt);
        if (rows != Data().matching)
            sum = -1'000'000'000;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = Data().matching;
    sqlite3_close(db);
}

BENCHMARK(PlainSqlite)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(AccessFunction)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

BENCHMARK_MAIN();
