/*
 * Turns Qt key events into the text that key-down handlers compare, and tells whether Control, the
 * menu-shortcut modifier here, is held. The special keys are checked first and win whatever
 * modifiers are held.
 */
#include "platform/windows/Keys.h"

#include "platform/windows/Desktop.h"

#include <QKeyEvent>

namespace fw {

QString KeyString(const QKeyEvent& event)
{
    int code = -1;
    switch (event.key()) {
    case Qt::Key_Left:
        code = 28;
        break;
    case Qt::Key_Right:
        code = 29;
        break;
    case Qt::Key_Up:
        code = 30;
        break;
    case Qt::Key_Down:
        code = 31;
        break;
    case Qt::Key_Return:
        code = 13;
        break;
    case Qt::Key_Enter:
        code = 3;
        break;
    case Qt::Key_Tab:
        code = 9;
        break;
    case Qt::Key_Backspace:
        code = 8;
        break;
    case Qt::Key_Delete:
        code = 127;
        break;
    case Qt::Key_Escape:
        code = 27;
        break;
    case Qt::Key_Home:
        code = 1;
        break;
    case Qt::Key_End:
        code = 4;
        break;
    case Qt::Key_PageUp:
        code = 11;
        break;
    case Qt::Key_PageDown:
        code = 12;
        break;
    default:
        break;
    }
    if (code >= 0)
        return QString(QChar(code));
    // With Control held Qt reports control characters as text; the letter
    // itself is what the handlers compare.
    if ((event.modifiers() & Qt::ControlModifier) && event.key() >= Qt::Key_Space && event.key() <= Qt::Key_AsciiTilde)
        return QString(QChar(event.key())).toLower();
    // Without Control the typed text stands, so Shift+A gives "A", while Control+Shift+A gives "a"
    // above.
    return event.text();
}

bool MenuShortcutHeld(const QKeyEvent& event)
{
    // Goes by the modifiers the event carried, without the DesktopForTests value.
    return event.modifiers() & Qt::ControlModifier;
}

} // namespace fw

#include <QGuiApplication>

namespace fw {

bool MenuShortcutKeyDown()
{
    if (DesktopForTests::menuShortcutKey >= 0)
        return DesktopForTests::menuShortcutKey == 1;
    // keyboardModifiers is the state Qt last saw in its events, not a fresh query of the system.
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

} // namespace fw
