/*
 * Checks that a palette counts as dark by its window colour, and that the app-wide answer follows
 * QApplication's palette unless a DarkModeScope overrides it while it lives.
 */
#include "platform/DarkMode.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

TEST(DarkMode, ReadFromTheWindowColourLightness)
{
    QPalette light, dark;
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    EXPECT_FALSE(fw::IsDarkPalette(light));
    EXPECT_TRUE(fw::IsDarkPalette(dark));

    // Saved and set back at the end so that tests run after this one see the palette they started
    // with.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark);
    EXPECT_TRUE(fw::IsDarkMode());
    {
        fw::DarkModeScope forced(false);
        EXPECT_FALSE(fw::IsDarkMode());
    }
    EXPECT_TRUE(fw::IsDarkMode());
    QApplication::setPalette(before);
}

} // namespace
