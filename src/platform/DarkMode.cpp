/*
 * Decides dark appearance from the lightness of the application palette's active window colour,
 * unless a process-wide override is set.
 */
#include "platform/DarkMode.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace fw {
namespace {
std::optional<bool> g_override;
}

bool IsDarkPalette(const QPalette& palette)
{
    // A window ground darker than mid grey means dark appearance.
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

bool IsDarkMode()
{
    if (g_override)
        return *g_override;
    return IsDarkPalette(QGuiApplication::palette());
}

void SetDarkModeOverride(std::optional<bool> dark)
{
    g_override = dark;
}

// Scopes nest: each one restores the override it found, so inner scopes must end before outer
// ones.
DarkModeScope::DarkModeScope(bool dark)
    : previous_(g_override)
{
    g_override = dark;
}

DarkModeScope::~DarkModeScope()
{
    g_override = previous_;
}

} // namespace fw
