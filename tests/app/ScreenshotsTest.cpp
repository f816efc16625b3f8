// Every window of the screenshot run opens as its layout table says and can
// be drawn.

#include "app/Screenshots.h"
#include "platform/windows/Window.h"
#include "support/ProgramScope.h"
#include "support/WindowShots.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(Screenshots, EveryListedWindowOpensAsItsTableSays)
{
    // Closing a window may set program state (the choose-database window's
    // close is its Quit); the scope puts it back.
    testsupport::ProgramScope programm;
    ASSERT_FALSE(Screenshots::Windows().empty());
    for (const Screenshots::Entry& entry : Screenshots::Windows()) {
        SCOPED_TRACE(entry.name.toStdString());
        QWidget* window = entry.open();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(entry.name.startsWith(window->objectName())) << window->objectName().toStdString();
        if (const auto* meldung = qobject_cast<QMessageBox*>(window)) {
            // A message has no layout of its own to hold: its words are
            // what it shows.
            EXPECT_FALSE(meldung->text().isEmpty());
            EXPECT_FALSE(meldung->text().contains(QLatin1Char('^'))) << meldung->text().toStdString();
        } else {
            const fw::AnyWindow* onBase = fw::WindowOf(window);
            ASSERT_NE(onBase, nullptr) << "a window of the program stands on the window base";
            const QStringList differences =
                entry.designSize ? testsupport::LayoutDifferences(*onBase) : testsupport::ControlDifferences(*onBase);
            EXPECT_EQ(differences.join(QStringLiteral("; ")).toStdString(), "");
        }
        const QImage image = fw::RenderWindow(*window);
        EXPECT_EQ(image.size(), window->size());
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (entry.after)
            entry.after();
    }
}

TEST(Screenshots, AMissingFolderOrAnUnknownWindowFailsTheRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = QStringLiteral("zolvo");
    const QString option = QStringLiteral("--screenshots");
    EXPECT_FALSE(Screenshots::Take({program, option}));
    EXPECT_FALSE(Screenshots::Take({program, option, dir.path(), QStringLiteral("NoSuchWindow")}));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
