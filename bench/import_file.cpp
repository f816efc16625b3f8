// The text-file import of 100,000 lines, in one run:
// - the preview (ImportDialogDatei::Datei_Action: the file chosen in the
//   dialog, its fields counted, the popups filled, every line read into the
//   preview list and every row checked against the database) against a plain
//   loop that reads the same file into the same rows in memory as the
//   preview's list holds them (a text per column, each distinct text of a
//   column decoded once and shared, the line's number beside it) and then
//   checks every row as the preview does (SchlichterImport.h); the ratio
//   that counts;
// - the whole road (a new dialog set up from the main list, the file chosen
//   and previewed, OK, every row committed as a new entry, and the main list
//   rebuilt through the refresh the application subscribes to), for
//   information against the sqlite3 shell's ".import" of the file into a
//   table of fourteen text columns (its time includes starting the shell, as
//   a user's own import would) and against the plain loop above followed by
//   the plain insert of the same rows, converted as the program converts
//   them, into the same indexed entries table of a second database, and the
//   plain build of the main list from it (SchlichteListe.h).
// Before the timing the preview and the plain loop hold the same cells and
// line numbers and find every row valid, the shell's table holds the same
// cells, the program and the plain insert store the same rows, and the main
// list shows what the plain build holds.
//
//   build/bench_import_file --benchmark_repetitions=3
#include "MitHauptfenster.h"
#include "SchlichteListe.h"
#include "SchlichterImport.h"
#include "SqliteDatei.h"
#include "Umgebung.h"

#include "db/DBSchema.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "import_dialogs/ImportDialogDatei.h"
#include "main_list/Projekte.h"
#include "platform/application/Application.h"
#include "platform/application/Clock.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/PopupMenu.h"
#include "platform/database/Database.h"
#include "support/TestZeilen.h"
#include "ui_common/Aktualisierung.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int Zeilen = 100000;

// The import's time stamp, and the record ID of its first row: both sides
// store the same.
const QDateTime Jetzt(QDate(2026, 3, 4), QTime(10, 11, 12));
constexpr qint64 ErsteID = 4000000000LL;

using benchumgebung::Fail;

// The file dialog answers with the bench's file; nothing waits on the user.
class Antworten : public fw::QtUserSeam {
public:
    QString datei;
    QString OpenFileDialog(const QString&, const QString&, const QList<fw::FileFilter>&) override { return datei; }
    void MessageBox(const QString& text, const QString&) override { qFatal("message: %s", qPrintable(text)); }
};

// The categories and the creator the file names.
void Stammdaten(fw::Connection& c)
{
    testzeilen::Schreibe(c, testzeilen::Ersteller{.id = QStringLiteral("c1"), .name = QStringLiteral("Anna")});
    testzeilen::Schreibe(c, testzeilen::Kategorie{.id = QStringLiteral("k1"),
                                                  .nummer = QStringLiteral("k1"),
                                                  .motherNummer = QStringLiteral("Top"),
                                                  .ebene = 1,
                                                  .wert = QStringLiteral("Printing")});
    testzeilen::Schreibe(c, testzeilen::Kategorie{.id = QStringLiteral("k2"),
                                                  .nummer = QStringLiteral("k2"),
                                                  .motherNummer = QStringLiteral("k1"),
                                                  .ebene = 2,
                                                  .wert = QStringLiteral("Preview")});
}

struct Daten {
    QTemporaryDir dir;
    QString programm; // the program's database
    QString plain;    // the database the plain loop inserts into
    QString shell;    // the database the shell imports into
    QString datei;
    std::unique_ptr<Voreinstellungen> vorEin;
    Antworten* antworten = nullptr;

    Daten()
    {
        fw::SetFixedNow(Jetzt);
        programm = dir.filePath(QStringLiteral("Projects.rsd"));
        plain = dir.filePath(QStringLiteral("plain.rsd"));
        shell = dir.filePath(QStringLiteral("shell.db"));
        for (const QString& pfad : {programm, plain}) {
            DBSchema::DBAnlegen(pfad, DBSchema::TypLokal);
            fw::SQLiteConnection c(pfad);
            c.Connect();
            Stammdaten(c);
        }
        GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(programm);
        GlobaleDaten::Datenbank->Connect();
        GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
        vorEin = std::make_unique<Voreinstellungen>(Voreinstellungen::OhnePrefDatei{});
        GlobaleDaten::VorEin = vorEin.get();
        GlobaleDaten::VorEin->SetDatumFormat(0);
        GlobaleDaten::AutoBeenden = false;

        // The tab-separated form of the list export: every column, no heading.
        datei = dir.filePath(QStringLiteral("entries.txt"));
        QFile f(datei);
        f.open(QIODevice::WriteOnly);
        for (int i = 0; i < Zeilen; ++i) {
            const QString zeile =
                QStringLiteral("Printing\tPreview\t\t\t\t%1\tAnna\t%2.03.2024\t%3\t\t\t\tTitle of entry %4\t"
                               "Plain text of entry %4, a sentence or two long about the program.\n")
                    .arg(i % 3 ? QStringLiteral("Error") : QStringLiteral("Function"))
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .arg(i % 4 ? QString() : QStringLiteral("29.03.2024"))
                    .arg(i);
            f.write(zeile.toUtf8());
        }
        f.close();

        auto seam = std::make_unique<Antworten>();
        antworten = seam.get();
        antworten->datei = datei;
        fw::SetSeam(std::move(seam));
    }
};

Daten& D()
{
    static Daten d;
    return d;
}

using sqlitedatei::Oeffne;
using Sqlite = sqlitedatei::Handle;

// ---- the program

std::unique_ptr<ImportDialogDatei> NeuerDialog()
{
    auto dialog = std::make_unique<ImportDialogDatei>();
    dialog->SetzeProjekte(*Projekte::Instance().Hauptliste());
    dialog->ImportTrenn()->SetListIndex(2);
    return dialog;
}

void Preview(benchmark::State& state)
{
    D();
    auto dialog = NeuerDialog();
    for (auto _ : state) {
        dialog->Datei()->click();
        if (dialog->Hauptliste()->ListCount() != Zeilen || !dialog->OK()->isEnabled())
            state.SkipWithError("the preview is not what the file holds");
    }
    dialog->Abbrechen()->click();
}

// The refresh after an import, as the application subscribes to it: the
// open windows rebuild, here the main list.
Aktualisierung::Abo Auffrischen()
{
    return Aktualisierung::Abonniere(Aktualisierung::Anlass::Eintraege, [] {
        if (Projekte* fenster = Projekte::IfOpen())
            fenster->Aktualisiere();
    });
}

void WholeRoad(benchmark::State& state)
{
    D();
    const Aktualisierung::Abo abo = Auffrischen();
    for (auto _ : state) {
        auto dialog = NeuerDialog();
        dialog->Datei()->click();
        dialog->OK()->click();
        state.PauseTiming();
        fw::RowSet n = GlobaleDaten::Datenbank->SQLSelect(QStringLiteral("select count(*) as n from Projekte"));
        if (n.Integer(QStringLiteral("n")) != Zeilen || Projekte::Instance().GetListAnzahl() != Zeilen)
            state.SkipWithError("not every line became an entry of the list");
        GlobaleDaten::Datenbank->SQLExecute(QStringLiteral("delete from Projekte"));
        state.ResumeTiming();
    }
}

// ---- the plain loop

// The file's lines (ended by CR, LF or CR LF; a line end at the end starts no
// further line; a leading byte-order mark dropped), cut at the tabs into the
// fourteen columns (field k into column k, a missing field empty), each
// distinct text of a column decoded once.
void LiesDatei(schlicht::Vorschau& v)
{
    FILE* f = std::fopen(D().datei.toUtf8().constData(), "rb");
    if (!f)
        Fail(QStringLiteral("cannot read the file"));
    std::fseek(f, 0, SEEK_END);
    QByteArray daten(std::ftell(f), Qt::Uninitialized);
    std::rewind(f);
    if (std::fread(daten.data(), 1, size_t(daten.size()), f) != size_t(daten.size()))
        Fail(QStringLiteral("cannot read the file"));
    std::fclose(f);
    v.Leere();
    schlicht::Vorrat vorrat; // looks the texts up by the bytes of daten
    const char* p = daten.constData();
    const char* const ende = p + daten.size();
    if (daten.startsWith("\xEF\xBB\xBF"))
        p += 3;
    v.zeilen.reserve(size_t(std::count(p, ende, '\n')) + 1);
    v.nummern.reserve(v.zeilen.capacity());
    for (qint64 nummer = 1;; ++nummer) {
        const char* zeilenEnde = p;
        while (zeilenEnde < ende && *zeilenEnde != '\n' && *zeilenEnde != '\r')
            ++zeilenEnde;
        v.zeilen.push_back(schlicht::Felder(QByteArrayView(p, zeilenEnde - p), '\t', vorrat));
        v.nummern.push_back(nummer);
        if (zeilenEnde == ende)
            break;
        p = zeilenEnde + (*zeilenEnde == '\r' && zeilenEnde + 1 < ende && zeilenEnde[1] == '\n' ? 2 : 1);
        if (p == ende)
            break;
    }
}

// The preview: the file read, then every row checked; false when a check
// refuses a row.
bool PlainVorschau(schlicht::Vorschau& v)
{
    LiesDatei(v);
    Sqlite db = Oeffne(D().programm);
    return schlicht::Tabellen(db.get(), GlobaleDaten::Arten()).Pruefe(v.zeilen);
}

void PlainPreview(benchmark::State& state)
{
    D();
    schlicht::Vorschau v;
    for (auto _ : state) {
        if (!PlainVorschau(v) || int(v.zeilen.size()) != Zeilen)
            state.SkipWithError("the plain loop read another file");
    }
}

// The file read, its rows checked and stored, the list built from them.
std::vector<QStringList> PlainImportiere(sqlite3* db, schlicht::Vorschau& v)
{
    LiesDatei(v);
    if (!schlicht::PruefeUndImportiere(db, v.zeilen, ErsteID))
        Fail(QStringLiteral("the plain loop refused a row: ") + QString::fromUtf8(sqlite3_errmsg(db)));
    return schlichteliste::Zeilen(db);
}

void PlainImport(benchmark::State& state)
{
    Sqlite db = Oeffne(D().plain);
    schlicht::Vorschau v;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlainImportiere(db.get(), v).size());
        state.PauseTiming();
        sqlite3_exec(db.get(), "delete from Projekte", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
}

// ---- the shell

void ShellImportiere()
{
    QFile::remove(D().shell);
    QString spalten;
    for (int c = 1; c <= 14; ++c)
        spalten += QStringLiteral("%1c%2 text").arg(c > 1 ? QStringLiteral(", ") : QString()).arg(c);
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"),
                {D().shell, QStringLiteral("create table t (%1);").arg(spalten), QStringLiteral(".mode tabs"),
                 QStringLiteral(".import %1 t").arg(D().datei)});
    if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
        Fail(QStringLiteral("sqlite3 failed"));
}

void SqliteImport(benchmark::State& state)
{
    D();
    for (auto _ : state)
        ShellImportiere();
}

// ---- the same result

void GleichesErgebnis()
{
    schlicht::Vorschau v;
    const bool gueltig = PlainVorschau(v);
    if (int(v.zeilen.size()) != Zeilen || !gueltig)
        Fail(QStringLiteral("the plain loop read %1 rows, valid: %2").arg(v.zeilen.size()).arg(gueltig));
    const Aktualisierung::Abo abo = Auffrischen();
    {
        auto dialog = NeuerDialog();
        dialog->Datei()->click();
        const fw::ListBox& liste = *dialog->Hauptliste();
        if (liste.ListCount() != Zeilen || !dialog->OK()->isEnabled())
            Fail(QStringLiteral("the preview holds %1 rows, valid: %2")
                     .arg(liste.ListCount())
                     .arg(dialog->OK()->isEnabled()));
        for (int r = 0; r < Zeilen; ++r) {
            for (int c = 0; c < 14; ++c)
                if (liste.Cell(r, c) != v.zeilen[size_t(r)][c])
                    Fail(QStringLiteral("row %1, column %2: the preview and the plain loop differ").arg(r).arg(c));
            if (ImportDialog::Herkunft(liste, r) != QStringLiteral("line %1").arg(v.nummern[size_t(r)]))
                Fail(QStringLiteral("row %1: the preview names another line").arg(r));
        }
        // The whole road's import, numbered as the plain loop numbers.
        GlobaleDaten::LastUniqueID = double(ErsteID - 1);
        dialog->OK()->click();
    }
    Sqlite programm = Oeffne(D().programm);
    Sqlite plain = Oeffne(D().plain);
    schlicht::Vorschau gelesen;
    schlichteliste::Vergleiche(Projekte::Instance(), PlainImportiere(plain.get(), gelesen));
    qint64 n = 0;
    const QString unterschied = sqlitedatei::Unterschied(programm.get(), plain.get(), "Projekte", &n);
    if (!unterschied.isEmpty() || n != Zeilen)
        Fail(QStringLiteral("the program and the plain loop stored different rows: ") + unterschied);
    for (sqlite3* db : {programm.get(), plain.get()})
        sqlite3_exec(db, "delete from Projekte", nullptr, nullptr, nullptr);

    ShellImportiere();
    Sqlite shell = Oeffne(D().shell);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(shell.get(), "select * from t order by rowid", -1, &s, nullptr);
    size_t r = 0;
    for (; sqlite3_step(s) == SQLITE_ROW; ++r) {
        for (int c = 0; c < 14; ++c) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            if (r >= v.zeilen.size() || QString::fromUtf8(text, sqlite3_column_bytes(s, c)) != v.zeilen[r][c])
                Fail(QStringLiteral("row %1, column %2: the shell and the plain loop differ").arg(r).arg(c));
        }
    }
    sqlite3_finalize(s);
    if (r != v.zeilen.size())
        Fail(QStringLiteral("the shell imported %1 rows").arg(r));
}

} // namespace

// Wall-clock time throughout: the shell's work is done in a process of its
// own, which this process's CPU time does not see.
BENCHMARK(Preview)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(PlainPreview)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(WholeRoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(PlainImport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(SqliteImport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    return LaufeMitHauptfenster(
        argc, argv,
        {{"Preview", "PlainPreview", 2.0}, {"WholeRoad", "PlainImport", 0}, {"WholeRoad", "SqliteImport", 0, false}},
        GleichesErgebnis);
}
