// Copying the entries table (100,000 entries with a 2 KB styled text each)
// from a file into a server database and back: through the copy driver of the
// copy windows (TabellenKopie: one transaction, the rows in groups under a
// savepoint each - a group the target refuses is written again row by row -
// values carried by type) and through a plain loop over the same rows in the
// same run (a sqlite3 prepared select feeding a libpq prepared insert in one
// transaction, and a libpq select feeding a sqlite3 prepared insert). The
// times are wall times, what the user waits for: the server's work happens
// in its own process. Before the clock runs, each direction is copied once
// by both sides and the rows they leave are compared.
//
// Needs the PostgreSQL server of scripts/test (ZOLVO_PG_HOST, _PORT, _USER,
// _PASSWORD, _DATABASE); ZOLVO_BENCH_ROWS changes the number of entries.
#include "Eintraege.h"
#include "Umgebung.h"
#include "Verhaeltnis.h"

#include "db/DBSchema.h"
#include "db_admin/TabellenKopie.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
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
        fw::Transaction t(c);
        const QDateTime d(QDate(2024, 5, 17), QTime(0, 0));
        const int rows = Rows();
        for (int i = 0; i < rows; ++i)
            testzeilen::Schreibe(c, eintraege::Kurz(i, d, Styled(i)));
        t.Commit();

        server = PgMaintenanceParams();
        server.database = QStringLiteral("zolvo_bench_copy_%1").arg(getpid());
        Admin(QStringLiteral("CREATE DATABASE %1").arg(server.database));
        fw::PostgreSQLConnection pg(server);
        pg.Connect();
        DBSchema::DBAnlegen(pg, DBSchema::TypServer);
        // Both sides start full, so that every run deletes and inserts alike;
        // the driver's rows on the server are the ones the plain loop must
        // leave there too.
        TabellenKopie kopie(c, pg);
        kopie.KopiereTabelle(QStringLiteral("Projekte"));
        if (!kopie.Abgelehnt().isEmpty())
            std::exit(1);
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

// ---- the two sides, one pass each; a refused or failed row is a message

QString Treiber(fw::Connection& von, fw::Connection& nach)
{
    TabellenKopie kopie(von, nach);
    kopie.KopiereTabelle(QStringLiteral("Projekte"));
    return kopie.Abgelehnt().isEmpty() ? QString() : QStringLiteral("rows refused");
}

// The plain loop from the file to the server, on open handles; the insert is
// prepared as "ins".
QString PlainInDenServer(sqlite3* db, PGconn* pg)
{
    const QByteArray select = QStringLiteral("select %1 from Projekte").arg(QLatin1String(Columns)).toUtf8();
    QString fehler;
    Result(PQexec(pg, "BEGIN"));
    Result(PQexec(pg, "DELETE FROM Projekte"));
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, select.constData(), -1, &stmt, nullptr);
    const char* values[ColumnCount];
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < ColumnCount; ++i)
            values[i] = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        Result r(PQexecPrepared(pg, "ins", ColumnCount, values, nullptr, nullptr, 0));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            fehler = QString::fromUtf8(PQerrorMessage(pg));
    }
    sqlite3_finalize(stmt);
    Result(PQexec(pg, "COMMIT"));
    return fehler;
}

void BereiteVor(PGconn* pg)
{
    const QByteArray insert = QStringLiteral("insert into Projekte (%1) values (%2)")
                                  .arg(QLatin1String(Columns), Placeholders(true))
                                  .toUtf8();
    Result(PQprepare(pg, "ins", insert.constData(), ColumnCount, nullptr));
}

// The plain loop from the server to the file, on open handles.
QString PlainInDieDatei(PGconn* pg, sqlite3* db)
{
    const QByteArray select = QStringLiteral("select %1 from Projekte").arg(QLatin1String(Columns)).toUtf8();
    const QByteArray insert = QStringLiteral("insert into Projekte (%1) values (%2)")
                                  .arg(QLatin1String(Columns), Placeholders(false))
                                  .toUtf8();
    QString fehler;
    Result rows(PQexec(pg, select.constData()));
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "DELETE FROM Projekte", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, insert.constData(), -1, &stmt, nullptr);
    // A server date becomes the file's date text with its time of day, as the
    // driver writes it.
    constexpr Oid DatumTyp = 1082;
    bool datum[ColumnCount];
    for (int i = 0; i < ColumnCount; ++i)
        datum[i] = PQftype(rows.get(), i) == DatumTyp;
    char text[32];
    const int n = PQntuples(rows.get());
    for (int row = 0; row < n; ++row) {
        for (int i = 0; i < ColumnCount; ++i) {
            const int laenge = PQgetlength(rows.get(), row, i);
            if (PQgetisnull(rows.get(), row, i)) {
                sqlite3_bind_null(stmt, i + 1);
            } else if (datum[i] && laenge == 10) {
                std::memcpy(text, PQgetvalue(rows.get(), row, i), 10);
                std::memcpy(text + 10, " 00:00:00", 9);
                sqlite3_bind_text(stmt, i + 1, text, 19, SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_text(stmt, i + 1, PQgetvalue(rows.get(), row, i), laenge, SQLITE_STATIC);
            }
        }
        if (sqlite3_step(stmt) != SQLITE_DONE)
            fehler = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return fehler;
}

// One side of a direction with its connections open: each call copies the
// table once and gives a refused or failed row as a message.
using Kopie = std::function<QString()>;

struct SqliteDeleter {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

std::shared_ptr<sqlite3> PlainDatei(int flags)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().file.toUtf8().constData(), &db, flags, nullptr);
    return std::shared_ptr<sqlite3>(db, SqliteDeleter());
}

Kopie TreiberKopie(bool inDenServer)
{
    auto file = std::make_shared<fw::SQLiteConnection>(Data().file);
    file->Connect();
    auto server = std::make_shared<fw::PostgreSQLConnection>(Data().server);
    server->Connect();
    if (inDenServer)
        return [file, server] { return Treiber(*file, *server); };
    return [file, server] { return Treiber(*server, *file); };
}

Kopie PlainFileToServerKopie()
{
    auto db = PlainDatei(SQLITE_OPEN_READONLY);
    std::shared_ptr<PGconn> pg = PlainServer();
    BereiteVor(pg.get());
    return [db, pg] { return PlainInDenServer(db.get(), pg.get()); };
}

Kopie PlainServerToFileKopie()
{
    std::shared_ptr<PGconn> pg = PlainServer();
    auto db = PlainDatei(SQLITE_OPEN_READWRITE);
    return [db, pg] { return PlainInDieDatei(pg.get(), db.get()); };
}

void Laufe(benchmark::State& state, const Kopie& kopie)
{
    for (auto _ : state) {
        const QString fehler = kopie();
        if (!fehler.isEmpty())
            state.SkipWithError(qPrintable(fehler));
    }
}

void DriverFileToServer(benchmark::State& state)
{
    Laufe(state, TreiberKopie(true));
}

void PlainFileToServer(benchmark::State& state)
{
    Laufe(state, PlainFileToServerKopie());
}

void DriverServerToFile(benchmark::State& state)
{
    Laufe(state, TreiberKopie(false));
}

void PlainServerToFile(benchmark::State& state)
{
    Laufe(state, PlainServerToFileKopie());
}

// The rows of the table as they lie in each database, as one digest that
// does not depend on their order: the server's computed where they lie, the
// file's from every value's text, a null told apart from an empty text.
QByteArray ServerZeilen()
{
    auto pg = PlainServer();
    const QByteArray sql = QStringLiteral("select count(*) || ' ' || md5(string_agg(md5(z::text), ',' order by "
                                          "md5(z::text))) from (select %1 from Projekte) z")
                               .arg(QLatin1String(Columns))
                               .toUtf8();
    Result r(PQexec(pg.get(), sql.constData()));
    return PQntuples(r.get()) == 1 ? QByteArray(PQgetvalue(r.get(), 0, 0)) : QByteArray();
}

QByteArray DateiZeilen()
{
    const auto db = PlainDatei(SQLITE_OPEN_READONLY);
    const QByteArray sql = QStringLiteral("select %1 from Projekte").arg(QLatin1String(Columns)).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.get(), sql.constData(), -1, &stmt, nullptr);
    std::vector<QByteArray> zeilen;
    QCryptographicHash zeile(QCryptographicHash::Md5);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        zeile.reset();
        for (int i = 0; i < ColumnCount; ++i) {
            if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
                zeile.addData(QByteArrayView("\x01null", 5));
            else
                zeile.addData(QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                             sqlite3_column_bytes(stmt, i)));
            zeile.addData(QByteArrayView("\0", 1));
        }
        zeilen.push_back(zeile.result());
    }
    sqlite3_finalize(stmt);
    std::sort(zeilen.begin(), zeilen.end());
    QCryptographicHash alle(QCryptographicHash::Md5);
    for (const QByteArray& z : zeilen)
        alle.addData(z);
    return QByteArray::number(qsizetype(zeilen.size())) + ' ' + alle.result().toHex();
}

// A direction copied by each side: the rows they leave must be the same, or
// their times mean nothing. The file's rows went to the server by the driver
// when the server database was made.
bool GleicheZeilen(const char* richtung, const Kopie& treiber, const Kopie& plain, QByteArray (*zeilen)())
{
    QString fehler = treiber ? treiber() : QString();
    const QByteArray vomTreiber = zeilen();
    fehler += plain();
    if (fehler.isEmpty() && zeilen() == vomTreiber)
        return true;
    std::fprintf(stderr, "%s: the driver and the plain loop left different rows %s\n", richtung, qPrintable(fehler));
    return false;
}

} // namespace

BENCHMARK(DriverFileToServer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(PlainFileToServer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(DriverServerToFile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(PlainServerToFile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    Data();
    if (!GleicheZeilen("file to server", Kopie(), PlainFileToServerKopie(), ServerZeilen) ||
        !GleicheZeilen("server to file", TreiberKopie(false), PlainServerToFileKopie(), DateiZeilen))
        return 1;
    return verhaeltnis::Laufe(argc, argv,
                              // Most of either side's work is the server's, in a process of its own.
                              {{"DriverFileToServer", "PlainFileToServer", 2.0, false},
                               {"DriverServerToFile", "PlainServerToFile", 2.0, false}});
}
