#pragma once

// The main function of a benchmark that opens the program's windows: an
// offscreen application around the run, the main window and the database
// let go after it.

#include "foundation/GlobaleDaten.h"
#include "main_list/Projekte.h"
#include "platform/Application.h"
#include "platform/Database.h"

#include <benchmark/benchmark.h>

inline int LaufeMitHauptfenster(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    fw::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (Projekte* fenster = Projekte::IfOpen())
        fenster->close();
    GlobaleDaten::VorEin = nullptr;
    GlobaleDaten::Datenbank.reset();
    return 0;
}
