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
    // A step that ends is given the helper's own minute, so that a busy
    // machine's slow fork does not pass for a hang; the one that hangs a
    // second, after which only the helper ends it.
    struct Fall {
        const char* name;
        std::function<void()> schritt;
        std::chrono::milliseconds grenze;
        bool erfolg;
        const char* meldung;
    };
    const Fall faelle[] = {
        {"killed", [] { testsupport::Toete(); }, std::chrono::seconds(60), true, ""},
        {"returns", [] {}, std::chrono::seconds(60), false, "ended without the kill (exit code 0)"},
        {"throws", [] { throw std::runtime_error("x"); }, std::chrono::seconds(60), false, "an exception"},
        {"hangs",
         [] {
             for (;;)
                 ::pause();
         },
         std::chrono::seconds(1), false, "did not end within 1000 ms"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        QElapsedTimer uhr;
        uhr.start();
        const ::testing::AssertionResult ergebnis = testsupport::GetoetetDurch(f.schritt, f.grenze);
        EXPECT_EQ(bool(ergebnis), f.erfolg) << ergebnis.message();
        EXPECT_NE(std::string(ergebnis.message()).find(f.meldung), std::string::npos) << ergebnis.message();
        // An idle machine takes a few milliseconds for a step that ends, and
        // the second of its limit for the one that hangs. Thirty seconds is
        // far beyond both and below the helper's own minute, which a helper
        // that let the hanging step run past the limit it was given would
        // wait, if it ended it at all.
        EXPECT_LT(uhr.elapsed(), 30000);
    }
}

} // namespace
