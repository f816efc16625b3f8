// The About box: version line, start and About mode, and the Linux
// distribution that keeps the box alive after start-up.

#include "app/About.h"
#include "app/App.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Application.h"
#include "platform/windows/Desktop.h"
#include "support/ProgramScope.h"
#include "support/WindowShots.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each case runs inside its own ProgramScope, and the About box is reached only through
// About::Instance and About::IfOpen.
class AboutTest : public ::testing::Test {
protected:
    // Closes any box a case left open and runs the pending deferred deletions, so the next case
    // starts without a box. Then it sets the three key overrides back to -1.
    void TearDown() override
    {
        if (About* box = About::IfOpen())
            box->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fw::DesktopForTests::altKey = -1;
        fw::DesktopForTests::metaKey = -1;
        fw::DesktopForTests::menuShortcutKey = -1;
    }

    // Runs the box in About mode and presses OK inside the modal run.
    void AboutBefehl()
    {
        About& box = About::Instance();
        // A zero-delay timer set before the modal run fires inside it, while the box is shown.
        // That is the only point at which the test can check the box and press OK.
        QTimer::singleShot(0, &box, [&box] {
            EXPECT_TRUE(box.isVisible());
            EXPECT_TRUE(box.OK()->isVisible());
            EXPECT_FALSE(box.StartText()->isVisible());
            box.OK()->click();
        });
        // Returns only once OK has ended the modal run.
        app::AboutZeigen();
    }

    testsupport::ProgramScope programm_;
};

TEST_F(AboutTest, VersionShowsTheBuildNumberWhileAModifierIsHeld)
{
    const QString version = QStringLiteral("Version ") + StringUtils::GetProgVersion();
    EXPECT_EQ(version, QStringLiteral("Version 6.9.1"));
    struct Case {
        const char* name;
        int alt, meta, control;
        bool build;
    };
    // Each modifier on its own adds the build suffix, and holding none shows the plain version
    // line.
    const Case cases[] = {
        {"none", 0, 0, 0, false},
        {"alt", 1, 0, 0, true},
        {"meta", 0, 1, 0, true},
        {"control", 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::DesktopForTests::altKey = c.alt;
        fw::DesktopForTests::metaKey = c.meta;
        fw::DesktopForTests::menuShortcutKey = c.control;
        About& box = About::Instance();
        EXPECT_EQ(box.Version()->text(), c.build ? version + QStringLiteral("-2854") : version);
        // Closing the box and flushing its deletion lets the next row build a new box with the new
        // keys.
        box.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AboutTest, StartModeShowsTheStartTextAndNoOKNorMenuBar)
{
    app::StartFenster.zeigen();
    ASSERT_NE(About::IfOpen(), nullptr);
    About& box = About::Instance();
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.StartText()->text(), QStringLiteral("Starting..."));
    EXPECT_TRUE(box.StartText()->isVisible());
    EXPECT_FALSE(box.OK()->isVisible());
    EXPECT_TRUE(box.SchriftMac()->isVisible());
    // Of the five font canvases, only the one checked as visible above is shown at start.
    for (fw::Canvas* hidden : {box.SchriftX(), box.SchriftWin(), box.SchriftLin(), box.SchriftStore()})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_EQ(box.findChild<QMenuBar*>(), nullptr);
    EXPECT_EQ(box.size(), QSize(272, 177));
    EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(testsupport::LayoutDifferences(box).isEmpty())
        << testsupport::LayoutDifferences(box).join("; ").toStdString();

    // Hiding keeps the instance, and only schliessen ends it.
    app::StartFenster.verbergen();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(About::IfOpen(), &box);
    app::StartFenster.schliessen();
    EXPECT_EQ(About::IfOpen(), nullptr);
}

TEST_F(AboutTest, EndOfStartUpAndOKCloseTheBoxUnlessTheDistributionKeepsIt)
{
    programm_.Oeffne(testsupport::Datenbank::Einstellungen);
    // The box stays alive after start-up and after OK only with code 5. Code 1 closes it both
    // times.
    for (const qint64 code : {1, 5}) {
        SCOPED_TRACE(code);
        programm_.VorEin().SetLinuxDistribution(code);
        About& start = About::Instance();
        start.show();
        start.SetzeStart();
        About::StartEnde();
        EXPECT_FALSE(start.isVisible());
        EXPECT_EQ(About::IfOpen() != nullptr, code == 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        AboutBefehl();
        About* danach = About::IfOpen();
        EXPECT_EQ(danach != nullptr, code == 5);
        if (danach) {
            // Here the About command shows the box left over from start-up instead of making a new
            // one, and OK hides it again.
            EXPECT_EQ(danach, &start) << "the box of the start-up serves the About command";
            EXPECT_FALSE(danach->isVisible());
            danach->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Without a settings database open, pressing OK ends the box.
TEST_F(AboutTest, WithoutSettingsOKClosesTheBox)
{
    AboutBefehl();
    EXPECT_EQ(About::IfOpen(), nullptr);
}

} // namespace
