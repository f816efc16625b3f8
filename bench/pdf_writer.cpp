// A list-like document, 50 text lines per page in two alternating fonts,
// compressed: written by our PDF writer and by libharu in the same run.
// 2,000 pages for the comparison; 500, 5,000 and 10,000 show that the cost
// per page stays the same.
// The counters give the file size and the time per page.
#include "pdf/rada.h"
#include "pdf/zlib.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

#ifdef ZOLVO_HAVE_HPDF
#include <hpdf.h>
#endif

namespace {

constexpr int LinesPerPage = 50;

// The lines of a document, made before the clock runs so that only the
// writing is measured.
struct Lines {
    std::vector<QString> text;
    std::vector<QByteArray> latin1;
    explicit Lines(int pages)
    {
        for (int p = 0; p < pages; ++p) {
            for (int l = 0; l < LinesPerPage; ++l) {
                text.push_back(
                    QStringLiteral("%1  Error  Miller  %2.%3 Printing the list stops after the category filter "
                                   "changed  2026-05-17")
                        .arg(3800000000LL + p * LinesPerPage + l)
                        .arg(p + 1)
                        .arg(l + 1));
                latin1.push_back(text.back().toLatin1());
            }
        }
    }
};

void Report(benchmark::State& state, const QString& path, int pages)
{
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(path).size());
    state.counters["per_page"] =
        benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Zolvo(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    const Lines lines(pages);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zolvo.pdf"));
    zlib::SetCompressionEnabled(true);
    const QString fonts[] = {QStringLiteral("Helvetica"), QStringLiteral("Times")};
    for (auto _ : state) {
        rada pdf("p", "pt", "a4");
        pdf.SetEnconding(QStringLiteral("windows-1252"));
        pdf.SetFont(fonts[0], QString(), 10);
        for (int p = 0; p < pages; ++p) {
            pdf.AddPage();
            for (int l = 0; l < LinesPerPage; ++l) {
                pdf.SetFont(fonts[l % 2], QString(), 10);
                pdf.Text(40, 42 + 15 * l, lines.text[p * LinesPerPage + l]);
            }
        }
        // "S" finishes the document in memory; the file is written here as
        // Output "F" would, without opening it in a viewer afterwards.
        pdf.Output(path, QStringLiteral("S"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf.buffer) != pdf.buffer.size())
            qFatal("cannot write %s", qPrintable(path));
    }
    Report(state, path, pages);
}
BENCHMARK(BM_Zolvo)->Arg(500)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

#ifdef ZOLVO_HAVE_HPDF
void HaruError(HPDF_STATUS error, HPDF_STATUS detail, void*)
{
    qFatal("libharu error %04X (%u)", static_cast<unsigned>(error), static_cast<unsigned>(detail));
}

void BM_Libharu(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    const Lines lines(pages);
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("haru.pdf")).toLocal8Bit();
    for (auto _ : state) {
        HPDF_Doc pdf = HPDF_New(HaruError, nullptr);
        HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
        HPDF_Font fonts[] = {HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding"),
                             HPDF_GetFont(pdf, "Times-Roman", "WinAnsiEncoding")};
        for (int p = 0; p < pages; ++p) {
            HPDF_Page page = HPDF_AddPage(pdf);
            HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
            for (int l = 0; l < LinesPerPage; ++l) {
                HPDF_Page_BeginText(page);
                HPDF_Page_SetFontAndSize(page, fonts[l % 2], 10);
                HPDF_Page_TextOut(page, 40, 800 - 15 * l, lines.latin1[p * LinesPerPage + l].constData());
                HPDF_Page_EndText(page);
            }
        }
        HPDF_SaveToFile(pdf, path.constData());
        HPDF_Free(pdf);
    }
    Report(state, QString::fromLocal8Bit(path), pages);
}
BENCHMARK(BM_Libharu)->Arg(500)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
