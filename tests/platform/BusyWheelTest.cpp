// The progress wheel is on the screen as soon as it is shown: the work it
// stands for runs without giving the event loop a turn.

#include "platform/controls/BusyWheel.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class GezaehltesRad : public fw::BusyWheel {
public:
    using BusyWheel::BusyWheel;
    int gemalt = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++gemalt;
        BusyWheel::paintEvent(event);
    }
};

TEST(BusyWheel, ShowingItPaintsItWithoutTheEventLoop)
{
    QWidget fenster;
    fenster.resize(100, 100);
    auto* rad = new GezaehltesRad(&fenster);
    rad->setGeometry(10, 10, 16, 16);
    rad->hide();
    fenster.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));
    QCoreApplication::processEvents();
    rad->gemalt = 0;

    rad->show();
    EXPECT_GE(rad->gemalt, 1);
    EXPECT_EQ(rad->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(rad->testAttribute(Qt::WA_TransparentForMouseEvents));
}

} // namespace
