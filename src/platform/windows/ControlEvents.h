#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace fw {

// A control's key-down event as the desktop framework delivers it to a
// window's handler: the handler sees the key as fw::KeyString gives it, before
// the control does, and returning true swallows the key. Text fields and text
// areas use Page Up, Page Down and the arrows themselves, so a window can
// take those keys only here. Keys that type nothing (a modifier alone) are
// not reported.
//
//     fw::OnKeyDown(ui_.Titel, [this](const QString& taste) { return Titel_KeyDown(taste); });
void OnKeyDown(QWidget* control, std::function<bool(const QString& key)> handler);

// A control's lost-focus event: the keyboard focus went to another control
// of the window (a click, Tab, the program). A context menu or another window
// coming to the front leaves the control its focus and is not reported.
void OnLostFocus(QWidget* control, std::function<void()> handler);

} // namespace fw
