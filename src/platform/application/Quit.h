#pragma once

#include <QEventLoop>
#include <QString>

#include <exception>

class QDialog;

// The program's quit routine and the unwinding after a forced quit, apart from
// the application class: the core quits without including a widget header.
namespace fw {

// Thrown by a forced quit to unwind whatever operation is running; caught at
// the top (notify() or RunGuarded) and never reported as an error.
struct QuitUnwind {};

// Message of an exception as the unhandled-error handler shows it.
QString ExceptionMessage(const std::exception& e);

// Runs the quit handler once and ends every running event loop (modal ones
// too). Works before the main loop runs: RunGuarded then does not enter it.
// A forced quit additionally throws QuitUnwind so that nothing after the call
// touches the database; the caller sets its own force-quit flag first.
void Quit(bool forced = false);
bool QuitRequested();

// A forced quit raised inside a nested event loop (a modal dialog, one run
// of the loop) is caught by notify() there, and the loop returns. Code that
// runs such a loop continues through these, which unwind it in turn, so that
// nothing after a forced quit touches the database.
void UnwindIfForcedQuit();
int ExecModal(QDialog& dialog);
// One pass of the event loop; the flags narrow what it delivers (the
// printing's pass between pages leaves the sockets alone).
void RunEventLoopOnce(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
// Tests reset the quit state between cases.
void ResetQuitState();

} // namespace fw
