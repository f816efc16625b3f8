// Exchange files over 100,000 entries of about 1 KB each, side by side in one
// run with a plain sqlite3 loop doing the same work:
// - a complete export (SyncExport) against a prepared select that builds the
//   same file text and writes it (both files are compared once first);
// - the import of that file (SyncImport, answered "Import") against reading
//   the file, cutting it into rows and columns and inserting them with a
//   prepared statement in one transaction.
//
//   build/bench_sync_exchange_files --benchmark_repetitions=3
//   ZOLVO_BENCH_ROWS=1000 build/bench_sync_exchange_files   (a quick look)
#include "Umgebung.h"

#include "db/DBSchema.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "platform/Database.h"
#include "platform/UserSeam.h"
#include "sync/Synchronisieren.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

using benchumgebung::Rows;

// Gives the file to the dialogs and answers the overwrite question "Import".
class Seam : public fw::QtUserSeam {
public:
    QString datei;
    QString SaveFileDialog(const QString&, const QString&, const QList<fw::FileFilter>&) override { return datei; }
    QString OpenFileDialog(const QString&, const QString&, const QList<fw::FileFilter>&) override { return datei; }
    fw::CautionAnswer Caution(const fw::CautionRequest&) override { return fw::CautionAnswer::Action; }
    void MessageBox(const QString& text, const QString&) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        std::abort();
    }
};

struct Fixture {
    QTemporaryDir dir;
    QString db;
    QString programm; // the program's export
    QString plain;    // the plain loop's export
    Seam* seam = nullptr;
    std::unique_ptr<Voreinstellungen> vorEin;

    Fixture()
    {
        db = dir.filePath(QStringLiteral("bench.rsd"));
        programm = dir.filePath(QStringLiteral("programm.zvx"));
        plain = dir.filePath(QStringLiteral("plain.zvx"));
        fw::SQLiteConnection::CreateDatabaseFile(db);
        GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(db);
        GlobaleDaten::Datenbank->Connect();
        GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
        fw::Connection& c = *GlobaleDaten::Datenbank;
        DBSchema::DBAnlegen(c, DBSchema::TypLokal);
        vorEin = std::make_unique<Voreinstellungen>(Voreinstellungen::OhnePrefDatei{});
        GlobaleDaten::VorEin = vorEin.get();
        c.SQLExecute(QStringLiteral("delete from Ersteller"));
        c.SQLExecute(QStringLiteral("delete from Kategorien"));
        c.Begin();
        const QDateTime none(QDate(1715, 1, 1), QTime(0, 0));
        const QString text =
            QStringLiteral("A plain text line of an entry, with umlauts äöü and a <tag>. ").repeated(14);
        for (int i = 0; i < Rows(); ++i) {
            const QDateTime erstellt = QDateTime(QDate(2020, 1, 1), QTime(8, 0)).addSecs(qint64(i) * 937);
            const QDateTime spaeter = erstellt.addDays(3);
            c.SQLExecute(QStringLiteral("insert into Projekte (ID, Art, Eingearbeitet, Ersteller, Erstellt, "
                                        "Implementiert, Dokumentiert, Freigegeben, Geaendert, Getestet, Kategorie1, "
                                        "Kategorie2, Kategorie3, Kategorie4, Kategorie5, Textfeld, TextStyled, Titel) "
                                        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                         {QString::number(3800000000LL + i), 1 + i % 2, none, QStringLiteral("3600000001"), erstellt,
                          i % 3 ? spaeter : none, none, none, spaeter, i % 5 ? none : spaeter, QStringLiteral("10000"),
                          QStringLiteral("11000"), i % 2 ? QStringLiteral("11100") : QString(), QString(), QString(),
                          QString::number(i) + QLatin1Char(' ') + text, QString(),
                          QStringLiteral("Title of entry number %1").arg(i)});
        }
        c.Commit();
        GlobaleDaten::Datenbank->Close(); // the plain loops open the file themselves
        auto s = std::make_unique<Seam>();
        seam = s.get();
        fw::SetSeam(std::move(s));
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

void Oeffne()
{
    if (!GlobaleDaten::Datenbank->IsConnected())
        GlobaleDaten::Datenbank->Connect();
}

sqlite3* Sqlite()
{
    GlobaleDaten::Datenbank->Close();
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().db.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    return db;
}

void ExportProgramm()
{
    Oeffne();
    Data().seam->datei = Data().programm;
    Synchronisieren::SyncExport(true);
}

// The complete file from a prepared select: stored texts as they are, a date
// as its stored text and the fixed suffix (or the no-date text), an empty
// category as the marker. The other tables are empty.
void ExportPlain()
{
    sqlite3* db = Sqlite();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "select ID, Art, Ersteller, Erstellt, Implementiert, Dokumentiert, Getestet, Freigegeben, "
                       "Kategorie1, Kategorie2, Kategorie3, Kategorie4, Kategorie5, Textfeld, Titel, Geaendert "
                       "from Projekte order by Erstellt",
                       -1, &stmt, nullptr);
    enum { Text, Zahl, Datum, Kategorie };
    static const int form[16] = {Text,      Zahl,      Text,      Datum,     Datum,     Datum, Datum, Datum,
                                 Kategorie, Kategorie, Kategorie, Kategorie, Kategorie, Text,  Text,  Datum};
    QString out = QStringLiteral("<GlobalReset><ErstellerTabelle></ErstellerTabelle><KategorienTabelle></"
                                 "KategorienTabelle><ProjekteTabelle>");
    bool first = true;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (!first)
            out += QLatin1String("<Zeile>");
        first = false;
        for (int i = 0; i < 16; ++i) {
            if (i)
                out += QLatin1String("<Spalte>");
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            const int n = sqlite3_column_bytes(stmt, i);
            switch (form[i]) {
            case Zahl:
                out += QString::number(sqlite3_column_int64(stmt, i));
                break;
            case Datum:
                if (n < 4 || std::atoi(QByteArray(t, 4).constData()) <= 1715)
                    out += QLatin1String("1970-01-01 00:00:00 +0000");
                else
                    out += QLatin1String(t, n) + QLatin1String(" +0000");
                break;
            case Kategorie:
                if (n == 0) {
                    out += QLatin1String("-undefined-");
                    break;
                }
                [[fallthrough]];
            default:
                out += QString::fromUtf8(t, n);
            }
        }
    }
    out += QLatin1String("</ProjekteTabelle>");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    QFile f(Data().plain);
    f.open(QIODevice::WriteOnly);
    f.write(out.toUtf8());
}

void ImportProgramm()
{
    Oeffne();
    Synchronisieren::SyncImport(Data().programm);
}

// The file read, cut at "<Zeile>" and "<Spalte>", and the sixteen columns
// inserted as they stand (dates without their suffix) in one transaction.
void ImportPlain()
{
    QFile f(Data().plain);
    f.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(f.readAll());
    const QString auf = QStringLiteral("<ProjekteTabelle>");
    const qsizetype a = text.indexOf(auf) + auf.size();
    const QStringView rows = QStringView(text).mid(a, text.indexOf(QLatin1String("</ProjekteTabelle>")) - a);

    sqlite3* db = Sqlite();
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "delete from Projekte", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into Projekte (ID, Art, Ersteller, Erstellt, Implementiert, Dokumentiert, Getestet, "
                       "Freigegeben, Kategorie1, Kategorie2, Kategorie3, Kategorie4, Kategorie5, Textfeld, Titel, "
                       "Geaendert) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &stmt, nullptr);
    for (const QStringView row : rows.split(u"<Zeile>")) {
        int i = 0;
        for (const QStringView col : row.split(u"<Spalte>")) {
            const bool datum = i == 3 || i == 4 || i == 5 || i == 6 || i == 7 || i == 15;
            const QByteArray wert = (datum ? col.left(19) : col).toUtf8();
            sqlite3_bind_text(stmt, ++i, wert.constData(), int(wert.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

QByteArray Lies(const QString& pfad)
{
    QFile f(pfad);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Runs first: both exports write the same file.
void SameFile(benchmark::State& state)
{
    for (auto _ : state) {
        ExportProgramm();
        ExportPlain();
        if (Lies(Data().programm) != Lies(Data().plain)) {
            std::fprintf(stderr, "the export and the plain loop write different files\n");
            std::abort();
        }
    }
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

void ImportPlainSqlite(benchmark::State& state)
{
    for (auto _ : state)
        ImportPlain();
}

void ImportDatei(benchmark::State& state)
{
    for (auto _ : state)
        ImportProgramm();
}

BENCHMARK(SameFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportPlainSqlite)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ExportKomplett)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ImportPlainSqlite)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ImportDatei)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the progress window
    Data();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
