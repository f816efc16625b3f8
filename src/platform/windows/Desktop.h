#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace fw {

// What the tests, and the screenshot mode, set in place of the machine's
// desktop, keyboard and network, all in one place; an ordinary run leaves
// them alone. A key or mode of 1 is held or on, 0 is not, -1 reads the
// machine; an empty optional reads the machine.
struct DesktopForTests {
    // Dark mode in place of the palette's.
    static int darkMode;
    // The screens' frames, the primary screen first.
    static std::optional<QList<QRect>> screenFrames;
    // The address other machines reach this one on; an empty text for none.
    static std::optional<QString> localIPv4Address;
    static int shiftKey;
    static int altKey;
    static int metaKey;
    // The menu-shortcut modifier (Keys.h).
    static int menuShortcutKey;
};

// Dark mode as the program sees it. Qt 6.4 cannot report the system's
// appearance, so it is read from the palette: a window colour darker than
// its text means dark mode.
bool IsDarkMode();

// The full frames of the attached screens (menu bar and dock included), the
// primary screen first.
QList<QRect> ScreenFrames();

// Whether the Shift key is held down at this moment (the page-setup reset).
bool ShiftKeyDown();

// The address other machines reach this one on: the first IPv4 address of a
// network interface that is up and is not the loopback; empty when there is
// none.
QString LocalIPv4Address();
// Whether the Alt (Option) or the Meta key is held down at this moment (the
// About box shows the build number then).
bool AltKeyDown();
bool MetaKeyDown();

} // namespace fw
