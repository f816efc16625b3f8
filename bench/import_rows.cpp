// The import of 100,000 preview rows (the checks, then OK's import of the
// rows) side by side in one run with a plain C loop doing the same work: the
// same rows held in memory (the preview's texts), the same two passes with
// the same checks and conversions (SchlichterImport.h: every row checked,
// then every row converted - the category path, the type and creator, the
// dates, the texts as UTF-8 - and bound to one prepared insert per row into
// the entries table of a second database made by the same creation code
// (the same indexes), in one transaction; the small tables read once per
// pass into hash tables).
// That loop is the baseline whose ratio counts. Beside it, for information:
// - the sqlite3 shell's ".import" of the rows as stored, from a
//   tab-separated file (when the shell is installed), and
// - with the PostgreSQL server of scripts/test (ZOLVO_PG_HOST, _PORT, _USER,
//   _PASSWORD, _DATABASE), the same import into a server database beside a
//   libpq COPY of that file.
// Before the timing the program, the plain loop and the shell store the same
// rows (compared row for row, every column).
//
//   build/bench_import_rows --benchmark_repetitions=3
//   ZOLVO_BENCH_ROWS=1000 build/bench_import_rows   (a quick look)
#include "SchlichterImport.h"
#include "SqliteDatei.h"
#include "Umgebung.h"
#include "Verhaeltnis.h"

#include "db/DBSchema.h"
#include "db/Voreinstellungen.h"
#include "exchange/Import.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/ZeitUtils.h"
#include "platform/application/Clock.h"
#include "platform/application/UserSeam.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "support/TestZeilen.h"
#include "support/VorschauImport.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using benchumgebung::Admin;
using benchumgebung::PgAvailable;
using benchumgebung::PgMaintenanceParams;
using benchumgebung::Rows;

const QDateTime Jetzt(QDate(2026, 3, 4), QTime(10, 11, 12));

// The record ID of the first imported row.
constexpr qint64 ErsteID = 4000000000LL;

using benchumgebung::Fail;

class Seam : public fw::QtUserSeam {
public:
    void MessageBox(const QString& text, const QString&) override { Fail(QStringLiteral("message: ") + text); }
};

using Dialog = testsupport::VorschauImport;

// The category tree: ten top values with ten children of five children each.
// Children's values repeat under every parent, as real trees' do.
constexpr int Oben = 10, Mitte = 10, Unten = 5, Personen = 50;

QString Nummer(int a, int b = -1, int c = -1)
{
    QString n = QStringLiteral("K%1").arg(a);
    if (b >= 0)
        n += QStringLiteral(".%1").arg(b);
    if (c >= 0)
        n += QStringLiteral(".%1").arg(c);
    return n;
}

void Stammdaten(fw::Connection& db)
{
    db.SQLExecute(QStringLiteral("delete from Kategorien"));
    db.SQLExecute(QStringLiteral("delete from Ersteller"));
    db.SQLExecute(QStringLiteral("delete from Projekte"));
    // A category's record ID is its number.
    const auto kategorie = [&db](const QString& nummer, const QString& mutter, int ebene, const QString& wert) {
        testzeilen::Schreibe(db,
                             testzeilen::Kategorie{
                                 .id = nummer, .nummer = nummer, .motherNummer = mutter, .ebene = ebene, .wert = wert});
    };
    const auto ersteller = [&db](const QString& id, const QString& name) {
        testzeilen::Schreibe(db, testzeilen::Ersteller{.id = id, .name = name});
    };
    fw::Transaction t(db);
    for (int a = 0; a < Oben; ++a) {
        kategorie(Nummer(a), QStringLiteral("Top"), 1, QStringLiteral("Area %1").arg(a));
        for (int b = 0; b < Mitte; ++b) {
            kategorie(Nummer(a, b), Nummer(a), 2, QStringLiteral("Part %1").arg(b));
            for (int c = 0; c < Unten; ++c)
                kategorie(Nummer(a, b, c), Nummer(a, b), 3, QStringLiteral("Item %1").arg(c));
        }
    }
    for (int p = 0; p < Personen; ++p)
        ersteller(QStringLiteral("P%1").arg(p), QStringLiteral("Person %1").arg(p));
    // One name two creators share: valid, stored with no creator.
    ersteller(QStringLiteral("S1"), QStringLiteral("Shared"));
    ersteller(QStringLiteral("S2"), QStringLiteral("Shared"));
    t.Commit();
}

// Row i of the preview, and the same row as it is stored, as the tab-separated
// line of the entries table's columns in their order.
QStringList Zeile(int i, QString* gespeichert)
{
    QStringList z(14);
    QStringList kategorie(5, QStringLiteral("Top"));
    const int tiefe = i % 4;
    const int a = i % Oben, b = (i / Oben) % Mitte, c = (i / (Oben * Mitte)) % Unten;
    if (tiefe >= 1)
        z[0] = QStringLiteral("Area %1").arg(a), kategorie[0] = Nummer(a);
    if (tiefe >= 2)
        z[1] = QStringLiteral("Part %1").arg(b), kategorie[1] = Nummer(a, b);
    if (tiefe >= 3)
        z[2] = QStringLiteral("Item %1").arg(c), kategorie[2] = Nummer(a, b, c);
    const bool fehler = i % 2 == 0;
    z[5] = fehler ? QStringLiteral("Error") : QStringLiteral("function");
    const bool geteilt = i % (Personen + 1) == Personen;
    z[6] = geteilt ? QStringLiteral("Shared") : QStringLiteral("Person %1").arg(i % Personen);
    const QDate erstellt = QDate(2020, 1, 1).addDays(i % 1500);
    z[7] = erstellt.toString(QStringLiteral("dd.MM.yyyy"));
    if (i % 3 == 0)
        z[8] = erstellt.addDays(7).toString(QStringLiteral("d.M.yyyy"));
    z[12] = QStringLiteral("Imported entry number %1").arg(i);
    z[13] = QStringLiteral("Entry %1: the program stops when the list is sorted twice; Grüße, Jörg. ").arg(i) +
            QStringLiteral("Steps: open, sort, sort again, wait. ").repeated(3);

    const auto datum = [](const QString& text, const QDate& tag) {
        return text.isEmpty() ? QStringLiteral("1715-01-01 00:00:00")
                              : fw::Connection::DateTimeText(QDateTime(tag, QTime(0, 0)));
    };
    const QStringList spalten = {
        QString::number(ErsteID + i),
        fehler ? QStringLiteral("1") : QStringLiteral("2"),
        QStringLiteral("1715-01-01 00:00:00"),
        geteilt ? QString() : QStringLiteral("P%1").arg(i % Personen),
        datum(z[7], erstellt),
        datum(z[8], erstellt.addDays(7)),
        datum(z[9], {}),
        datum(z[11], {}),
        fw::Connection::DateTimeText(Jetzt),
        datum(z[10], {}),
        kategorie[0],
        kategorie[1],
        kategorie[2],
        kategorie[3],
        kategorie[4],
        z[13],
        QString(),
        z[12],
    };
    *gespeichert = spalten.join(QLatin1Char('\t'));
    return z;
}

struct Fixture {
    QTemporaryDir dir;
    QString programm; // the database the program imports into
    QString plain;    // the database sqlite3 loads
    QString tsv;
    QString shell; // the sqlite3 shell, when installed
    fw::ServerParams server;
    std::unique_ptr<Dialog> dialog;
    std::vector<schlicht::Texte> zeilen; // the preview's rows as the plain loop holds them

    Fixture()
    {
        programm = dir.filePath(QStringLiteral("programm.rsd"));
        plain = dir.filePath(QStringLiteral("plain.rsd"));
        tsv = dir.filePath(QStringLiteral("rows.tsv"));
        shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        for (const QString& datei : {programm, plain}) {
            if (!DBSchema::DBAnlegen(datei, DBSchema::TypLokal))
                Fail(QStringLiteral("cannot create ") + datei);
            fw::SQLiteConnection c(datei);
            c.Connect();
            Stammdaten(c);
        }
        dialog = std::make_unique<Dialog>();
        dialog->Tabelle = QStringLiteral("Projekte");
        QFile f(tsv);
        f.open(QIODevice::WriteOnly);
        QString zeile;
        zeilen.reserve(size_t(Rows()));
        for (int i = 0; i < Rows(); ++i) {
            const QStringList vorschau = Zeile(i, &zeile);
            dialog->Liste().AddRow(vorschau);
            zeilen.push_back(vorschau);
            f.write(zeile.toUtf8());
            f.write("\n");
        }
        f.close();
        if (PgAvailable()) {
            server = PgMaintenanceParams();
            server.database = QStringLiteral("zolvo_bench_import_%1").arg(getpid());
            Admin(QStringLiteral("CREATE DATABASE %1").arg(server.database));
            fw::PostgreSQLConnection pg(server);
            pg.Connect();
            DBSchema::DBAnlegen(pg, DBSchema::TypServer);
            Stammdaten(pg);
        }
    }
    ~Fixture()
    {
        if (PgAvailable())
            Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(server.database));
    }
};

Fixture& Data()
{
    static const bool programm = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_import_rows";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // the dialog and the progress window, for the whole run
        fw::SetFixedNow(Jetzt);
        ZeitUtils::SetDatumFormatQuelle([] { return std::optional<int>(0); }); // day.month.year
        fw::SetSeam(std::make_unique<Seam>());
        return true;
    }();
    (void)programm;
    static Fixture f;
    return f;
}

int Eintraege(fw::Connection& db)
{
    fw::RowSet rs = db.SQLSelect(QStringLiteral("select count(*) as n from Projekte"));
    return int(rs.Integer(QStringLiteral("n")));
}

// ---- the program

// The database of a run, open as the program's own until the scope ends.
class ProgrammDB {
public:
    ProgrammDB(std::unique_ptr<fw::Connection> db, qint64 typ)
    {
        db->Connect();
        GlobaleDaten::Datenbank = std::move(db);
        GlobaleDaten::DatenbankTyp = typ;
        vorEin_ = std::make_unique<Voreinstellungen>(Voreinstellungen::OhnePrefDatei{});
        GlobaleDaten::VorEin = vorEin_.get();
    }
    ~ProgrammDB()
    {
        GlobaleDaten::VorEin = nullptr;
        vorEin_.reset();
        GlobaleDaten::Datenbank.reset();
    }
    fw::Connection& Db() { return *GlobaleDaten::Datenbank; }

private:
    std::unique_ptr<Voreinstellungen> vorEin_;
};

void ImportiereProgramm()
{
    // The record IDs the plain loop gives: the import counts on from here.
    GlobaleDaten::LastUniqueID = double(ErsteID - 1);
    Dialog& dialog = *Data().dialog;
    if (!dialog.PruefeVorschau())
        Fail(QStringLiteral("the checks refused a row"));
    dialog.ImportiereVorschau();
}

void Programm(benchmark::State& state, std::unique_ptr<fw::Connection> db, qint64 typ)
{
    ProgrammDB offen(std::move(db), typ);
    for (auto _ : state) {
        ImportiereProgramm();
        state.PauseTiming();
        if (Eintraege(offen.Db()) != Rows())
            Fail(QStringLiteral("the import stored another number of rows"));
        offen.Db().SQLExecute(QStringLiteral("delete from Projekte"));
        state.ResumeTiming();
    }
}

void ImportSqlite(benchmark::State& state)
{
    Programm(state, std::make_unique<fw::SQLiteConnection>(Data().programm), DBSchema::TypLokal);
}

void ImportPostgres(benchmark::State& state)
{
    if (!PgAvailable()) {
        state.SkipWithError("no PostgreSQL server (ZOLVO_PG_HOST)");
        return;
    }
    Programm(state, std::make_unique<fw::PostgreSQLConnection>(Data().server), DBSchema::TypServer);
}

// ---- sqlite3

using sqlitedatei::Oeffne;
using Sqlite = sqlitedatei::Handle;

// Checks that a side stored every row, and empties the entries table again.
void Leere(sqlite3* db, const char* seite)
{
    sqlite3_stmt* zahl = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from Projekte", -1, &zahl, nullptr);
    sqlite3_step(zahl);
    const qint64 n = sqlite3_column_int64(zahl, 0);
    sqlite3_finalize(zahl);
    if (n != Rows())
        Fail(QStringLiteral("%1 stored %2 rows, not %3").arg(QLatin1String(seite)).arg(n).arg(Rows()));
    sqlite3_exec(db, "delete from Projekte", nullptr, nullptr, nullptr);
}

void ImportierePlain(sqlite3* db)
{
    if (!schlicht::PruefeUndImportiere(db, Data().zeilen, ErsteID))
        Fail(QStringLiteral("the plain loop refused a row: ") + QString::fromUtf8(sqlite3_errmsg(db)));
}

void PlainLoop(benchmark::State& state)
{
    Sqlite db = Oeffne(Data().plain);
    for (auto _ : state) {
        ImportierePlain(db.get());
        state.PauseTiming();
        Leere(db.get(), "the plain loop");
        state.ResumeTiming();
    }
}

void ImportiereShell()
{
    QProcess p;
    p.start(Data().shell, {QStringLiteral("-batch"), Data().plain, QStringLiteral(".mode tabs"),
                           QStringLiteral(".import %1 Projekte").arg(Data().tsv)});
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        Fail(QString::fromUtf8(p.readAllStandardError()));
}

void SqliteShell(benchmark::State& state)
{
    if (Data().shell.isEmpty()) {
        state.SkipWithError("the sqlite3 shell is not installed");
        return;
    }
    Sqlite db = Oeffne(Data().plain);
    for (auto _ : state) {
        ImportiereShell();
        state.PauseTiming();
        Leere(db.get(), "the shell");
        state.ResumeTiming();
    }
}

// The program, the plain loop and the shell store the same rows.
void GleichesErgebnis()
{
    {
        ProgrammDB offen(std::make_unique<fw::SQLiteConnection>(Data().programm), DBSchema::TypLokal);
        ImportiereProgramm();
    }
    Sqlite programm = Oeffne(Data().programm);
    Sqlite plain = Oeffne(Data().plain);
    const auto vergleiche = [&](const char* seite) {
        const QString unterschied = sqlitedatei::Unterschied(programm.get(), plain.get(), "Projekte");
        if (!unterschied.isEmpty())
            Fail(QStringLiteral("the program and %1 stored different rows: ").arg(QLatin1String(seite)) + unterschied);
        Leere(plain.get(), seite);
    };
    ImportierePlain(plain.get());
    vergleiche("the plain loop");
    if (!Data().shell.isEmpty()) {
        ImportiereShell();
        vergleiche("the shell");
    }
    Leere(programm.get(), "the program");
}

// ---- PostgreSQL

void PostgresCopy(benchmark::State& state)
{
    if (!PgAvailable()) {
        state.SkipWithError("no PostgreSQL server (ZOLVO_PG_HOST)");
        return;
    }
    const QByteArray info = benchumgebung::LibpqInfo(Data().server);
    PGconn* pg = PQconnectdb(info.constData());
    QFile f(Data().tsv);
    for (auto _ : state) {
        f.open(QIODevice::ReadOnly);
        PQclear(PQexec(pg, "BEGIN"));
        PQclear(PQexec(pg, "COPY Projekte FROM STDIN"));
        char puffer[1 << 16];
        qint64 n;
        while ((n = f.read(puffer, sizeof puffer)) > 0)
            PQputCopyData(pg, puffer, int(n));
        PQputCopyEnd(pg, nullptr);
        PGresult* r = PQgetResult(pg);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            Fail(QString::fromUtf8(PQerrorMessage(pg)));
        PQclear(r);
        PQclear(PQexec(pg, "COMMIT"));
        f.close();
        state.PauseTiming();
        PGresult* zahl = PQexec(pg, "select count(*) from Projekte");
        if (std::atoi(PQgetvalue(zahl, 0, 0)) != Rows())
            Fail(QStringLiteral("COPY loaded another number of rows"));
        PQclear(zahl);
        PQclear(PQexec(pg, "delete from Projekte"));
        state.ResumeTiming();
    }
    PQfinish(pg);
}

} // namespace

BENCHMARK(ImportSqlite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(SqliteShell)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ImportPostgres)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(PostgresCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    GleichesErgebnis();
    return verhaeltnis::Laufe(argc, argv,
                              {{"ImportSqlite", "PlainLoop", 2.0},
                               {"ImportSqlite", "SqliteShell", 0, false},
                               {"ImportPostgres", "PostgresCopy", 0, false}});
}
