#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

class QDialog;

namespace fw {

// Thrown by a forced quit to unwind whatever operation is running; caught at
// the top (notify() or RunGuarded) and never reported as an error.
struct QuitUnwind {
};

// The program's application class. notify() catches every exception thrown
// out of an event, a signal or a timer and hands it to the unhandled-error
// handler; quitting is the program's own routine, not Qt's last-window rule.
class Application : public QApplication {
    Q_OBJECT
public:
    using ErrorHandler = std::function<void(const QString& message)>;
    using QuitHandler = std::function<void()>;

    Application(int& argc, char** argv);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;

    static Application* instance();

    // The application object installs these; the defaults log and quit.
    static void SetUnhandledErrorHandler(ErrorHandler handler);
    static void SetQuitHandler(QuitHandler handler);

    // Hands an error nobody caught to the handler; a second error while the
    // handler runs is only logged.
    static void HandleUnhandledError(const QString& message);
};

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
void RunEventLoopOnce();
// Tests reset the quit state between cases.
void ResetQuitState();

// Creates the application, calls start-up, runs the event loop; exceptions
// from start-up and the loop end in the unhandled-error handler.
int RunGuarded(int argc, char** argv, const std::function<void(Application&)>& startup);

} // namespace fw
