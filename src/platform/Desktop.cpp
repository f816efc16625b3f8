/*
 * Answers dark mode, screen geometry and the Shift key state from Qt. Each answer can be replaced
 * by a test override held in a file-level variable.
 */
#include "platform/Desktop.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

namespace fw {
namespace {
// A negative value defers to Qt; any value from 0 up forces the answer, true only for 1.
int g_darkOverride = -1;
int g_shiftOverride = -1;
std::optional<QList<QRect>> g_screensOverride;
} // namespace

bool IsDarkMode()
{
    if (g_darkOverride >= 0)
        return g_darkOverride == 1;
    const QPalette palette = QGuiApplication::palette();
    // Compares the window colour with the window text colour instead of using a fixed threshold,
    // so light text on a grey window reads as dark.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

void SetDarkModeOverride(int mode)
{
    g_darkOverride = mode;
}

QList<QRect> ScreenFrames()
{
    if (g_screensOverride)
        return *g_screensOverride;
    QList<QRect> frames;
    // The primary screen comes first, then the others in Qt's order; without a primary screen the
    // list holds only the others.
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        frames << primary->geometry();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            frames << screen->geometry();
    }
    return frames;
}

void SetScreenFramesOverride(std::optional<QList<QRect>> screens)
{
    g_screensOverride = std::move(screens);
}

bool ShiftKeyDown()
{
    if (g_shiftOverride >= 0)
        return g_shiftOverride == 1;
    // This asks the system for the modifier state at this moment, not the state recorded with the
    // last event.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void SetShiftKeyOverride(int mode)
{
    g_shiftOverride = mode;
}

} // namespace fw
