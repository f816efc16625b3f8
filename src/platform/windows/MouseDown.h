#pragma once

#include <functional>

class QWidget;

namespace fw {

// A control's mouse-down event, as the desktop framework delivers it to a
// window's handler: the handler runs when a mouse button goes down on the
// control, before the control takes the press, with the point in the
// control's coordinates; returning true swallows the press. The control's
// own context menu is off, so that a contextual click is the handler's
// (the windows show their menus through CMRoutinen).
//
//     fw::OnMouseDown(ui_.Name, [this](int x, int y) { return Name_MouseDown(x, y); });
void OnMouseDown(QWidget* control, std::function<bool(int x, int y)> handler);

} // namespace fw
