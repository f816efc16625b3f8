// A watch's verdict is never lost: a watch that stepped in, or another
// installation's step that went wrong, fails the test on its own when the
// test never asked, in words that name it, at the line that made it; one
// asked, or one with nothing to tell, says nothing of itself.
#include "support/Aufpasser.h"
#include "platform/database/Database.h"
#include "support/Databases.h"
#include "support/Installationen.h"
#include "support/PgServer.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

using namespace std::chrono_literals;

namespace {

// Runs the step, catching the failures it reports instead of failing this
// test: one in these words, at that line of this file (which the step sets),
// or none.
void PruefeGemeldet(const std::function<void()>& schritt, const char* worte, const int& zeile)
{
    ::testing::TestPartResultArray gemeldet;
    {
        ::testing::ScopedFakeTestPartResultReporter fang(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &gemeldet);
        schritt();
    }
    if (!worte) {
        for (int i = 0; i < gemeldet.size(); ++i)
            ADD_FAILURE() << "reported: " << gemeldet.GetTestPartResult(i).message();
        return;
    }
    ASSERT_EQ(gemeldet.size(), 1);
    const ::testing::TestPartResult& r = gemeldet.GetTestPartResult(0);
    EXPECT_TRUE(r.nonfatally_failed());
    EXPECT_NE(std::string(r.message()).find(worte), std::string::npos) << r.message();
    EXPECT_NE(std::string(r.file_name() ? r.file_name() : "").find("AufpasserTest.cpp"), std::string::npos)
        << r.file_name();
    EXPECT_EQ(r.line_number(), zeile);
}

TEST(Aufpasser, AWatchThatSteppedInAndWasNeverAskedFailsTheTestAtTheLineThatMadeIt)
{
    struct Fall {
        const char* name;
        std::chrono::milliseconds frist;
        bool anzeichen; // the sign of the fault shows at once
        bool fragen;    // the test asks the watch
        const char* worte;
    };
    const Fall faelle[] = {
        {"stepped in after its time, never asked", 20ms, false, false,
         "the watch made here stepped in after its 20 ms, and the test never asked it"},
        {"stepped in on the sign of the fault, never asked", 10min, true, false,
         "the watch made here stepped in on the sign of the fault, and the test never asked it"},
        {"stepped in, asked", 20ms, false, true, nullptr},
        {"never stepped in, never asked", 10min, false, false, nullptr},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const bool greiftEin = f.anzeichen || f.frist < 10min;
        std::atomic<bool> eingegriffen{false};
        bool gekommen = false, gefragt = false;
        int zeile = 0;
        PruefeGemeldet(
            [&] {
                const auto eingreifen = [&] { eingegriffen = true; };
                const auto anzeichen = [&f] { return f.anzeichen; };
                zeile = __LINE__ + 1;
                testsupport::Aufpasser aufpasser(f.frist, eingreifen, anzeichen);
                if (greiftEin)
                    gekommen = testsupport::WarteBis([&] { return eingegriffen.load(); });
                if (f.fragen)
                    gefragt = aufpasser.Ende();
            },
            f.worte, zeile);
        EXPECT_EQ(gekommen, greiftEin) << "the watch did not step in within a minute";
        EXPECT_EQ(gefragt, f.fragen);
        EXPECT_EQ(eingegriffen.load(), greiftEin);
    }
}

// The watch over a server session, and another installation's transaction,
// name themselves alike at the test's own line.
TEST(Aufpasser, TheSessionBrakeAndAnotherInstallationsStepNameTheTestsLine)
{
    if (!testsupport::PgAvailable())
        GTEST_SKIP() << "no test server";
    testsupport::PgTestDatabase datenbank;
    int zeile = 0;
    {
        SCOPED_TRACE("a session brake that cancelled a statement, never asked");
        auto conn = datenbank.Connect();
        bool abgebrochen = false;
        PruefeGemeldet(
            [&] {
                zeile = __LINE__ + 1;
                testsupport::Sitzungsbremse bremse(*conn, 1s);
                try {
                    conn->SQLSelect(QStringLiteral("select pg_sleep(600)"));
                } catch (const fw::DatabaseError&) {
                    abgebrochen = true;
                }
            },
            "the session brake that cancels the statement made here stepped in after its 1 s", zeile);
        EXPECT_TRUE(abgebrochen);
    }
    {
        SCOPED_TRACE("another installation's statement that failed, never asked");
        PruefeGemeldet(
            [&] {
                zeile = __LINE__ + 1;
                testsupport::SpaeterCommit andere(datenbank.Connect(), {QStringLiteral("select 1 / 0")});
            },
            "the other installation's transaction made here, never asked: ERROR:  division by zero", zeile);
    }
    {
        SCOPED_TRACE("another installation's statement that failed, asked");
        QString fehler;
        PruefeGemeldet(
            [&] {
                testsupport::SpaeterCommit andere(datenbank.Connect(), {QStringLiteral("select 1 / 0")});
                fehler = andere.Warte();
            },
            nullptr, zeile);
        EXPECT_TRUE(fehler.contains(QStringLiteral("division by zero"))) << fehler.toStdString();
    }
}

} // namespace
