// The list's PDF export of 100,000 entries with the fourteen columns of the
// main list (some texts too wide for their columns), each side by side with
// the PDF writer alone writing the same texts at the same places in the same
// fonts (the engine's output, recorded once before the clock runs):
//  - the layout engine, which measures every text on its page graphics,
//    shortens what does not fit and hands it to the writer, the document
//    finished in memory. The writer is the program's own on both sides: this
//    ratio is what the layout costs on top of it, not how the writer
//    compares with another;
//  - the whole PDF export as File > Export > PDF runs it: the list's texts
//    taken from the list on screen, the "Export to PDF" dialog answered
//    (A4 landscape, Helvetica 9, borders 20 and 30), the layout and the
//    file written through the save dialog; against the writer alone writing
//    the same texts into the same file.
// Before the clock runs, each pair's documents are compared byte for byte
// (the clock is fixed, so both carry the same creation date). Each side
// reports the peak heap of one pass (peak_MB) beside its time.
//
//   build/bench_list_pdf --benchmark_repetitions=3
#include "HeapZaehler.h"
#include "Verhaeltnis.h"

#include "db/DBSchema.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "pdf/rada.h"
#include "platform/application/Clock.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/PopupMenu.h"
#include "platform/database/Database.h"
#include "printing/DruckPDF.h"
#include "printing/Drucken.h"
#include "printing/SeitenGrafik.h"
#include "ui_common/FensterRoutinen.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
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

// The dialogs of the whole export answered as the engine's pass is set up;
// the written file is not opened.
class Antworten : public fw::QtUserSeam {
public:
    QString datei;
    int RunModal(QDialog& dialog) override
    {
        auto* pdf = qobject_cast<DruckPDF*>(&dialog);
        if (!pdf)
            qFatal("an unexpected dialog: %s", qPrintable(dialog.objectName()));
        dialog.show();
        Waehle(pdf->Papierformat(), QStringLiteral("DIN A4"));
        Waehle(pdf->Ausrichtung(), QStringLiteral("Landscape"));
        Waehle(pdf->SchriftArt(), QStringLiteral("Helvetica"));
        Waehle(pdf->SchriftGroesse(), QStringLiteral("9"));
        pdf->BlattRand()->setText(QStringLiteral("20"));
        pdf->BlattLinks()->setText(QStringLiteral("30"));
        pdf->OK()->click();
        return dialog.result();
    }
    QString SaveFileDialog(const QString&, const QString&, const QList<fw::FileFilter>&) override { return datei; }
    bool OpenDocument(const QString&) override { return true; }
    void MessageBox(const QString& text, const QString&) override { qFatal("message: %s", qPrintable(text)); }

private:
    static void Waehle(fw::PopupMenu* popup, const QString& text)
    {
        for (int i = 0; i < popup->ListCount(); ++i)
            if (popup->List(i) == text) {
                popup->SetListIndex(i);
                return;
            }
        qFatal("no row %s", qPrintable(text));
    }
};

struct Umgebung {
    QTemporaryDir dir;
    std::unique_ptr<Voreinstellungen> vorEin;
    Drucken::ListenAbzug liste;
    // The same rows in a list as the main window shows them.
    std::unique_ptr<fw::ListBox> listbox;
    std::vector<Aufruf> aufrufe;
    // The document of the recording pass: the engine's.
    QByteArray engineDokument;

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
        listbox = std::make_unique<fw::ListBox>();
        listbox->SetColumnCount(int(liste.spalten.size()));
        QStringList ueberschriften;
        for (const Drucken::ListenAbzug::Spalte& s : liste.spalten)
            ueberschriften << s.ueberschrift;
        listbox->SetHeadings(ueberschriften);
        for (int s = 0; s < int(liste.spalten.size()); ++s)
            listbox->SetColumnWidth(s, liste.spalten[std::size_t(s)].breite);
        for (const auto& zeile : liste.zeilen) {
            QStringList zellen;
            for (const Drucken::ListenAbzug::Zelle& z : zeile)
                zellen << z.text;
            listbox->AddRow(zellen);
        }
        Aufzeichner pdf(QStringLiteral("l"), QStringLiteral("pt"), QStringLiteral("a4"));
        Drucke(pdf);
        aufrufe = std::move(pdf.aufrufe);
        engineDokument = pdf.buffer;
        auto antworten = std::make_unique<Antworten>();
        antworten->datei = Ziel("export.pdf");
        fw::SetSeam(std::move(antworten));
    }

    QString Ziel(const char* name) const { return dir.filePath(QLatin1String(name)); }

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

    // The recorded texts through the writer alone, into memory (an empty
    // name) or into the file.
    QByteArray Schreibe(const QString& datei)
    {
        rada pdf(QStringLiteral("l"), QStringLiteral("pt"), QStringLiteral("a4"));
        pdf.SetEnconding(QStringLiteral("windows-1252"));
        Drucken::SetzeInfoPDF(pdf, QString(), QString(), QStringLiteral("Projects"));
        for (const Aufruf& a : aufrufe) {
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
        if (datei.isEmpty())
            pdf.Output(QStringLiteral("list.pdf"), QStringLiteral("S"));
        else
            pdf.Output(datei, QStringLiteral("F"));
        return pdf.buffer;
    }

    QByteArray Engine()
    {
        rada pdf(QStringLiteral("l"), QStringLiteral("pt"), QStringLiteral("a4"));
        Drucke(pdf);
        return pdf.buffer;
    }

    void WholeExport() { Drucken::ExportiereListePDF(*listbox, false, QStringLiteral("Projects")); }
};

Umgebung& U()
{
    static Umgebung u;
    return u;
}

QByteArray Inhalt(const QString& pfad)
{
    QFile f(pfad);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void Engine(benchmark::State& state)
{
    U();
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = U().Engine().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_MB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
}

// The writer alone into memory or into the file.
void Schreiber(benchmark::State& state, const QString& datei)
{
    U();
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = U().Schreibe(datei).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_MB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
}

void WriterAlone(benchmark::State& state)
{
    Schreiber(state, QString());
}

void WholeExport(benchmark::State& state)
{
    U();
    const size_t basis = heap::aktuell;
    heap::SpitzeZuruecksetzen();
    for (auto _ : state)
        U().WholeExport();
    state.counters["peak_MB"] = heap::SpitzeMB(basis);
}

void WriterAloneToFile(benchmark::State& state)
{
    Schreiber(state, U().Ziel("writer.pdf"));
}

BENCHMARK(Engine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(WriterAlone)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(WholeExport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(WriterAloneToFile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Both sides of each pair write the same document, or their times mean
// nothing.
bool GleicheDokumente()
{
    // The writer into the file writes the same bytes it holds in memory.
    const QByteArray allein = U().Schreibe(QString());
    if (U().engineDokument != allein) {
        std::fprintf(stderr, "the engine and the writer alone wrote different documents\n");
        return false;
    }
    U().WholeExport();
    U().Schreibe(U().Ziel("writer.pdf"));
    if (Inhalt(U().Ziel("export.pdf")) != allein || Inhalt(U().Ziel("writer.pdf")) != allein) {
        std::fprintf(stderr, "the whole export and the writer alone wrote different files\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's windows as it shows them; one creation date for every
    // document.
    FensterRoutinen::InstalliereFensterZustand();
    fw::SetFixedNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    if (!GleicheDokumente())
        return 1;
    return verhaeltnis::Laufe(argc, argv, {{"Engine", "WriterAlone", 3.0}, {"WholeExport", "WriterAloneToFile", 0}});
}
