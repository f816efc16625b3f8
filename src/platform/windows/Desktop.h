#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace fw {

// Dark mode as the program sees it. Qt 6.4 cannot report the system's
// appearance, so it is read from the palette: a window colour darker than
// its text means dark mode. Tests set an override.
bool IsDarkMode();
// 1 forces dark mode, 0 forces light mode, -1 returns to the palette.
void SetDarkModeOverride(int mode);

// The full frames of the attached screens (menu bar and dock included), the
// primary screen first. Tests give a list of their own; nothing returns to
// the real screens.
QList<QRect> ScreenFrames();
void SetScreenFramesOverride(std::optional<QList<QRect>> screens);

// Whether the Shift key is held down at this moment (the page-setup reset).
bool ShiftKeyDown();
// Same convention as the dark-mode override.
void SetShiftKeyOverride(int mode);

// The address other machines reach this one on: the first IPv4 address of a
// network interface that is up and is not the loopback; empty when there is
// none. Tests give the answer (an empty text for none); nothing returns to
// the machine's own.
QString LocalIPv4Address();
void SetLocalIPv4AddressOverride(std::optional<QString> address);
// Whether the Alt (Option) or the Meta key is held down at this moment (the
// About box shows the build number then). Same convention for the overrides.
bool AltKeyDown();
void SetAltKeyOverride(int mode);
bool MetaKeyDown();
void SetMetaKeyOverride(int mode);

} // namespace fw
