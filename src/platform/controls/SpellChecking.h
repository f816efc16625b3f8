#pragma once

class QWidget;

namespace fw {

// Automatic spell checking of a text field or text area. Linux has no checker
// for it, so the flag is kept on the control for the program's own rules
// (window preparation, the preference) and changes nothing else.
// A control that was never given the flag has it off.
bool AutomaticSpellChecking(const QWidget* control);
void SetAutomaticSpellChecking(QWidget* control, bool on);

} // namespace fw
