// Selecting 100,000 rows shaped like the entries table: through the
// framework's connection and row set, and through a plain sqlite3 prepared
// statement loop over the same file, in one run.
#include "Eintraege.h"

#include "platform/database/Database.h"
#include "platform/database/Transaction.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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
        c.SQLExecute(QStringLiteral(
            "Create Table Projekte (ID VarChar, Art SmallInt, Eingearbeitet Date, Ersteller VarChar, Erstellt Date, "
            "Implementiert Date, Dokumentiert Date, Freigegeben Date, Geaendert Date, Getestet Date, Kategorie1 "
            "VarChar, Kategorie2 VarChar, Kategorie3 VarChar, Kategorie4 VarChar, Kategorie5 VarChar, Textfeld "
            "VarChar, TextStyled VarChar, Titel VarChar, PRIMARY KEY (ID))"));
        fw::Transaction t(c);
        const QDateTime d(QDate(2024, 5, 17), QTime(10, 0));
        for (int i = 0; i < Rows; ++i)
            testzeilen::Schreibe(c, eintraege::Kurz(i, d, QStringLiteral("{\\rtf1 text}")));
        t.Commit();
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

const char* Sql = "select ID, Art, Ersteller, Erstellt, Implementiert, Titel from Projekte order by ID";

void Layer(benchmark::State& state)
{
    fw::SQLiteConnection c(Data().path);
    c.Connect();
    for (auto _ : state) {
        fw::RowSet rs = c.SQLSelect(QString::fromLatin1(Sql));
        qint64 sum = 0;
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
            const QString id = rs.Text(QStringLiteral("ID"));
            sum += rs.Integer(QStringLiteral("Art"));
            const QString creator = rs.Text(QStringLiteral("Ersteller"));
            sum += rs.DateTime(QStringLiteral("Erstellt")).date().day();
            const QDateTime implemented = rs.DateTime(QStringLiteral("Implementiert"));
            sum += rs.Text(QStringLiteral("Titel")).size() + id.size() + creator.size() + implemented.date().year();
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The six columns as the typed values a caller works with.
struct Zeile {
    QString id;
    qint64 art;
    QString creator;
    QDateTime created;
    QDateTime implemented;
    QString title;
};

void PlainSqlite(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, Sql, -1, &stmt, nullptr);
        // A plain loop that returns the same six columns as typed values
        // (texts as QString, dates parsed), all rows held until the caller has
        // read them, as a row set holds them: a loop that keeps nothing would
        // skip the allocation that every caller of a select pays for.
        auto text = [stmt](int i) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                     sqlite3_column_bytes(stmt, i));
        };
        auto date = [stmt](int i) {
            // Fixed positions of "yyyy-MM-dd HH:mm:ss".
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            auto num = [t](int pos, int n) {
                int v = 0;
                for (int k = 0; k < n; ++k)
                    v = v * 10 + (t[pos + k] - '0');
                return v;
            };
            return QDateTime(QDate(num(0, 4), num(5, 2), num(8, 2)), QTime(num(11, 2), num(14, 2), num(17, 2)));
        };
        QVector<Zeile> zeilen;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            zeilen.append({text(0), sqlite3_column_int64(stmt, 1), text(2), date(3), date(4), text(5)});
        sqlite3_finalize(stmt);
        qint64 sum = 0;
        for (const Zeile& z : zeilen) {
            sum += z.art + z.created.date().day();
            sum += z.title.size() + z.id.size() + z.creator.size() + z.implemented.date().year();
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
}

BENCHMARK(PlainSqlite)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(Layer)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

BENCHMARK_MAIN();
