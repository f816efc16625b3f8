// Copying the entries table (100,000 entries with a 2 KB styled text each)
// from a file into a server database and back: through the copy driver of the
// copy windows (TabellenKopie: one transaction, the rows in groups under a
// savepoint each - a group the target refuses is written again row by row -
// values carried by type) and through a plain loop over the same rows in the
// same run (a sqlite3 prepared select feeding a libpq prepared insert in one
// transaction, and a libpq select feeding a sqlite3 prepared insert). And the
// whole copy of the server database (those entries, a note to every fourth,
// and every other table) into a file, as the copy window makes it
// (TabellenKopie::KopiereAlle: every table read in one read-only snapshot of
// the server, row by row as it arrives), against a plain loop that reads the
// same tables in one repeatable-read, read-only transaction in libpq's
// single-row mode, each row into a sqlite3 prepared insert, in one
// transaction on the file that commits after the server's transaction ended;
// both report the most their pass grew the heap (peak_MB). The times are wall
// times, what the user waits for: the server's work happens in its own
// process. Before the clock runs, each direction is copied once by both sides
// and the rows they leave are compared.
//
// Needs the PostgreSQL server of scripts/test (ZOLVO_PG_HOST, _PORT, _USER,
// _PASSWORD, _DATABASE); ZOLVO_BENCH_ROWS changes the number of entries.
#include "Eintraege.h"
#include "HeapZaehler.h"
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

// A program database file with the entries and their notes, and a program
// database on the server, both made by the program's own creation code; and
// the file the whole copy of the server goes into.
struct Fixture {
    QTemporaryDir dir;
    QString file;
    QString ganz;
    fw::ServerParams server;

    Fixture()
    {
        file = dir.filePath(QStringLiteral("bench.rsd"));
        ganz = dir.filePath(QStringLiteral("ganz.rsd"));
        if (!DBSchema::DBAnlegen(file, DBSchema::TypLokal) || !DBSchema::DBAnlegen(ganz, DBSchema::TypLokal))
            std::exit(1);
        fw::SQLiteConnection c(file);
        c.Connect();
        fw::Transaction t(c);
        const QDateTime d(QDate(2024, 5, 17), QTime(0, 0));
        const int rows = Rows();
        const QString notiz =
            QStringLiteral("A note on the entry, a line of about a hundred characters long. ").repeated(16);
        for (int i = 0; i < rows; ++i) {
            testzeilen::Schreibe(c, eintraege::Kurz(i, d, Styled(i)));
            if (i % 4 == 0)
                testzeilen::Schreibe(c, testzeilen::Dokument{.id = QString::number(4200000000LL + i),
                                                             .art = 3,
                                                             .motherID = QString::number(3800000000LL + i),
                                                             .titel = QStringLiteral("Note"),
                                                             .textfeld = notiz});
        }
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
        kopie.KopiereTabelle(QStringLiteral("Dokumente"));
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

// The whole copy as the copy window makes it.
QString TreiberGanz(fw::Connection& von, fw::Connection& nach)
{
    TabellenKopie kopie(von, nach);
    const Festschreibung::Ausgang ausgang = kopie.KopiereAlle();
    if (ausgang.fehler)
        return ausgang.fehler->Message();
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

// Writes a row of a server's answer into the file through the prepared
// insert of its columns; the file's message where it failed. A server date
// becomes the file's date text with its time of day, as the driver writes
// it.
QString SchreibeZeile(sqlite3* db, sqlite3_stmt* stmt, const PGresult* rows, int row)
{
    constexpr Oid DatumTyp = 1082;
    char text[32];
    for (int i = 0; i < PQnfields(rows); ++i) {
        const int laenge = PQgetlength(rows, row, i);
        if (PQgetisnull(rows, row, i)) {
            sqlite3_bind_null(stmt, i + 1);
        } else if (PQftype(rows, i) == DatumTyp && laenge == 10) {
            std::memcpy(text, PQgetvalue(rows, row, i), 10);
            std::memcpy(text + 10, " 00:00:00", 9);
            sqlite3_bind_text(stmt, i + 1, text, 19, SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_text(stmt, i + 1, PQgetvalue(rows, row, i), laenge, SQLITE_STATIC);
        }
    }
    const bool geschrieben = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_reset(stmt);
    return geschrieben ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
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
    const int n = PQntuples(rows.get());
    for (int row = 0; row < n; ++row)
        if (const QString nicht = SchreibeZeile(db, stmt, rows.get(), row); !nicht.isEmpty())
            fehler = nicht;
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return fehler;
}

// The insert into the file's table of the columns of a server's answer.
sqlite3_stmt* EinfuegenWie(sqlite3* db, const QString& tabelle, const PGresult* rows)
{
    QStringList spalten, marken;
    for (int i = 0; i < PQnfields(rows); ++i) {
        spalten << QString::fromUtf8(PQfname(rows, i));
        marken << QStringLiteral("?");
    }
    const QByteArray insert = QStringLiteral("insert into %1 (%2) values (%3)")
                                  .arg(tabelle, spalten.join(QStringLiteral(", ")), marken.join(QStringLiteral(", ")))
                                  .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, insert.constData(), -1, &stmt, nullptr);
    return stmt;
}

// The plain whole copy from the server into the file: every table of the
// program read in one read-only snapshot of the server, a row at a time as
// it arrives, into one transaction on the file, which commits after the
// snapshot ended.
QString PlainGanzInDieDatei(PGconn* pg, sqlite3* db)
{
    QString fehler;
    Result(PQexec(pg, "BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const DBSchema::Tabelle& tabelle : DBSchema::Tabellen()) {
        sqlite3_exec(db, ("DELETE FROM " + tabelle.name.toUtf8()).constData(), nullptr, nullptr, nullptr);
        if (!PQsendQuery(pg, ("select * from " + tabelle.name.toUtf8()).constData()) || !PQsetSingleRowMode(pg))
            return QString::fromUtf8(PQerrorMessage(pg));
        sqlite3_stmt* stmt = nullptr;
        while (PGresult* r = PQgetResult(pg)) {
            const Result zeile(r);
            if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
                if (!stmt)
                    stmt = EinfuegenWie(db, tabelle.name, r);
                if (const QString nicht = SchreibeZeile(db, stmt, r, 0); !nicht.isEmpty())
                    fehler = nicht;
            } else if (PQresultStatus(r) != PGRES_TUPLES_OK) {
                fehler = QString::fromUtf8(PQresultErrorMessage(r));
            }
        }
        sqlite3_finalize(stmt);
    }
    Result(PQexec(pg, "ROLLBACK"));
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return fehler;
}

// One side of a direction with its connections open: each call copies the
// table once and gives a refused or failed row as a message.
using Kopie = std::function<QString()>;

struct SqliteDeleter {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

std::shared_ptr<sqlite3> PlainDatei(int flags, const QString& pfad = Data().file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(pfad.toUtf8().constData(), &db, flags, nullptr);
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

Kopie TreiberGanzKopie()
{
    auto server = std::make_shared<fw::PostgreSQLConnection>(Data().server);
    server->Connect();
    auto file = std::make_shared<fw::SQLiteConnection>(Data().ganz);
    file->Connect();
    return [file, server] { return TreiberGanz(*server, *file); };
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

Kopie PlainGanzKopie()
{
    std::shared_ptr<PGconn> pg = PlainServer();
    auto db = PlainDatei(SQLITE_OPEN_READWRITE, Data().ganz);
    return [db, pg] { return PlainGanzInDieDatei(pg.get(), db.get()); };
}

void Laufe(benchmark::State& state, const Kopie& kopie)
{
    for (auto _ : state) {
        const QString fehler = kopie();
        if (!fehler.isEmpty())
            state.SkipWithError(qPrintable(fehler));
    }
}

// With the most the heap grew in the pass above what was held before it,
// the connections open.
void LaufeMitSpitze(benchmark::State& state, const Kopie& kopie)
{
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    Laufe(state, kopie);
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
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

void DriverWholeServerToFile(benchmark::State& state)
{
    LaufeMitSpitze(state, TreiberGanzKopie());
}

void PlainWholeServerToFile(benchmark::State& state)
{
    LaufeMitSpitze(state, PlainGanzKopie());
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

QByteArray DateiZeilen(const QString& pfad, const QString& tabelle)
{
    const auto db = PlainDatei(SQLITE_OPEN_READONLY, pfad);
    const QByteArray sql = QStringLiteral("select * from %1").arg(tabelle).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.get(), sql.constData(), -1, &stmt, nullptr);
    std::vector<QByteArray> zeilen;
    QCryptographicHash zeile(QCryptographicHash::Md5);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        zeile.reset();
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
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

// Every table of the file the whole copy went into.
QByteArray GanzeZeilen()
{
    QByteArray alle;
    for (const DBSchema::Tabelle& tabelle : DBSchema::Tabellen())
        alle += tabelle.name.toUtf8() + ' ' + DateiZeilen(Data().ganz, tabelle.name) + '\n';
    return alle;
}

// A direction copied by each side: the rows they leave must be the same, or
// their times mean nothing. The file's rows went to the server by the driver
// when the server database was made.
bool GleicheZeilen(const char* richtung, const Kopie& treiber, const Kopie& plain,
                   const std::function<QByteArray()>& zeilen)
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
BENCHMARK(DriverWholeServerToFile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(PlainWholeServerToFile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    Data();
    if (!GleicheZeilen("file to server", Kopie(), PlainFileToServerKopie(), ServerZeilen) ||
        !GleicheZeilen("server to file", TreiberKopie(false), PlainServerToFileKopie(),
                       [] { return DateiZeilen(Data().file, QStringLiteral("Projekte")); }) ||
        !GleicheZeilen("the whole server to a file", TreiberGanzKopie(), PlainGanzKopie(), GanzeZeilen))
        return 1;
    return verhaeltnis::Laufe(argc, argv,
                              // Most of either side's work is the server's, in a process of its own.
                              {{"DriverFileToServer", "PlainFileToServer", 2.0, false},
                               {"DriverServerToFile", "PlainServerToFile", 2.0, false},
                               {"DriverWholeServerToFile", "PlainWholeServerToFile", 2.0, false}});
}
