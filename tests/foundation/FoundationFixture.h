#pragma once

#include "foundation/GlobaleDaten.h"
#include "platform/application/Application.h"
#include "platform/application/Clock.h"
#include "platform/text/Texts.h"
#include "support/ProgramScope.h"

#include <gtest/gtest.h>

// Every foundation test runs in a program of its own: no database until a
// test opens one, the log on, the system clock, the scripted seam.
class FoundationTest : public ::testing::Test {
protected:
    testsupport::ProgramScope programm_;
};
