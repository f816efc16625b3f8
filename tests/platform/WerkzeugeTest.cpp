// The tests' kill helper says what became of the step it ran, and a step
// that hangs ends as a failure within its limit instead of holding up the
// whole run.
#include "support/Werkzeuge.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(GetoetetDurch, TellsAKillFromAnEndAndEndsAStepThatHangs)
{
    struct Fall {
        const char* name;
        std::function<void()> schritt;
        bool erfolg;
        const char* meldung;
    };
    const Fall faelle[] = {
        {"killed", [] { testsupport::Toete(); }, true, ""},
        {"returns", [] {}, false, "ended without the kill (exit code 0)"},
        {"throws", [] { throw std::runtime_error("x"); }, false, "an exception"},
        {"hangs",
         [] {
             for (;;)
                 ::pause();
         },
         false, "did not end within 1000 ms"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        QElapsedTimer uhr;
        uhr.start();
        const ::testing::AssertionResult ergebnis = testsupport::GetoetetDurch(f.schritt, std::chrono::seconds(1));
        EXPECT_EQ(bool(ergebnis), f.erfolg) << ergebnis.message();
        EXPECT_NE(std::string(ergebnis.message()).find(f.meldung), std::string::npos) << ergebnis.message();
        EXPECT_LT(uhr.elapsed(), 30000);
    }
}

} // namespace
