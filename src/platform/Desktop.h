#pragma once

namespace fw {

// Dark mode as the program sees it. Qt 6.4 cannot report the system's
// appearance, so it is read from the palette: a window colour darker than
// its text means dark mode. Tests set an override.
bool IsDarkMode();
// 1 forces dark mode, 0 forces light mode, -1 returns to the palette.
void SetDarkModeOverride(int mode);

// Whether the Shift key is held down at this moment (the page-setup reset).
bool ShiftKeyDown();
// Same convention as the dark-mode override.
void SetShiftKeyOverride(int mode);

} // namespace fw
