#pragma once

#include "foundation/GlobaleDaten.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Texts.h"

#include <gtest/gtest.h>

// Puts back every global a foundation test may change, so tests do not leak
// into each other (download edition, log off, no folder, system clock).
class FoundationTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        GlobaleDaten::StoreVersion = false;
        GlobaleDaten::DebugAusgeben = false;
        GlobaleDaten::PrefOrdner.clear();
        GlobaleDaten::ForceQuit = false;
        GlobaleDaten::Datenbank.reset();
        GlobaleDaten::VorEin = nullptr;
        fw::SetFixedNow(QDateTime());
        fw::ClearTranslations();
        fw::ResetQuitState();
    }
};
