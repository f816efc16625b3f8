// The entry editor's change check on an unedited entry with 1 MB of styled
// text, against reading the same row alone (the select the check makes), in
// one run: the check must not write the text area's RTF anew.

#include "db/DBInterface.h"
#include "db/DBSchema.h"
#include "db/Voreinstellungen.h"
#include "editor/ProjektBearbeiten.h"
#include "foundation/GlobaleDaten.h"
#include "platform/Database.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<Voreinstellungen> einstellungen;
    ProjektBearbeiten* editor = nullptr;

    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("Projects.rsd"));
        DBSchema::DBAnlegen(path, DBSchema::TypLokal);
        auto db = std::make_unique<fw::SQLiteConnection>(path);
        db->Connect();
        GlobaleDaten::Datenbank = std::move(db);
        GlobaleDaten::DatenbankTyp = 3;
        einstellungen = std::make_unique<Voreinstellungen>(Voreinstellungen::OhnePrefDatei{});
        GlobaleDaten::VorEin = einstellungen.get();

        // About 1 MB of RTF as another program writes it: a font and a colour
        // table, paragraphs with bold, italic and coloured runs.
        QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\cocoartf2580\n{\\fonttbl\\f0\\fswiss\\fcharset0 "
                                     "Helvetica;}\n{\\colortbl;\\red255\\green255\\blue255;\\red200\\green0\\blue0;}"
                                     "\n\\pard\\tx560\\pardirnatural\\partightenfactor0\n\\f0\\fs24 \\cf0 ");
        QString text;
        for (int i = 0; rtf.size() < 1000000; ++i) {
            rtf += QStringLiteral("Line %1 with \\b bold\\b0 , \\i italic\\i0  and \\cf2 red\\cf0  words.\\\n").arg(i);
            text += QStringLiteral("Line %1 with bold, italic and red words.\n").arg(i);
        }
        rtf += QLatin1Char('}');
        const QDateTime keinDatum(QDate(1715, 1, 1), QTime(0, 0));
        fw::DatabaseRecord r;
        r.SetText(QStringLiteral("ID"), QStringLiteral("B1"));
        r.SetInteger(QStringLiteral("Art"), 1);
        r.SetText(QStringLiteral("Ersteller"), QString());
        for (int ebene = 1; ebene <= 5; ++ebene)
            r.SetText(QStringLiteral("Kategorie%1").arg(ebene), QString());
        for (const char* spalte :
             {"Erstellt", "Implementiert", "Dokumentiert", "Getestet", "Freigegeben", "Geaendert", "Eingearbeitet"})
            r.SetDateTime(QString::fromLatin1(spalte), keinDatum);
        r.SetText(QStringLiteral("Titel"), QStringLiteral("A long entry"));
        r.SetText(QStringLiteral("Textfeld"), text);
        r.SetText(QStringLiteral("TextStyled"), rtf);
        GlobaleDaten::Datenbank->InsertRecord(QStringLiteral("Projekte"), r);

        ProjektBearbeiten::Aendern(QStringLiteral("B1"), 0);
        editor = ProjektBearbeiten::IfOpen();
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

void IsGeaendert(benchmark::State& state)
{
    ProjektBearbeiten* editor = Data().editor;
    for (auto _ : state) {
        const bool geaendert = editor->IsGeaendert();
        if (geaendert)
            state.SkipWithError("an unedited entry counts as changed");
        benchmark::DoNotOptimize(geaendert);
    }
}

void SelectAllein(benchmark::State& state)
{
    Data();
    for (auto _ : state) {
        fw::RowSet rs = DBInterface::DBSelProjekteID(QStringLiteral("B1"));
        benchmark::DoNotOptimize(rs.Text(QStringLiteral("TextStyled")).size());
    }
}

BENCHMARK(IsGeaendert)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(SelectAllein)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
