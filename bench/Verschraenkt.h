#pragma once

// The main of a benchmark program whose pairs are compared as ratios: the
// repetitions run in random order, so that a change of the machine's load
// meets both sides of a pair alike.

#include <benchmark/benchmark.h>

#include <vector>

#define ZOLVO_BENCHMARK_VERSCHRAENKT_MAIN()                                                                            \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        std::vector<char*> args(argv, argv + argc);                                                                    \
        char interleave[] = "--benchmark_enable_random_interleaving=true";                                             \
        args.insert(args.begin() + 1, interleave);                                                                     \
        int n = int(args.size());                                                                                      \
        benchmark::Initialize(&n, args.data());                                                                        \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
