/*
 * Drives fw::BevelButton with simulated clicks, menu-action triggers and rendered grabs to check
 * its behaviour. It covers whether a click latches the value, when the menu row value is set
 * relative to the Action signal, and when a menu exists. It also checks the caption colour and
 * icon getters and how the caption and icon are drawn.
 */
#include "platform/controls/BevelButton.h"

#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(BevelButton, PlainButtonDoesNotLatchToggleButtonDoes)
{
    fw::BevelButton plain, toggle;
    toggle.SetToggles(true);
    // Each button is sized and shown before clicking, since QTest::mouseClick presses at the
    // widget's centre by default.
    for (fw::BevelButton* b : {&plain, &toggle}) {
        b->resize(40, 20);
        b->show();
    }
    // Only the plain button is spied on, so the count of 1 is its single click.
    QSignalSpy actions(&plain, &fw::BevelButton::Action);
    QTest::mouseClick(&plain, Qt::LeftButton);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(actions.count(), 1);
    EXPECT_FALSE(plain.Value());
    EXPECT_TRUE(toggle.Value());
    plain.SetValue(true); // only the program presses a plain button
    EXPECT_TRUE(plain.Value());
}

TEST(BevelButton, MenuChoiceSetsMenuValueBeforeAction)
{
    fw::BevelButton b;
    b.SetHasMenu(fw::BevelButton::MenuStyle::Right);
    for (const char* row : {"Created", "Implemented", "Documented"})
        b.AddRow(row);
    b.SetMenuValue(-1);
    QList<int> seen;
    // The slot resets the value to -1 after reading it, so the later plain click must report -1
    // rather than the earlier row 2.
    QObject::connect(&b, &fw::BevelButton::Action, &b, [&] {
        seen << b.MenuValue();
        b.SetMenuValue(-1);
    });
    ASSERT_NE(b.Menu(), nullptr);
    ASSERT_EQ(b.Menu()->actions().size(), 3);
    // Triggering row index 2 must set MenuValue before Action fires, since the slot reads it
    // there.
    b.Menu()->actions().at(2)->trigger();
    b.click(); // the button itself, no row chosen
    EXPECT_EQ(seen, (QList<int>{2, -1}));
    EXPECT_EQ(b.MenuRow(1), QString("Implemented"));
}

TEST(BevelButton, WithoutMenuStyleNoMenuIsShown)
{
    fw::BevelButton b;
    b.AddRow("x");
    EXPECT_EQ(b.Menu(), nullptr);
    b.SetHasMenu(fw::BevelButton::MenuStyle::Normal);
    ASSERT_NE(b.Menu(), nullptr);
    EXPECT_EQ(b.Menu()->actions().size(), 1);
    b.DeleteAllRows();
    EXPECT_EQ(b.MenuCount(), 0);
    EXPECT_TRUE(b.Menu()->actions().isEmpty());
}

TEST(BevelButton, CaptionColourAndIcon)
{
    fw::BevelButton b;
    b.SetCaption("Set");
    b.SetCaptionColor(Qt::white);
    QPixmap picture(22, 22);
    picture.fill(Qt::red);
    b.SetIcon(picture);
    EXPECT_EQ(b.CaptionColor(), QColor(Qt::white));
    // Equal cache keys show the stored pixmap shares the picture's data.
    EXPECT_EQ(b.Icon().cacheKey(), picture.cacheKey());
    EXPECT_EQ(b.iconSize(), QSize(22, 22));
}

TEST(BevelButton, AnIconLiesUnderTheCaptionAndATrailingLineEndIsNotDrawn)
{
    // Each call builds a fresh 26 by 18 button, so the grabbed images always compare at one size.
    auto drawn = [](const QString& caption, const QPixmap& icon) {
        fw::BevelButton b;
        b.resize(26, 18);
        b.SetCaption(caption);
        b.SetIcon(icon);
        return b.grab().toImage();
    };
    EXPECT_EQ(drawn(QStringLiteral("Jan\r"), QPixmap()), drawn(QStringLiteral("Jan"), QPixmap()));
    EXPECT_NE(drawn(QStringLiteral("Jan"), QPixmap()), drawn(QString(), QPixmap()));

    // The picture covers the whole button, so red corners show the icon is drawn beneath the
    // centred caption.
    QPixmap background(26, 18);
    background.fill(Qt::red);
    const QImage both = drawn(QStringLiteral("Jan"), background);
    for (const QPoint corner : {QPoint(0, 0), QPoint(25, 0), QPoint(0, 17), QPoint(25, 17)})
        EXPECT_EQ(both.pixelColor(corner), QColor(Qt::red)) << corner.x() << "," << corner.y();
    EXPECT_NE(both, drawn(QString(), background)) << "the caption is drawn on the picture";
    EXPECT_EQ(drawn(QStringLiteral("Jan\r"), background), both);
}

} // namespace
