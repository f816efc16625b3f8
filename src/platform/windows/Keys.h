#pragma once

#include <QString>

class QKeyEvent;

namespace fw {

// The key of a key event as the framework's key-down handlers see it: the
// typed text, or a control character for the special keys (28 left, 29 right,
// 30 up, 31 down arrow, 13 return, 3 enter, 9 tab, 8 backspace, 127 delete,
// 27 escape, 1 home, 4 end, 11 page up, 12 page down). Empty for keys that
// type nothing (modifiers alone, function keys).
QString KeyString(const QKeyEvent& event);

// The menu-shortcut modifier (Command on macOS, Control here) is held.
bool MenuShortcutHeld(const QKeyEvent& event);

// Whether the menu-shortcut modifier is held at this moment, for handlers
// that get only the key's text (DesktopForTests::menuShortcutKey stands in
// for the keyboard).
bool MenuShortcutKeyDown();

} // namespace fw
