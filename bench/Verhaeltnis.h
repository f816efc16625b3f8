#pragma once

// Both sides of a comparison and their ratio. The benchmarks run in rounds
// (--benchmark_repetitions=N gives N rounds): every round runs each benchmark
// once, in random order, so that a change of the machine's load meets both
// sides of a pair alike. After the last round each pair is printed with the
// median wall time of each side and the median of the per-round ratios, and
// the load average before and after: the machine is shared. Where both sides
// run in this process the same is printed of their CPU time, which a busy
// machine disturbs less than the wall time of a short run.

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

// A side is named as it was registered, with its arguments where it has
// any ("ListBuild/1").
struct Paar {
    std::string programm;  // the program's side
    std::string basis;     // the plain baseline doing the same work
    double grenze = 0;     // the most the ratio may be; 0: for information
    bool beideHier = true; // false: the baseline runs in a process of its own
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
// and CPU time in milliseconds by benchmark and round.
class Reporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, as the library's own console report.
    Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    int runde = 0;
    std::map<std::string, std::map<int, double>> zeiten;
    std::map<std::string, std::map<int, double>> cpu;

    bool ReportContext(const Context& context) override
    {
        return kontextGezeigt_ ? true : (kontextGezeigt_ = true, ConsoleReporter::ReportContext(context));
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            const double ms = 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            zeiten[name][runde] = r.GetAdjustedRealTime() * ms;
            cpu[name][runde] = r.GetAdjustedCPUTime() * ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    bool kontextGezeigt_ = false;
};

// Both sides' medians and the median of the per-round ratios of one kind of
// time; false when the two did not run in a common round.
inline bool ZeigePaar(const std::map<int, double>& a, const std::map<int, double>& b, const Paar& p, const char* art)
{
    std::vector<double> zeitenA, zeitenB, quotienten;
    for (const auto& [runde, ms] : a) {
        const auto gegenueber = b.find(runde);
        if (gegenueber == b.end() || gegenueber->second <= 0)
            continue;
        zeitenA.push_back(ms);
        zeitenB.push_back(gegenueber->second);
        quotienten.push_back(ms / gegenueber->second);
    }
    if (quotienten.empty())
        return false;
    const double quotient = Median(quotienten);
    std::printf("%-4s %-22s %9.4g ms   %-22s %9.4g ms   ratio %5.2f", art, p.programm.c_str(), Median(zeitenA),
                p.basis.c_str(), Median(zeitenB), quotient);
    if (p.grenze > 0)
        std::printf("  (cap %.2f%s)", p.grenze, quotient > p.grenze ? ", OVER THE CAP" : "");
    std::printf("\n");
    return true;
}

inline void Zeige(const Reporter& reporter, const std::vector<Paar>& paare)
{
    reporter.GetOutputStream().flush();
    static const std::map<int, double> keine;
    const auto seite = [](const std::map<std::string, std::map<int, double>>& zeiten,
                          const std::string& name) -> const std::map<int, double>& {
        const auto it = zeiten.find(name);
        return it == zeiten.end() ? keine : it->second;
    };
    std::printf("\nmedians of the rounds; ratio: median of the per-round ratios\n");
    for (const Paar& p : paare) {
        if (!ZeigePaar(seite(reporter.zeiten, p.programm), seite(reporter.zeiten, p.basis), p, "wall")) {
            std::printf("%s / %s: not both run\n", p.programm.c_str(), p.basis.c_str());
            continue;
        }
        if (p.beideHier)
            ZeigePaar(seite(reporter.cpu, p.programm), seite(reporter.cpu, p.basis), p, "cpu");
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
