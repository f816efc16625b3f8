/*
 * Tests the shared progress window: one instance handed out by Instance and reported by IfOpen,
 * its fixed layout, closing and a fresh instance afterwards, and redraw throttling. A redraw comes
 * once the step count passes RefreshRate, counted in RefreshValue, and the event loop runs once
 * the interval has passed. Also tested: the window blocks input to other windows while shown.
 * SetUp opens the window, waits until it is exposed, and only then installs a paint counter, so
 * startup paints are not counted. TearDown closes it if it is still open. RedrawsOver calls Bewege
 * repeatedly and returns the numbers of the calls that painted.
 */
#include "ui_common/Fortschritt.h"

#include "foundation/StringUtils.h"
#include "platform/application/Application.h"
#include "platform/application/Progress.h"
#include "support/WindowShots.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "support/ProgramScope.h"

#include <gtest/gtest.h>

namespace {

// Counts the paint events the progress window gets.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returns false so the paint still reaches the window; the filter only counts.
        return false;
    }
};

class FortschrittTest : public ::testing::Test {
protected:
    testsupport::ProgramScope programm_;
    void SetUp() override
    {
        // A window left open by an earlier test would break the counts that follow.
        ASSERT_FALSE(Fortschritt::IfOpen());
        window_ = &Fortschritt::Instance();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
        // Handles pending events before the filter goes in, so the first show's paints are not
        // counted.
        QCoreApplication::processEvents();
        window_->installEventFilter(&counter_);
    }
    void TearDown() override
    {
        if (Fortschritt::IfOpen())
            Fortschritt::Instance().close();
        QCoreApplication::processEvents();
    }
    // Calls Bewege n times and returns the calls (1-based) that redrew.
    QList<int> RedrawsOver(int n)
    {
        QList<int> calls;
        for (int i = 1; i <= n; ++i) {
            const int before = counter_.paints;
            window_->Bewege();
            if (counter_.paints > before)
                calls << i;
        }
        return calls;
    }
    Fortschritt* window_ = nullptr;
    PaintCounter counter_;
};

TEST_F(FortschrittTest, OneSharedInstanceWithItsLayout)
{
    EXPECT_EQ(&Fortschritt::Instance(), window_);
    EXPECT_TRUE(window_->isVisible());
    // Fixed at 348 × 95, with equal minimum and maximum sizes and no close button.
    EXPECT_EQ(window_->size(), QSize(348, 95));
    EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
    EXPECT_EQ(window_->windowTitle(), StringUtils::GetProgName());
    EXPECT_FALSE(window_->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window_->Hinweis()->geometry(), QRect(20, 20, 308, 18));
    EXPECT_EQ(window_->FortschrittBalken()->geometry(), QRect(20, 51, 308, 24));
    EXPECT_EQ(window_->Hinweis()->objectName(), QString("Hinweis"));
    EXPECT_EQ(window_->FortschrittBalken()->objectName(), QString("FortschrittBalken"));

    // Changes text and rate before closing. The next instance must start with rate 0, count 0 and
    // no text, so nothing carries over from a closed window.
    window_->SetzeStart("Copying", 0);
    window_->SetzeRefreshRate(7);
    window_->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Fortschritt::IfOpen());
    Fortschritt& again = Fortschritt::Instance();
    EXPECT_EQ(again.RefreshRate, 0);
    EXPECT_EQ(again.RefreshValue, 0);
    EXPECT_TRUE(again.Hinweis()->text().isEmpty());
}

TEST_F(FortschrittTest, TheWindowIsAsItsLayoutTableSays)
{
    window_->SetzeStart("Reorganize", 0);
    // The joined list of layout differences must be empty; if it is not, the failure shows every
    // difference at once.
    EXPECT_EQ(testsupport::LayoutDifferences(*window_).join("; ").toStdString(), "");
    EXPECT_EQ(window_->objectName(), QString("Fortschritt"));
    EXPECT_EQ(window_->FrameType(), fw::Frame::Sheet);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath("Fortschritt.png");
    ASSERT_TRUE(testsupport::SaveWindowPng(*window_, png));
    const QImage image(png);
    EXPECT_EQ(image.size(), QSize(348, 95));
}

TEST_F(FortschrittTest, AfterACloseIfOpenIsEmptyAndARefreshDoesNotReopenIt)
{
    window_->close();
    EXPECT_EQ(Fortschritt::IfOpen(), nullptr);
    // A refresh broadcast reaches only an open window.
    if (Fortschritt* offen = Fortschritt::IfOpen())
        offen->SetzeStart("refreshed", 0);
    // Runs the deferred deletes. Afterwards nothing may still be open, and no progress window may
    // remain among the top-level widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Fortschritt::IfOpen(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<Fortschritt*>(w)) << "a progress window is left";
}

TEST_F(FortschrittTest, TheCoresProgressScopesShowAndCloseIt)
{
    window_->close();
    {
        // The core's scope opens the window with its text, modal, and closes it when the scope
        // ends.
        fw::ProgressScope scope("Copying the database");
        Fortschritt* offen = Fortschritt::IfOpen();
        ASSERT_NE(offen, nullptr);
        EXPECT_TRUE(offen->isVisible());
        EXPECT_EQ(offen->Hinweis()->text(), QString("Copying the database"));
        EXPECT_EQ(QApplication::activeModalWidget(), offen);
    }
    EXPECT_EQ(Fortschritt::IfOpen(), nullptr);
}

TEST_F(FortschrittTest, AForcedQuitWhileAScopeShowsTheWindowClosesIt)
{
    window_->close();
    try {
        // Puts the program into the forced-quit state; the unwind the call throws is caught here.
        fw::Quit(true);
    } catch (const fw::QuitUnwind&) {
    }
    // While quitting, the scope throws and must not leave a window open. ResetQuitState lets later
    // tests run normally.
    EXPECT_THROW(fw::ProgressScope("Copying the database"), fw::QuitUnwind);
    EXPECT_EQ(Fortschritt::IfOpen(), nullptr);
    fw::ResetQuitState();
}

TEST_F(FortschrittTest, AClosedWindowIsNeverHandedOutAgain)
{
    // Closing deletes the window later; a use before that must get a new one
    // (SetzeStart runs the event loop, which deletes the old window).
    window_->close();
    EXPECT_FALSE(Fortschritt::IfOpen());
    Fortschritt& again = Fortschritt::Instance();
    EXPECT_NE(&again, window_);
    again.SetzeStart("Copying", 0);
    EXPECT_EQ(again.Hinweis()->text(), QString("Copying"));
    // Hands the new window to the fixture, so TearDown closes this one.
    window_ = &again;
}

TEST_F(FortschrittTest, BewegeRedrawsWhenTheCountExceedsTheRate)
{
    struct Case {
        const char* name;
        std::optional<qint64> rate; // none: SetzeStart's 500
        int calls;
        QList<int> redraws;
    };
    // The counter resets on each redraw. At the start rate of 500, calls 501 and 1002 redraw, 501
    // apart. Rate 1 redraws every second call. A rate of 0 or below redraws on every call.
    const Case cases[] = {
        {"start rate", std::nullopt, 1100, {501, 1002}},
        {"rate 50", 50, 160, {51, 102, 153}},
        {"rate 1", 1, 6, {2, 4, 6}},
        {"rate 0", 0, 3, {1, 2, 3}},
        {"negative rate", -5, 2, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared by hand, because SetzeStart keeps an open window's count.
        window_->RefreshValue = 0;
        window_->SetzeStart("Export", 0);
        if (c.rate)
            window_->SetzeRefreshRate(*c.rate);
        EXPECT_EQ(RedrawsOver(c.calls), c.redraws);
        // Bewege only redraws; it does not move the bar.
        EXPECT_EQ(window_->FortschrittBalken()->Value(), 0.0);
    }
}

TEST_F(FortschrittTest, ARedrawDrawsTheBarAndTheTextOnlyWhenTheyChanged)
{
    // A long run redraws every few steps; drawing a bar and a text that
    // show what they showed before is the cost of a redraw, not its point.
    PaintCounter bar;
    PaintCounter text;
    window_->FortschrittBalken()->installEventFilter(&bar);
    window_->Hinweis()->installEventFilter(&text);
    window_->SetzeStart("Import", 10);
    window_->SetzeRefreshRate(0);
    QCoreApplication::processEvents();
    const int start = bar.paints;
    const int textStart = text.paints;
    // Three redraws of an unchanged window paint neither the bar nor the text.
    EXPECT_EQ(RedrawsOver(3), (QList<int>{1, 2, 3}));
    EXPECT_EQ(bar.paints, start);
    EXPECT_EQ(text.paints, textStart);

    window_->SetzeAktWert(5);
    // After the value changes to 5, the next redraw paints the bar once and leaves the text alone.
    EXPECT_EQ(RedrawsOver(1), QList<int>{1});
    EXPECT_EQ(bar.paints, start + 1);
    EXPECT_EQ(text.paints, textStart);

    // A new text is on screen at once, and a text changed behind the
    // window's back with the next redraw.
    window_->SetzeStart("Export", 10);
    EXPECT_GT(text.paints, textStart);
    window_->SetzeRefreshRate(0);
    window_->Hinweis()->setText("Changed");
    const int vorher = text.paints;
    RedrawsOver(1);
    EXPECT_GT(text.paints, vorher);
    // A redraw that painted the text reports it as drawn.
    EXPECT_TRUE(static_cast<Fortschritt::Hinweistext*>(window_->Hinweis())->Gezeichnet());
}

TEST_F(FortschrittTest, SetzeStartKeepsTheCountOfAnOpenWindow)
{
    window_->SetzeStart("first", 0);
    RedrawsOver(30);
    window_->SetzeRefreshRate(3);
    window_->SetzeStart("second", 0);
    // SetzeStart resets the rate to 500, even after a rate of 3 was set, but keeps the 30 steps.
    // The 471st further step makes 501, which is past 500, so only that step redraws.
    EXPECT_EQ(window_->RefreshRate, 500);
    EXPECT_EQ(window_->RefreshValue, 30);
    EXPECT_EQ(window_->Hinweis()->text(), QString("second"));
    EXPECT_EQ(RedrawsOver(471), QList<int>{471});
}

TEST_F(FortschrittTest, WeiterStopsAtTheMaximum)
{
    // With a maximum of 0, Weiter neither moves the bar nor paints.
    window_->SetzeStart("", 0);
    int before = counter_.paints;
    window_->Weiter();
    EXPECT_EQ(window_->FortschrittBalken()->Value(), 0.0);
    EXPECT_EQ(counter_.paints, before);

    window_->SetzeStart("", 3);
    QList<double> values;
    for (int i = 0; i < 4; ++i) {
        window_->Weiter();
        values << window_->FortschrittBalken()->Value();
    }
    // With a maximum of 3, the bar stops at 3 on the fourth call.
    EXPECT_EQ(values, (QList<double>{1, 2, 3, 3}));
}

TEST_F(FortschrittTest, SetzeAktWertNeitherRedrawsNorRunsTheEventLoop)
{
    window_->SetzeStart("", 10);
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    const int before = counter_.paints;
    window_->SetzeAktWert(4);
    EXPECT_EQ(window_->FortschrittBalken()->Value(), 4.0);
    EXPECT_EQ(counter_.paints, before);
    EXPECT_FALSE(ran);
    // An interval of 0 makes the next step run the event loop, which fires the timer queued above.
    window_->Intervall = 0;
    window_->Bewege(); // a step runs it once its interval has passed
    EXPECT_TRUE(ran);
}

TEST_F(FortschrittTest, BewegeRunsTheEventLoopOnlyAfterItsIntervalOrARedraw)
{
    window_->SetzeStart("", 0);
    // One hour, so the interval cannot pass during the test; only a redraw runs the loop.
    window_->Intervall = 60 * 60 * 1000;
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    for (int i = 0; i < 500; ++i)
        window_->Bewege();
    EXPECT_FALSE(ran); // 500 steps within the rate and the interval
    window_->Bewege(); // the 501st redraws, and then runs the loop as well
    EXPECT_TRUE(ran);

    ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    window_->Intervall = 0;
    window_->Bewege();
    EXPECT_TRUE(ran);
}

TEST_F(FortschrittTest, OnlyTheCallerClosesIt)
{
    // A close asked for by the window system (a key or the task bar) would
    // end the window, and with it the blocking of other windows, while the
    // caller's work still runs.
    window_->SetzeStart("Reorganize", 0);
    // A close event sent to the native window must be ignored: the window stays open, visible and
    // modal.
    QCloseEvent request; // as the window system delivers it to the window
    QCoreApplication::sendEvent(window_->windowHandle(), &request);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Fortschritt::IfOpen());
    EXPECT_EQ(&Fortschritt::Instance(), window_);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), window_);

    window_->close(); // the caller's close still ends it
    EXPECT_FALSE(Fortschritt::IfOpen());
}

TEST_F(FortschrittTest, OtherWindowsTakeNoInputWhileItIsShown)
{
    QWidget other;
    auto* button = new QPushButton("Delete", &other);
    button->resize(80, 30);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QSignalSpy clicks(button, &QPushButton::clicked);

    // A click as the window system delivers it, so that modality applies.
    const auto click = [&] {
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, Qt::NoModifier, button->geometry().center());
        QCoreApplication::processEvents();
    };

    // While the window is shown, the click on the other window's button must not count, even after
    // a step has run the event loop. After the window closes, the same click counts.
    window_->SetzeStart("Import", 0);
    EXPECT_EQ(QApplication::activeModalWidget(), window_);
    click();
    window_->Bewege();
    EXPECT_EQ(clicks.count(), 0);

    window_->close();
    QCoreApplication::processEvents();
    click();
    EXPECT_EQ(clicks.count(), 1);
}

} // namespace
