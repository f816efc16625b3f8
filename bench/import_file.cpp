// The text-file import of 100,000 lines side by side with the sqlite3
// shell's ".import" of the same file into a table of fourteen text columns,
// in the same run:
// - the preview: the file chosen in the dialog, its fields counted, the
//   popups filled, every line read into the preview list and every row
//   checked against the database (ImportDialogDatei::Datei_Action);
// - the whole road: a new dialog set up from the main list, the file chosen
//   and previewed, OK, and every row committed as a new entry.
// The shell's time includes starting it, as a user's own import would.
#include "MitHauptfenster.h"

#include "db/DBSchema.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "import_dialogs/ImportDialogDatei.h"
#include "main_list/Projekte.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/ListBox.h"
#include "platform/PopupMenu.h"
#include "platform/UserSeam.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Zeilen = 100000;

// The file dialog answers with the bench's file; nothing waits on the user.
class Antworten : public fw::QtUserSeam {
public:
    QString datei;
    QString OpenFileDialog(const QString&, const QString&, const QList<fw::FileFilter>&) override { return datei; }
    void MessageBox(const QString& text, const QString&) override { qFatal("message: %s", qPrintable(text)); }
};

struct Daten {
    QTemporaryDir dir;
    QString datei;
    QString sqlite;
    std::unique_ptr<Voreinstellungen> vorEin;
    Antworten* antworten = nullptr;

    Daten()
    {
        const QString path = dir.filePath(QStringLiteral("Projects.rsd"));
        DBSchema::DBAnlegen(path, DBSchema::TypLokal);
        GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(path);
        GlobaleDaten::Datenbank->Connect();
        GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
        fw::Connection& c = *GlobaleDaten::Datenbank;
        c.SQLExecute(QStringLiteral("insert into Ersteller (ID, Name) values ('c1', 'Anna')"));
        c.SQLExecute(QStringLiteral("insert into Kategorien (ID, Nummer, MotherNummer, Ebene, Wert) "
                                    "values ('k1', 'k1', 'Top', 1, 'Printing')"));
        c.SQLExecute(QStringLiteral("insert into Kategorien (ID, Nummer, MotherNummer, Ebene, Wert) "
                                    "values ('k2', 'k2', 'k1', 2, 'Preview')"));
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
        sqlite = dir.filePath(QStringLiteral("plain.db"));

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

void WholeRoad(benchmark::State& state)
{
    D();
    for (auto _ : state) {
        auto dialog = NeuerDialog();
        dialog->Datei()->click();
        dialog->OK()->click();
        state.PauseTiming();
        fw::RowSet n = GlobaleDaten::Datenbank->SQLSelect(QStringLiteral("select count(*) as n from Projekte"));
        if (n.Integer(QStringLiteral("n")) != Zeilen)
            state.SkipWithError("not every line became an entry");
        GlobaleDaten::Datenbank->SQLExecute(QStringLiteral("delete from Projekte"));
        state.ResumeTiming();
    }
}

void SqliteImport(benchmark::State& state)
{
    D();
    QString spalten;
    for (int c = 1; c <= 14; ++c)
        spalten += QStringLiteral("%1c%2 text").arg(c > 1 ? QStringLiteral(", ") : QString()).arg(c);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(D().sqlite);
        state.ResumeTiming();
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"),
                    {D().sqlite, QStringLiteral("create table t (%1);").arg(spalten), QStringLiteral(".mode tabs"),
                     QStringLiteral(".import %1 t").arg(D().datei)});
        if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
}

} // namespace

// Wall-clock time throughout: the shell's work is done in a process of its
// own, which this process's CPU time does not see.
BENCHMARK(SqliteImport)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(Preview)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(WholeRoad)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv)
{
    return LaufeMitHauptfenster(argc, argv);
}
