#pragma once

#include <optional>

class QPalette;

namespace fw {

// True while the desktop shows its dark appearance. Qt 6.4 cannot report the
// system's appearance, so it is read from the lightness of the application
// palette's window colour; a test override wins over the palette.
bool IsDarkMode();

// Lightness rule on its own, for a given palette.
bool IsDarkPalette(const QPalette& palette);

// Tests force light (false) or dark (true); std::nullopt returns to the palette.
void SetDarkModeOverride(std::optional<bool> dark);

// Sets the override for its lifetime and restores the previous one.
class DarkModeScope {
public:
    explicit DarkModeScope(bool dark);
    ~DarkModeScope();
    DarkModeScope(const DarkModeScope&) = delete;
    DarkModeScope& operator=(const DarkModeScope&) = delete;

private:
    std::optional<bool> previous_;
};

} // namespace fw
