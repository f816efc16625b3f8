// The list's PDF export of 100,000 entries with the fourteen columns of the
// main list (some texts too wide for their columns): the layout engine, which
// measures every text on its page graphics, shortens what does not fit and
// hands it to the PDF writer, beside the PDF writer alone writing the same
// texts at the same places in the same fonts (the engine's output, recorded
// once before the clock runs). Both finish the document in memory. Each
// reports the peak heap of one pass (peak_MB) beside its time.
#include "HeapZaehler.h"

#include "db/DBSchema.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "pdf/rada.h"
#include "platform/Database.h"
#include "printing/Drucken.h"
#include "printing/SeitenGrafik.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int Rows = 100000;

// What the engine hands the writer, in order.
struct Aufruf {
    enum Art { Schrift, Text, Seite } art;
    QString text; // the family, or the text
    QString stil;
    int groesse = 0;
    double x = 0;
    double y = 0;
};

class Aufzeichner : public rada {
public:
    using rada::rada;
    void SetFont(const QString& family, const QString& style, int size) override
    {
        // Only changes: the writer alone would set a font once.
        if (aufrufe.empty() || family != schrift || style != stil || size != groesse)
            aufrufe.push_back({Aufruf::Schrift, family, style, size});
        schrift = family;
        stil = style;
        groesse = size;
        rada::SetFont(family, style, size);
    }
    void Text(double x, double y, const QString& text) override
    {
        aufrufe.push_back({Aufruf::Text, text, {}, 0, x, y});
        rada::Text(x, y, text);
    }
    void AddPage(const QString& orientation) override
    {
        aufrufe.push_back({Aufruf::Seite});
        rada::AddPage(orientation);
    }

    std::vector<Aufruf> aufrufe;
    QString schrift, stil;
    int groesse = -1;
};

QString Datum(int i, int spalte)
{
    if ((i + spalte) % 3 == 0)
        return QString();
    return QStringLiteral("%1.%2.20%3")
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
        .arg(15 + i % 10);
}

Drucken::ListenAbzug Liste()
{
    Drucken::ListenAbzug liste;
    const char* ueberschriften[] = {"Product", "Area",        "Module", "Part",   "Detail",   "Type",  "Creator",
                                    "Created", "Implemented", "Docum.", "Tested", "Released", "Title", "Text"};
    const int breiten[] = {70, 60, 60, 50, 50, 45, 70, 62, 62, 62, 62, 62, 160, 220};
    for (int s = 0; s < 14; ++s)
        liste.spalten.push_back({QString::fromLatin1(ueberschriften[s]), breiten[s]});
    const char* produkte[] = {"Kestrane Desk", "Drávelo", "Server Suite", "Mobile"};
    const char* bereiche[] = {"Printing", "Import", "Export", "Sync", "Charts", "Editor"};
    const char* ersteller[] = {"Anna Berg", "Jürgen Vogt", "M. Okafor", "Léa Martin", "Sven Ødegaard"};
    liste.zeilen.reserve(Rows);
    for (int i = 0; i < Rows; ++i) {
        std::vector<Drucken::ListenAbzug::Zelle> z(14);
        z[0].text = QString::fromUtf8(produkte[i % 4]);
        z[1].text = QString::fromLatin1(bereiche[i % 6]);
        z[2].text = QStringLiteral("Module %1").arg(i % 17);
        z[3].text = i % 5 ? QStringLiteral("Part %1").arg(i % 9) : QString();
        z[4].text = i % 7 ? QString() : QStringLiteral("Detail");
        z[5].text = i % 2 ? QStringLiteral("Error") : QStringLiteral("Function");
        z[6].text = QString::fromUtf8(ersteller[i % 5]);
        for (int d = 0; d < 5; ++d)
            z[7 + d].text = Datum(i, d);
        z[12].text = i % 4 == 0
                         ? QStringLiteral("Printing the list of entry %1 cuts long titles at the column end").arg(i)
                         : QStringLiteral("Entry %1 title").arg(i);
        z[13].text = QStringLiteral("The plain text of entry %1 is a sentence or two long, and most of it does not "
                                    "fit the column, so the engine shortens it with an ellipsis.")
                         .arg(i);
        liste.zeilen.push_back(std::move(z));
    }
    return liste;
}

struct Umgebung {
    QTemporaryDir dir;
    std::unique_ptr<Voreinstellungen> vorEin;
    Drucken::ListenAbzug liste;
    std::vector<Aufruf> aufrufe;

    Umgebung()
    {
        const QString path = dir.filePath(QStringLiteral("Projects.rsd"));
        DBSchema::DBAnlegen(path, DBSchema::TypLokal);
        GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(path);
        GlobaleDaten::Datenbank->Connect();
        GlobaleDaten::DatenbankTyp = 3;
        vorEin = std::make_unique<Voreinstellungen>(Voreinstellungen::OhnePrefDatei{});
        GlobaleDaten::VorEin = vorEin.get();
        vorEin->SetDatumFormat(0);
        liste = Liste();
        Aufzeichner pdf(QStringLiteral("l"), QStringLiteral("pt"), QStringLiteral("a4"));
        Drucke(pdf);
        aufrufe = std::move(pdf.aufrufe);
    }

    // The PDF route without its two dialogs: A4 landscape, Helvetica 9,
    // left border 30, border 20.
    void Drucke(rada& pdf)
    {
        pdf.SetEnconding(QStringLiteral("windows-1252"));
        pdf.SetFont(QStringLiteral("Helvetica"), QString(), 9);
        Drucken::SetzeInfoPDF(pdf, QString(), QString(), QStringLiteral("Projects"));
        Drucken::LinkerRandSkaliert = 30;
        Drucken::DruckRandSkaliert = 20;
        Drucken::SpaltenAbstandSkaliert = 10;
        pdf.AddPage(QString());
        QImage bild = SeitenBild(pdf.GetWidth(), pdf.GetHeight(), 72);
        BildGrafik g(bild);
        g.SetFontName(QStringLiteral("Helvetica"));
        g.SetTextSize(9);
        Drucken::DruckeDokument(liste, QStringLiteral("Projects"), 1, QStringLiteral("a4"), nullptr, g, &pdf, false,
                                true, 9);
        pdf.Output(QStringLiteral("list.pdf"), QStringLiteral("S"));
    }
};

Umgebung& U()
{
    static Umgebung u;
    return u;
}

void Engine(benchmark::State& state)
{
    U();
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    qint64 bytes = 0;
    int seiten = 0;
    for (auto _ : state) {
        rada pdf(QStringLiteral("l"), QStringLiteral("pt"), QStringLiteral("a4"));
        U().Drucke(pdf);
        bytes = pdf.buffer.size();
        seiten = pdf.PageNo();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pages"] = seiten;
    state.counters["file_MB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
}

void WriterAlone(benchmark::State& state)
{
    U();
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    qint64 bytes = 0;
    for (auto _ : state) {
        rada pdf(QStringLiteral("l"), QStringLiteral("pt"), QStringLiteral("a4"));
        pdf.SetEnconding(QStringLiteral("windows-1252"));
        Drucken::SetzeInfoPDF(pdf, QString(), QString(), QStringLiteral("Projects"));
        for (const Aufruf& a : U().aufrufe) {
            switch (a.art) {
            case Aufruf::Schrift:
                pdf.SetFont(a.text, a.stil, a.groesse);
                break;
            case Aufruf::Text:
                pdf.Text(a.x, a.y, a.text);
                break;
            case Aufruf::Seite:
                pdf.AddPage(QString());
                break;
            }
        }
        pdf.Output(QStringLiteral("list.pdf"), QStringLiteral("S"));
        bytes = pdf.buffer.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_MB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
}

// Repetitions in random order: a change of the machine's load meets both
// sides alike. The medians are the figures to compare.
BENCHMARK(Engine)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(WriterAlone)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv)
{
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
