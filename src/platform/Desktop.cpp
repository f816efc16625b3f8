#include "platform/Desktop.h"

#include <QGuiApplication>
#include <QPalette>

namespace fw {
namespace {
int g_darkOverride = -1;
int g_shiftOverride = -1;
} // namespace

bool IsDarkMode()
{
    if (g_darkOverride >= 0)
        return g_darkOverride == 1;
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

void SetDarkModeOverride(int mode)
{
    g_darkOverride = mode;
}

bool ShiftKeyDown()
{
    if (g_shiftOverride >= 0)
        return g_shiftOverride == 1;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void SetShiftKeyOverride(int mode)
{
    g_shiftOverride = mode;
}

} // namespace fw
