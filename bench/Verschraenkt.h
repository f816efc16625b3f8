#pragma once

// The main of a benchmark program whose pairs are compared as ratios: the
// repetitions run in random order, so that a change of the machine's load
// meets both sides of a pair alike.

#include <benchmark/benchmark.h>

#include <vector>

// The program's arguments with random interleaving switched on first, so
// that an argument of the caller's may still switch it off.
inline std::vector<char*> VerschraenkteArgumente(int argc, char** argv)
{
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, interleave);
    return args;
}

// Runs the benchmarks, repetitions in random order.
inline int LaufeVerschraenkt(int argc, char** argv)
{
    std::vector<char*> args = VerschraenkteArgumente(argc, argv);
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#define ZOLVO_BENCHMARK_VERSCHRAENKT_MAIN()                                                                            \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        return LaufeVerschraenkt(argc, argv);                                                                          \
    }
