#pragma once

// Both sides of a comparison and their ratio. The benchmarks run in rounds
// (--benchmark_repetitions=N gives N rounds): every round runs each benchmark
// once, in random order, so that a change of the machine's load meets both
// sides of a pair alike. After the last round each pair is printed with the
// median wall time of each side and the median of the per-round ratios, and
// the load average before and after: the machine is shared.

#include "Verschraenkt.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace verhaeltnis {

struct Paar {
    std::string programm; // the program's side
    std::string basis;    // the plain baseline doing the same work
    double grenze = 0;    // the most the ratio may be; 0: for information
};

inline double Median(std::vector<double> werte)
{
    if (werte.empty())
        return 0;
    std::sort(werte.begin(), werte.end());
    const size_t mitte = werte.size() / 2;
    return werte.size() % 2 ? werte[mitte] : (werte[mitte - 1] + werte[mitte]) / 2;
}

inline std::string Last()
{
    double last[3] = {0, 0, 0};
    if (getloadavg(last, 3) != 3)
        return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", last[0], last[1], last[2]);
    return text;
}

// The console's report, its machine description once, and every run's wall
// time in milliseconds by benchmark and round.
class Reporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, as the library's own console report.
    Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    int runde = 0;
    std::map<std::string, std::map<int, double>> zeiten;

    bool ReportContext(const Context& context) override
    {
        return kontextGezeigt_ ? true : (kontextGezeigt_ = true, ConsoleReporter::ReportContext(context));
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                zeiten[r.run_name.function_name][runde] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    bool kontextGezeigt_ = false;
};

inline void Zeige(const Reporter& reporter, const std::vector<Paar>& paare)
{
    reporter.GetOutputStream().flush();
    static const std::map<int, double> keine;
    const auto seite = [&](const std::string& name) -> const std::map<int, double>& {
        const auto it = reporter.zeiten.find(name);
        return it == reporter.zeiten.end() ? keine : it->second;
    };
    std::printf("\nwall time: median of the rounds; ratio: median of the per-round ratios\n");
    for (const Paar& p : paare) {
        const auto& a = seite(p.programm);
        const auto& b = seite(p.basis);
        std::vector<double> zeitenA, zeitenB, quotienten;
        for (const auto& [runde, ms] : a) {
            const auto gegenueber = b.find(runde);
            if (gegenueber == b.end() || gegenueber->second <= 0)
                continue;
            zeitenA.push_back(ms);
            zeitenB.push_back(gegenueber->second);
            quotienten.push_back(ms / gegenueber->second);
        }
        if (quotienten.empty()) {
            std::printf("%s / %s: not both run\n", p.programm.c_str(), p.basis.c_str());
            continue;
        }
        const double quotient = Median(quotienten);
        std::printf("%-22s %9.1f ms   %-22s %9.1f ms   ratio %5.2f", p.programm.c_str(), Median(zeitenA),
                    p.basis.c_str(), Median(zeitenB), quotient);
        if (p.grenze > 0)
            std::printf("  (cap %.1f%s)", p.grenze, quotient > p.grenze ? ", OVER THE CAP" : "");
        std::printf("\n");
    }
}

// Runs the benchmarks in rounds and prints the pairs' ratios. The number of
// rounds is taken from --benchmark_repetitions=N; each round runs every
// benchmark once.
inline int Laufe(int argc, char** argv, const std::vector<Paar>& paare)
{
    static const char Wiederholungen[] = "--benchmark_repetitions=";
    int runden = 1;
    std::vector<char*> args;
    for (char* arg : VerschraenkteArgumente(argc, argv)) {
        if (std::strncmp(arg, Wiederholungen, sizeof Wiederholungen - 1) == 0)
            runden = std::max(1, std::atoi(arg + sizeof Wiederholungen - 1));
        else
            args.push_back(arg);
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    const std::string lastVorher = Last();
    Reporter reporter;
    for (reporter.runde = 0; reporter.runde < runden; ++reporter.runde)
        benchmark::RunSpecifiedBenchmarks(&reporter);
    Zeige(reporter, paare);
    std::printf("load average before: %s, after: %s\n", lastVorher.c_str(), Last().c_str());
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}

} // namespace verhaeltnis
