// Cost of writing a list-like PDF by number of pages: should grow linearly.
#include "pdf/rada.h"
#include "pdf/zlib.h"

#include <benchmark/benchmark.h>

static void BM_ListDocument(benchmark::State& state)
{
    // Each page count runs once with state.range(1) as 0 and once as 1, so the setting is fixed
    // for the whole timed loop of a run.
    zlib::SetCompressionEnabled(state.range(1) != 0);
    for (auto _ : state) {
        rada pdf("p", "pt", "a4");
        pdf.SetEnconding("windows-1252");
        pdf.SetFont("Helvetica", "", 10);
        for (int64_t page = 0; page < state.range(0); ++page) {
            pdf.AddPage("");
            for (int line = 0; line < 50; ++line) {
                pdf.SetFont("Helvetica", line % 5 == 0 ? "B" : "", 10);
                pdf.Text(28, 40 + 15 * line, QStringLiteral("Eintrag %1, Seite %2 von {nb}").arg(line).arg(page));
            }
        }
        pdf.Close();
        // Reading the finished buffer's size keeps the document's work from being optimised away.
        benchmark::DoNotOptimize(pdf.buffer.size());
    }
    // The page count is N, so oN fits the time per pass against pages.
    state.SetComplexityN(state.range(0));
}
// Three page counts times two settings gives six runs.
BENCHMARK(BM_ListDocument)
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
