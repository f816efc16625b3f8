#pragma once

#include "platform/application/Quit.h"

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

namespace fw {

class DatabaseError;

// The program's application class. notify() catches every exception thrown
// out of an event, a signal or a timer and hands it to the unhandled-error
// handler; quitting is the program's own routine, not Qt's last-window rule.
class Application : public QApplication {
    Q_OBJECT
public:
    // The error object (none for an exception of no standard type) and its
    // message as ExceptionMessage gives it. The object lives for the call.
    using ErrorHandler = std::function<void(const std::exception* error, const QString& message)>;
    using QuitHandler = std::function<void()>;
    using DamageHandler = std::function<void(const DatabaseError& error)>;

    // Prepares the process (PrepareProcess) and makes the application.
    Application(int& argc, char** argv);
    ~Application() override;

    // What the process needs before it writes anything: a file that reaches
    // the size limit (RLIMIT_FSIZE) fails its write with EFBIG, which the
    // program tells with its cause as it tells a full disk, instead of the
    // signal SIGXFSZ ending the program in the middle of the write.
    static void PrepareProcess();

    bool notify(QObject* receiver, QEvent* event) override;

    static Application* instance();

    // The application object installs these; the defaults log and quit.
    static void SetUnhandledErrorHandler(ErrorHandler handler);
    static void SetQuitHandler(QuitHandler handler);
    // A database error that says the file is damaged or no database
    // (DatabaseError::IsDamage) goes here instead of the unhandled-error
    // handler: the user is told which file and what to do about it, and the
    // program goes on (the failed statement's transaction is rolled back
    // already). Without one it is an unhandled error like any other.
    static void SetDatabaseDamageHandler(DamageHandler handler);

    // Hands an error nobody caught to the handler; a second error while the
    // handler runs is only logged.
    static void HandleUnhandledError(const std::exception& error);
    static void HandleUnhandledError(const QString& message);
    // A database error nobody caught: the damage handler or the unhandled-error
    // handler.
    static void HandleDatabaseError(const DatabaseError& error);
};

// Creates the application, calls start-up, runs the event loop; exceptions
// from start-up and the loop end in the unhandled-error handler.
int RunGuarded(int argc, char** argv, const std::function<void(Application&)>& startup);
// The same on an application that exists already (tests): the program's exit
// code. A quit during start-up ends it before the event loop.
int RunApplication(Application& app, const std::function<void(Application&)>& startup);

} // namespace fw
