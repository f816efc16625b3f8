#pragma once

// The main function of a benchmark that opens the program's windows: an
// offscreen application around the run, the main window and the database
// let go after it. Given pairs, the benchmarks run in rounds and each pair's
// ratio is printed (Verhaeltnis.h); vorher runs first, once the application
// stands (the check that both sides of a pair give the same result).

#include "Verhaeltnis.h"

#include "foundation/GlobaleDaten.h"
#include "main_list/Projekte.h"
#include "platform/application/Application.h"
#include "platform/database/Database.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

inline int LaufeMitHauptfenster(int argc, char** argv, const std::vector<verhaeltnis::Paar>& paare = {},
                                const std::function<void()>& vorher = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    fw::Application app(argc, argv);
    if (vorher)
        vorher();
    if (paare.empty()) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } else {
        verhaeltnis::Laufe(argc, argv, paare);
    }
    if (Projekte* fenster = Projekte::IfOpen())
        fenster->close();
    GlobaleDaten::VorEin = nullptr;
    GlobaleDaten::Datenbank.reset();
    return 0;
}
