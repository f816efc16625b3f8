// Copying the entries table (100,000 entries with a 2 KB styled text each)
// from a file into a server database and back: through the copy driver of the
// copy windows (TabellenKopie: one transaction, a savepoint per row, values
// carried by type) and through a plain loop over the same rows in the same
// run (a sqlite3 prepared select feeding a libpq prepared insert in one
// transaction, and a libpq select feeding a sqlite3 prepared insert).
//
// Needs the PostgreSQL server of scripts/test (ZOLVO_PG_HOST, _PORT, _USER,
// _PASSWORD, _DATABASE); ZOLVO_BENCH_ROWS changes the number of entries.
#include "Umgebung.h"

#include "db/DBSchema.h"
#include "db_admin/TabellenKopie.h"
#include "platform/Database.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using benchumgebung::Admin;
using benchumgebung::PgMaintenanceParams;
using benchumgebung::Rows;

QString Styled(int n)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 Eintrag %1: ").arg(n);
    while (rtf.size() < 2000)
        rtf += QStringLiteral("Text mit \\'e4 und \\b fett\\b0 , ");
    return rtf + QLatin1Char('}');
}

// A program database file with the entries, and a program database on the
// server, both made by the program's own creation code.
struct Fixture {
    QTemporaryDir dir;
    QString file;
    fw::ServerParams server;

    Fixture()
    {
        file = dir.filePath(QStringLiteral("bench.rsd"));
        if (!DBSchema::DBAnlegen(file, DBSchema::TypLokal))
            std::exit(1);
        fw::SQLiteConnection c(file);
        c.Connect();
        c.Begin();
        const QDateTime d(QDate(2024, 5, 17), QTime(0, 0));
        const QDateTime none(QDate(1715, 1, 1), QTime(0, 0));
        const int rows = Rows();
        for (int i = 0; i < rows; ++i) {
            c.SQLExecute(QStringLiteral("insert into Projekte (ID, Art, Eingearbeitet, Ersteller, Erstellt, "
                                        "Implementiert, Dokumentiert, Freigegeben, Geaendert, Getestet, Kategorie1, "
                                        "Kategorie2, Kategorie3, Kategorie4, Kategorie5, Textfeld, TextStyled, "
                                        "Titel) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                         {QString::number(3800000000LL + i), 1 + i % 2, none, QStringLiteral("3600000001"), d, none,
                          none, none, d, none, QStringLiteral("10"), QStringLiteral("11"), QString(), QString(),
                          QString(), QStringLiteral("Plain text of the entry number %1").arg(i), Styled(i),
                          QStringLiteral("Title %1").arg(i)});
        }
        c.Commit();

        server = PgMaintenanceParams();
        server.database = QStringLiteral("zolvo_bench_copy_%1").arg(getpid());
        Admin(QStringLiteral("CREATE DATABASE %1").arg(server.database));
        fw::PostgreSQLConnection pg(server);
        pg.Connect();
        DBSchema::DBAnlegen(pg, DBSchema::TypServer);
        // Both sides start full, so that every run deletes and inserts alike.
        TabellenKopie(c, pg).KopiereTabelle(QStringLiteral("Projekte"));
    }
    ~Fixture() { Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(server.database)); }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

const char* const Columns = "ID, Art, Eingearbeitet, Ersteller, Erstellt, Implementiert, Dokumentiert, Freigegeben, "
                            "Geaendert, Getestet, Kategorie1, Kategorie2, Kategorie3, Kategorie4, Kategorie5, "
                            "Textfeld, TextStyled, Titel";
constexpr int ColumnCount = 18;

struct PgDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

std::unique_ptr<PGconn, PgDeleter> PlainServer()
{
    const QByteArray info = benchumgebung::LibpqInfo(Data().server);
    std::unique_ptr<PGconn, PgDeleter> c(PQconnectdb(info.constData()));
    PQexec(c.get(), "SET DateStyle=ISO,YMD");
    return c;
}

QString Placeholders(bool server)
{
    QStringList marks;
    for (int i = 1; i <= ColumnCount; ++i)
        marks << (server ? QStringLiteral("$%1").arg(i) : QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

// ---- file to server

void DriverFileToServer(benchmark::State& state)
{
    fw::SQLiteConnection file(Data().file);
    file.Connect();
    fw::PostgreSQLConnection server(Data().server);
    server.Connect();
    for (auto _ : state) {
        TabellenKopie kopie(file, server);
        kopie.KopiereTabelle(QStringLiteral("Projekte"));
        if (!kopie.Abgelehnt().isEmpty())
            state.SkipWithError("rows refused");
    }
}

void PlainFileToServer(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    auto pg = PlainServer();
    const QByteArray select = QStringLiteral("select %1 from Projekte").arg(QLatin1String(Columns)).toUtf8();
    const QByteArray insert = QStringLiteral("insert into Projekte (%1) values (%2)")
                                  .arg(QLatin1String(Columns), Placeholders(true))
                                  .toUtf8();
    Result(PQprepare(pg.get(), "ins", insert.constData(), ColumnCount, nullptr));
    for (auto _ : state) {
        Result(PQexec(pg.get(), "BEGIN"));
        Result(PQexec(pg.get(), "DELETE FROM Projekte"));
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, select.constData(), -1, &stmt, nullptr);
        const char* values[ColumnCount];
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < ColumnCount; ++i)
                values[i] = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            Result r(PQexecPrepared(pg.get(), "ins", ColumnCount, values, nullptr, nullptr, 0));
            if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
                state.SkipWithError(PQerrorMessage(pg.get()));
        }
        sqlite3_finalize(stmt);
        Result(PQexec(pg.get(), "COMMIT"));
    }
    sqlite3_close(db);
}

// ---- server to file

void DriverServerToFile(benchmark::State& state)
{
    fw::PostgreSQLConnection server(Data().server);
    server.Connect();
    fw::SQLiteConnection file(Data().file);
    file.Connect();
    for (auto _ : state) {
        TabellenKopie kopie(server, file);
        kopie.KopiereTabelle(QStringLiteral("Projekte"));
        if (!kopie.Abgelehnt().isEmpty())
            state.SkipWithError("rows refused");
    }
}

void PlainServerToFile(benchmark::State& state)
{
    auto pg = PlainServer();
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray select = QStringLiteral("select %1 from Projekte").arg(QLatin1String(Columns)).toUtf8();
    const QByteArray insert = QStringLiteral("insert into Projekte (%1) values (%2)")
                                  .arg(QLatin1String(Columns), Placeholders(false))
                                  .toUtf8();
    for (auto _ : state) {
        Result rows(PQexec(pg.get(), select.constData()));
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "DELETE FROM Projekte", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, insert.constData(), -1, &stmt, nullptr);
        const int n = PQntuples(rows.get());
        for (int row = 0; row < n; ++row) {
            for (int i = 0; i < ColumnCount; ++i) {
                if (PQgetisnull(rows.get(), row, i))
                    sqlite3_bind_null(stmt, i + 1);
                else
                    sqlite3_bind_text(stmt, i + 1, PQgetvalue(rows.get(), row, i), PQgetlength(rows.get(), row, i),
                                      SQLITE_STATIC);
            }
            if (sqlite3_step(stmt) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(db));
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

} // namespace

BENCHMARK(DriverFileToServer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(PlainFileToServer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(DriverServerToFile)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(PlainServerToFile)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
