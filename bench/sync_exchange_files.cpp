// Exchange files over 100,000 entries of about 1 KB each, side by side in one
// run with plain sqlite3 loops doing the same work:
// - a complete export (SyncExport) against a prepared select that builds the
//   same file text and writes it as the program writes its files (synced to
//   disk and renamed into place, Zieldatei.h);
// - with the PostgreSQL server of scripts/test (ZOLVO_PG_HOST, _PORT, _USER,
//   _PASSWORD, _DATABASE), the same complete export of the same entries from
//   a server database, its tables read at one moment of the server, against
//   a libpq select in one repeatable-read, read-only transaction, the rows
//   taken as they arrive (single-row mode) into the same file text;
// - the import of that file (SyncImport, answered "Import") into the
//   program's database against a plain loop into a database of its own that
//   does what the import does: the file read as UTF-8 and cut into rows and
//   columns, the four tables emptied (the file is a complete one), and for
//   every row its ID looked up (an update when it is there, else an insert),
//   the number read, every date turned from the exchange text into the stored
//   one (the no-date text into the no-date value) after the same range
//   checks, the category marker emptied, the texts, keys and categories
//   searched for character references and the markup's references made
//   characters again, the import's time stamp and the empty styled text
//   added, all in one transaction.
// Before the timing both exports of a side write the same bytes (from the
// server, the entries of one day in either order) and both imports leave
// the same rows (the exchanged tables compared row for row, column by column,
// type and bytes); after it the imports' rows are compared once more.
//
// The imports report the most their pass grew the heap (peak_MB) beside
// their time.
//
//   build/bench_sync_exchange_files --benchmark_repetitions=3
//   ZOLVO_BENCH_ROWS=1000 build/bench_sync_exchange_files   (a quick look)
#include "Eintraege.h"
#include "HeapZaehler.h"
#include "SqliteDatei.h"
#include "Umgebung.h"
#include "Verhaeltnis.h"
#include "Zerlegen.h"
#include "Zieldatei.h"

#include "db/DBSchema.h"
#include "db/Voreinstellungen.h"
#include "db_admin/TabellenKopie.h"
#include "foundation/GlobaleDaten.h"
#include "platform/application/Clock.h"
#include "platform/application/UserSeam.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "sync/Synchronisieren.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

using benchumgebung::Rows;

// The import's time stamp: both sides store the same one.
const QDateTime Jetzt(QDate(2026, 3, 4), QTime(10, 11, 12));

using benchumgebung::Fail;

// Gives the file to the dialogs and answers the overwrite question "Import".
class Seam : public fw::QtUserSeam {
public:
    QString datei;
    QString SaveFileDialog(const QString&, const QString&, const QList<fw::FileFilter>&) override { return datei; }
    QString OpenFileDialog(const QString&, const QString&, const QList<fw::FileFilter>&) override { return datei; }
    fw::CautionAnswer Caution(const fw::CautionRequest&) override { return fw::CautionAnswer::Action; }
    void MessageBox(const QString& text, const QString&) override { Fail(QStringLiteral("message: ") + text); }
};

struct Fixture {
    QTemporaryDir dir;
    QString db;       // the program's database
    QString plainDb;  // the database the plain import writes
    QString programm; // the program's export
    QString plain;    // the plain loop's export
    Seam* seam = nullptr;
    std::unique_ptr<Voreinstellungen> vorEin;
    // The same entries in a database on the server, where there is one, and
    // the two exports from it.
    fw::ServerParams server;
    std::unique_ptr<fw::Connection> serverDb;
    QString programmServer;
    QString plainServer;

    Fixture()
    {
        db = dir.filePath(QStringLiteral("bench.rsd"));
        plainDb = dir.filePath(QStringLiteral("plain.rsd"));
        programm = dir.filePath(QStringLiteral("programm.zvx"));
        plain = dir.filePath(QStringLiteral("plain.zvx"));
        fw::SetFixedNow(Jetzt);
        for (const QString& datei : {db, plainDb})
            if (!DBSchema::DBAnlegen(datei, DBSchema::TypLokal))
                Fail(QStringLiteral("cannot create ") + datei);
        GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(db);
        GlobaleDaten::Datenbank->Connect();
        GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
        fw::Connection& c = *GlobaleDaten::Datenbank;
        vorEin = std::make_unique<Voreinstellungen>(Voreinstellungen::OhnePrefDatei{});
        GlobaleDaten::VorEin = vorEin.get();
        c.SQLExecute(QStringLiteral("delete from Ersteller"));
        c.SQLExecute(QStringLiteral("delete from Kategorien"));
        fw::Transaction t(c);
        for (int i = 0; i < Rows(); ++i) {
            // Forty entries a day between 8:00 and 18:30: no time of day that
            // a change to summer time skips, so that the plain loop's dates
            // are the program's in any time zone.
            const QDateTime erstellt =
                QDateTime(QDate(2020, 1, 1).addDays(i / 40), QTime(8, 0)).addSecs(qint64(i % 40) * 937);
            testzeilen::Schreibe(c, eintraege::Austausch(i, erstellt, QString()));
        }
        t.Commit();
        auto s = std::make_unique<Seam>();
        seam = s.get();
        fw::SetSeam(std::move(s));
        if (benchumgebung::PgAvailable())
            AufDemServer();
    }

    void AufDemServer()
    {
        programmServer = dir.filePath(QStringLiteral("programm-server.zvx"));
        plainServer = dir.filePath(QStringLiteral("plain-server.zvx"));
        server = benchumgebung::PgMaintenanceParams();
        server.database = QStringLiteral("zolvo_bench_exchange_%1").arg(getpid());
        benchumgebung::Admin(QStringLiteral("CREATE DATABASE %1").arg(server.database));
        serverDb = std::make_unique<fw::PostgreSQLConnection>(server);
        if (!serverDb->Connect() || !DBSchema::DBAnlegen(*serverDb, DBSchema::TypServer))
            Fail(QStringLiteral("no server database"));
        serverDb->SQLExecute(QStringLiteral("delete from Ersteller"));
        serverDb->SQLExecute(QStringLiteral("delete from Kategorien"));
        TabellenKopie kopie(*GlobaleDaten::Datenbank, *serverDb);
        kopie.KopiereTabelle(QStringLiteral("Projekte"));
        if (!kopie.Abgelehnt().isEmpty())
            Fail(QStringLiteral("the server refused entries"));
    }

    ~Fixture()
    {
        if (!serverDb)
            return;
        serverDb.reset();
        benchumgebung::Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(server.database));
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

using sqlitedatei::Oeffne;
using Sqlite = sqlitedatei::Handle;

void ExportProgramm()
{
    Data().seam->datei = Data().programm;
    Synchronisieren::SyncExport(true);
}

// The export with the server's database as the program's.
void ExportProgrammServer()
{
    Data().seam->datei = Data().programmServer;
    std::swap(GlobaleDaten::Datenbank, Data().serverDb);
    GlobaleDaten::DatenbankTyp = DBSchema::TypServer;
    Synchronisieren::SyncExport(true);
    std::swap(GlobaleDaten::Datenbank, Data().serverDb);
    GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
}

const QString ExportAnfang = QStringLiteral(
    "<GlobalReset><ErstellerTabelle></ErstellerTabelle><KategorienTabelle></KategorienTabelle><ProjekteTabelle>");

// The complete file from a prepared select, the entries' rows as the plain
// loops write them (zerlegen::Eintragszeilen). The other tables are empty.
void ExportPlain()
{
    Sqlite db = Oeffne(Data().db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.get(), zerlegen::EintraegeSelect, -1, &stmt, nullptr);
    QString out = ExportAnfang;
    zerlegen::Eintragszeilen zeilen(out);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        zeilen.Zeile([stmt](int i) {
            return std::pair(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                             sqlite3_column_bytes(stmt, i));
        });
    out += QLatin1String("</ProjekteTabelle>");
    sqlite3_finalize(stmt);
    zieldatei::Schreibe(Data().plain, [&](QIODevice& f) { f.write(out.toUtf8()); });
}

struct PgSchliessen {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct PgFreigeben {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgErgebnis = std::unique_ptr<PGresult, PgFreigeben>;

// The plain loop's connection to the server database, open for as long as
// the program's.
PGconn* PlainServer()
{
    static const std::unique_ptr<PGconn, PgSchliessen> c(
        PQconnectdb(benchumgebung::LibpqInfo(Data().server).constData()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        Fail(QStringLiteral("the plain loop cannot reach the server"));
    return c.get();
}

// The complete file from the server: the entries read in one read-only
// transaction at one moment, a row at a time as it arrives, the file
// written after it ended.
void ExportPlainServer()
{
    PGconn* pg = PlainServer();
    PgErgebnis(PQexec(pg, "BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    if (!PQsendQuery(pg, zerlegen::EintraegeSelect) || !PQsetSingleRowMode(pg))
        Fail(QString::fromUtf8(PQerrorMessage(pg)));
    QString out = ExportAnfang;
    zerlegen::Eintragszeilen zeilen(out);
    while (PGresult* r = PQgetResult(pg)) {
        const PgErgebnis zeile(r);
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            continue;
        if (PQresultStatus(r) != PGRES_SINGLE_TUPLE)
            Fail(QString::fromUtf8(PQresultErrorMessage(r)));
        zeilen.Zeile([r](int i) { return std::pair(PQgetvalue(r, 0, i), PQgetlength(r, 0, i)); });
    }
    PgErgebnis(PQexec(pg, "ROLLBACK"));
    out += QLatin1String("</ProjekteTabelle>");
    zieldatei::Schreibe(Data().plainServer, [&](QIODevice& f) { f.write(out.toUtf8()); });
}

void ImportProgramm()
{
    Synchronisieren::SyncImport(Data().programm);
}

// ---- the plain import

using zerlegen::Form;
using zerlegen::Formen;

// The sixteen columns, and the two the import adds.
constexpr const char* Spalten = "ID, Art, Ersteller, Erstellt, Implementiert, Dokumentiert, Getestet, Freigegeben, "
                                "Kategorie1, Kategorie2, Kategorie3, Kategorie4, Kategorie5, Textfeld, Titel, "
                                "Geaendert, Eingearbeitet, TextStyled";

int Ziffern(QByteArrayView t, qsizetype von, qsizetype laenge)
{
    int wert = 0;
    for (qsizetype i = von; i < von + laenge; ++i) {
        const char c = t[i];
        if (c < '0' || c > '9')
            Fail(QStringLiteral("the plain import reads only dates with digits in every field"));
        wert = wert * 10 + (c - '0');
    }
    return wert;
}

// An exchange date "yyyy-MM-dd HH:mm:ss +0000" as the database keeps it,
// checked field by field as the import checks it; the no-date text
// "1970-01-01 ..." is the no-date value. The digits are kept as they came,
// also for a time that the local clocks skip.
QByteArray Datum(QByteArrayView t)
{
    if (t.size() < 19)
        Fail(QStringLiteral("the plain import reads only whole dates"));
    if (t.startsWith("1970-01-01"))
        return QByteArrayLiteral("1715-01-01 00:00:00");
    const int jahr = Ziffern(t, 0, 4), monat = Ziffern(t, 5, 2), tag = Ziffern(t, 8, 2), stunde = Ziffern(t, 11, 2),
              minute = Ziffern(t, 14, 2), sekunde = Ziffern(t, 17, 2);
    static const int tage[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool schaltjahr = (jahr % 4 == 0 && jahr % 100 != 0) || jahr % 400 == 0;
    if (jahr < 1 || monat < 1 || monat > 12 || tag < 1 || tag > tage[monat - 1] + (monat == 2 && schaltjahr) ||
        stunde > 23 || minute > 59 || sekunde > 59)
        Fail(QStringLiteral("the file holds a date that is not valid"));
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", jahr, monat, tag, stunde, minute, sekunde);
    return QByteArray(text, 19);
}

void ImportPlain()
{
    QFile f(Data().programm);
    if (!f.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read the exchange file"));
    // The bytes as they are, checked to be UTF-8 as the import checks them.
    const QByteArray text = f.readAll();
    if (!QByteArrayView(text).isValidUtf8())
        Fail(QStringLiteral("the exchange file is no UTF-8"));
    const QByteArrayView auf = "<ProjekteTabelle>";
    const qsizetype a = zerlegen::Finde(text, auf, 0) + auf.size();
    const QByteArrayView rows = QByteArrayView(text).sliced(a, zerlegen::Finde(text, "</ProjekteTabelle>", 0) - a);
    const QByteArray stempel = fw::Connection::DateTimeText(fw::Now()).toUtf8();

    Sqlite db = Oeffne(Data().plainDb);
    sqlite3_exec(db.get(),
                 "begin; delete from Ersteller; delete from Kategorien; delete from Projekte; delete from Geloescht",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* da = nullptr;
    sqlite3_stmt* neu = nullptr;
    sqlite3_stmt* aendern = nullptr;
    sqlite3_prepare_v2(db.get(), "select * from Projekte where (ID = ?)", -1, &da, nullptr);
    sqlite3_prepare_v2(
        db.get(),
        (std::string("insert into Projekte (") + Spalten + ") values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)").c_str(),
        -1, &neu, nullptr);
    sqlite3_prepare_v2(db.get(),
                       "update Projekte set Art = ?2, Ersteller = ?3, Erstellt = ?4, Implementiert = ?5, "
                       "Dokumentiert = ?6, Getestet = ?7, Freigegeben = ?8, Kategorie1 = ?9, Kategorie2 = ?10, "
                       "Kategorie3 = ?11, Kategorie4 = ?12, Kategorie5 = ?13, Textfeld = ?14, Titel = ?15, "
                       "Geaendert = ?16, Eingearbeitet = ?17, TextStyled = ?18 where ID = ?1",
                       -1, &aendern, nullptr);
    QByteArray daten[16]; // the dates as the database keeps them
    QByteArray texte[16]; // the texts whose markup came as references
    zerlegen::Zerlege(rows, "<Zeile>", [&](QByteArrayView row) {
        int n = 0;
        QByteArrayView spalten[16];
        zerlegen::Zerlege(row, "<Spalte>", [&](QByteArrayView col) {
            if (n < 16)
                spalten[n] = col;
            ++n;
        });
        if (n != 16 || spalten[0].isEmpty())
            return;
        // The values are bound where they stand in the file's bytes.
        if (!zerlegen::Demaskiere(spalten[0], texte[0]))
            Fail(QStringLiteral("the plain import takes no other character references"));
        sqlite3_bind_text(da, 1, spalten[0].data(), int(spalten[0].size()), SQLITE_STATIC);
        const bool vorhanden = sqlite3_step(da) == SQLITE_ROW;
        sqlite3_reset(da);
        sqlite3_stmt* stmt = vorhanden ? aendern : neu;
        sqlite3_bind_text(stmt, 1, spalten[0].data(), int(spalten[0].size()), SQLITE_STATIC);
        for (int i = 1; i < 16; ++i) {
            QByteArrayView s = spalten[i];
            switch (Formen[i]) {
            case Form::Zahl:
                sqlite3_bind_int64(stmt, i + 1,
                                   sqlite3_int64(std::trunc(std::strtod(s.toByteArray().constData(), nullptr))));
                continue;
            case Form::Datum:
                daten[i] = Datum(s);
                s = daten[i];
                break;
            case Form::Kategorie:
                if (s.compare("-undefined-", Qt::CaseInsensitive) == 0)
                    s = "";
                [[fallthrough]];
            case Form::Text:
                if (!zerlegen::Demaskiere(s, texte[i]))
                    Fail(QStringLiteral("the plain import takes no other character references"));
                break;
            }
            sqlite3_bind_text(stmt, i + 1, s.data(), int(s.size()), SQLITE_STATIC);
        }
        sqlite3_bind_text(stmt, 17, stempel.constData(), int(stempel.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 18, "", 0, SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            Fail(QString::fromUtf8(sqlite3_errmsg(db.get())));
        sqlite3_reset(stmt);
    });
    sqlite3_finalize(da);
    sqlite3_finalize(neu);
    sqlite3_finalize(aendern);
    if (sqlite3_exec(db.get(), "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(QString::fromUtf8(sqlite3_errmsg(db.get())));
}

// ---- the same result

QByteArray Lies(const QString& pfad)
{
    QFile f(pfad);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The file with its entries' rows sorted: a server keeps an entry's dates
// without their time of day, so the entries of one day come in no fixed
// order there, and two exports of it may list them in different orders.
QByteArray Geordnet(const QByteArray& datei)
{
    const QByteArrayView auf = "<ProjekteTabelle>";
    const qsizetype anfang = zerlegen::Finde(datei, auf, 0) + auf.size();
    const qsizetype ende = zerlegen::Finde(datei, "</ProjekteTabelle>", anfang);
    if (anfang < auf.size() || ende < 0)
        return datei;
    std::vector<QByteArrayView> zeilen =
        zerlegen::Teile(QByteArrayView(datei).sliced(anfang, ende - anfang), "<Zeile>");
    std::sort(zeilen.begin(), zeilen.end());
    QByteArray geordnet = datei.left(anfang);
    for (const QByteArrayView zeile : zeilen) {
        geordnet += zeile;
        geordnet += "<Zeile>";
    }
    return geordnet + datei.mid(ende);
}

// The exchanged tables of both databases, row for row.
void GleicheZeilen()
{
    Sqlite programm = Oeffne(Data().db);
    Sqlite plain = Oeffne(Data().plainDb);
    for (const char* tabelle : {"Ersteller", "Kategorien", "Projekte", "Geloescht"}) {
        qint64 zeilen = 0;
        const QString unterschied = sqlitedatei::Unterschied(programm.get(), plain.get(), tabelle, &zeilen);
        if (!unterschied.isEmpty())
            Fail(QStringLiteral("the program and the plain loop stored different rows: ") + unterschied);
        if (QByteArray(tabelle) == "Projekte" && zeilen != Rows())
            Fail(QStringLiteral("the imports stored %1 entries, not %2").arg(zeilen).arg(Rows()));
    }
}

void GleichesErgebnis()
{
    ExportProgramm();
    ExportPlain();
    if (Lies(Data().programm) != Lies(Data().plain))
        Fail(QStringLiteral("the export and the plain loop write different files"));
    if (Data().serverDb) {
        ExportProgrammServer();
        ExportPlainServer();
        if (Geordnet(Lies(Data().programmServer)) != Geordnet(Lies(Data().plainServer)))
            Fail(QStringLiteral("the export from the server and the plain loop write different files"));
    }
    ImportProgramm();
    ImportPlain();
    GleicheZeilen();
}

void ExportPlainSqlite(benchmark::State& state)
{
    for (auto _ : state)
        ExportPlain();
}

void ExportKomplett(benchmark::State& state)
{
    for (auto _ : state)
        ExportProgramm();
}

// Runs an export once a pass.
void Exportiere(benchmark::State& state, void (*exportiere)())
{
    for (auto _ : state)
        exportiere();
}

// Times an import and measures the heap it takes above what is held before.
void Importiere(benchmark::State& state, void (*import)())
{
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    for (auto _ : state)
        import();
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
}

void ImportPlainSqlite(benchmark::State& state)
{
    Importiere(state, ImportPlain);
}

void ImportDatei(benchmark::State& state)
{
    Importiere(state, ImportProgramm);
}

BENCHMARK(ExportPlainSqlite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ExportKomplett)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ImportPlainSqlite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ImportDatei)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the progress window
    GleichesErgebnis();
    if (Data().serverDb) {
        const std::pair<const char*, void (*)()> seiten[] = {{"ExportPlainServer", ExportPlainServer},
                                                             {"ExportKomplettServer", ExportProgrammServer}};
        for (const auto& [name, exportiere] : seiten)
            benchmark::RegisterBenchmark(name, Exportiere, exportiere)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->UseRealTime();
    }
    const int ergebnis = verhaeltnis::Laufe(argc, argv,
                                            {{"ExportKomplett", "ExportPlainSqlite", 2},
                                             {"ExportKomplettServer", "ExportPlainServer", 2, false},
                                             {"ImportDatei", "ImportPlainSqlite", 2}});
    GleicheZeilen();
    return ergebnis;
}
