// The spreadsheet bridge over 1,000 rows of the main list's fourteen columns
// (14,000 cells), each side by side with a plain baseline in the same run:
//  - the Excel export (Export::SchreibeExcel: one script call per cell
//    through the runner beside headless Calc), against one python3-uno
//    script that writes the same cells into a new sheet of a Calc of its own
//    in one run (bench/calc_baseline.py);
//  - the Excel import dialog's reading of those cells back from the saved
//    workbook (the preview of ImportDialogExcel, its checks included),
//    against the same script reading them in one run.
// Both Calcs are started, and both scripts connected, before the clock runs.
// Needs LibreOffice Calc and python3-uno (scripts/setup); each measure takes
// tens of seconds, so each runs once:
//
//   build/bench_spreadsheet_bridge
#include "db/DBSchema.h"
#include "db/Voreinstellungen.h"
#include "exchange/Export.h"
#include "exchange/Skripte.h"
#include "foundation/GlobaleDaten.h"
#include "import_dialogs/ImportDialogExcel.h"
#include "platform/application/Application.h"
#include "platform/application/Scripts.h"
#include "platform/controls/ListBox.h"
#include "platform/database/Database.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Rows = 1000;

// The bench sources' folder, given by the build: __FILE__ may be a relative
// path when the compiler cache rewrites the source paths.
QString Quellordner()
{
    return QStringLiteral(ZOLVO_BENCH_DIR);
}

struct Daten {
    QTemporaryDir dir;
    Export::Auszug auszug;
    fw::ListBox hauptliste;
    std::unique_ptr<Voreinstellungen> vorEin;
    QProcess office;
    QProcess baseline;

    Daten()
    {
        auszug.ueberschriften = {"Categorie 1", "Categorie 2", "Categorie 3", "Categorie 4", "Categorie 5",
                                 "Type",        "Creator",     "Created",     "Implemented", "Documented",
                                 "Tested",      "Released",    "Title",       "Text"};
        QJsonArray zeilen;
        for (int i = 0; i < Rows; ++i) {
            const QString tag = QStringLiteral("%1.%2.2024")
                                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                    .arg(1 + i % 12, 2, 10, QLatin1Char('0'));
            const QStringList z = {QStringLiteral("Web"),
                                   i % 2 ? QStringLiteral("Login") : QString(),
                                   QString(),
                                   QString(),
                                   QString(),
                                   i % 2 ? QStringLiteral("Error") : QStringLiteral("Function"),
                                   QStringLiteral("Admin"),
                                   tag,
                                   i % 3 ? tag : QString(),
                                   QString(),
                                   i % 5 ? QString() : tag,
                                   QString(),
                                   QStringLiteral("Title of entry number %1").arg(i),
                                   QStringLiteral("Entry %1: text with umlauts äöü.").arg(i)};
            auszug.zeilenIndex.push_back(i);
            auszug.zeilen.push_back(z);
            zeilen.append(QJsonArray::fromStringList(z));
        }
        hauptliste.SetColumnCount(14);
        hauptliste.SetHeadings(auszug.ueberschriften);

        // The program's database, for the dialog's checks.
        const QString pfad = dir.filePath(QStringLiteral("Projects.rsd"));
        DBSchema::DBAnlegen(pfad, DBSchema::TypLokal);
        GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(pfad);
        GlobaleDaten::Datenbank->Connect();
        GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
        vorEin = std::make_unique<Voreinstellungen>(Voreinstellungen::OhnePrefDatei{});
        GlobaleDaten::VorEin = vorEin.get();

        fw::SetScripts(std::make_unique<fw::CalcScriptHost>(Quellordner() + QStringLiteral("/../resources")));
        if (!fw::Scripts().CanRun()) {
            std::fprintf(stderr, "LibreOffice Calc or python3-uno is missing (scripts/setup installs them)\n");
            std::exit(1);
        }
        // The program's Calc and runner start with their first script.
        Skripte::ErstelleExcelTabelle({});

        // The baseline's own Calc, started as the program starts its.
        const QString pipe = QStringLiteral("zolvo-bench-%1").arg(QCoreApplication::applicationPid());
        office.setProgram(fw::CalcScriptHost::Office());
        office.setArguments({QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--norestore"),
                             QStringLiteral("--nologo"), QStringLiteral("--nodefault"),
                             QStringLiteral("-env:UserInstallation=") +
                                 QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                             QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe)});
        office.setStandardOutputFile(QProcess::nullDevice());
        office.setStandardErrorFile(QProcess::nullDevice());
        office.start();
        baseline.setProgram(fw::CalcScriptHost::Python());
        baseline.setArguments({QStringLiteral("-B"), Quellordner() + QStringLiteral("/calc_baseline.py"), pipe});
        baseline.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        baseline.start();
        baseline.write(QJsonDocument(zeilen).toJson(QJsonDocument::Compact) + '\n');
        Warte("bereit");
    }

    ~Daten()
    {
        baseline.closeWriteChannel();
        baseline.waitForFinished(10000);
        office.terminate();
        office.waitForFinished(10000);
        fw::StopScripts();
        GlobaleDaten::VorEin = nullptr;
        GlobaleDaten::Datenbank.reset();
    }

    void Warte(const char* antwort)
    {
        while (!baseline.canReadLine())
            if (!baseline.waitForReadyRead(300000)) {
                std::fprintf(stderr, "the baseline script did not answer\n");
                std::exit(1);
            }
        if (baseline.readLine().trimmed() != antwort) {
            std::fprintf(stderr, "the baseline script gave another answer\n");
            std::exit(1);
        }
    }
    void Baseline(const char* befehl)
    {
        baseline.write(QByteArray(befehl) + '\n');
        Warte("fertig");
    }
};

Daten& D()
{
    static Daten d;
    return d;
}

void ExcelExport(benchmark::State& state)
{
    Daten& d = D();
    for (auto _ : state)
        Export::SchreibeExcel(d.auszug);
    state.counters["cells"] = Rows * 14;
}

void PlainExcelExport(benchmark::State& state)
{
    Daten& d = D();
    for (auto _ : state)
        d.Baseline("schreibe");
    state.counters["cells"] = Rows * 14;
}

void ExcelDialogRead(benchmark::State& state)
{
    Daten& d = D();
    // The cells written once and saved, as the export leaves them.
    Export::SchreibeExcel(d.auszug);
    const QString datei = d.dir.filePath(QStringLiteral("liste.xlsx"));
    fw::Scripts().Run(QStringLiteral("SichereTabelle"), {QStringLiteral("Excel"), datei});
    Skripte::SetzeDatei(Skripte::Seite::Excel, datei);
    int zeilen = 0;
    for (auto _ : state) {
        ImportDialogExcel dialog;
        dialog.SetzeProjekte(d.hauptliste);
        zeilen = dialog.Hauptliste()->ListCount();
    }
    if (zeilen != Rows)
        state.SkipWithError("the preview does not hold every row");
    state.counters["cells"] = Rows * 14;
}

void PlainExcelRead(benchmark::State& state)
{
    Daten& d = D();
    d.Baseline("schreibe");
    for (auto _ : state)
        d.Baseline("lese");
    state.counters["cells"] = Rows * 14;
}

BENCHMARK(ExcelExport)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(PlainExcelExport)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(ExcelDialogRead)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(PlainExcelRead)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    fw::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
