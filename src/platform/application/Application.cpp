/*
 * Sends every exception thrown out of event handling, start-up or the event loop to installed
 * handlers, and drives quitting through shared global flags. notify and Guarded catch alike:
 * QuitUnwind counts as a finished quit; a DatabaseError reporting damage goes to the damage
 * handler; anything else goes to the error handler, whose default logs and quits. Quit runs the
 * quit handler once and ends every event loop. A forced quit then throws QuitUnwind, which
 * ExecModal and RunEventLoopOnce throw again after their loops return. ResetQuitState clears the
 * flags between tests.
 */
#include "platform/application/Application.h"

#include "platform/application/UserSeam.h"
#include "platform/database/DatabaseError.h"
#include "platform/windows/MenuModel.h"
#include "platform/windows/Window.h"

#include <QDebug>
#include <QDialog>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <optional>

namespace fw {
namespace {

Application::ErrorHandler g_errorHandler;
Application::QuitHandler g_quitHandler;
Application::DamageHandler g_damageHandler;
bool g_inErrorHandler = false;
bool g_quitRequested = false;
bool g_quitHandlerRan = false;
bool g_forcedQuit = false;

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    PrepareProcess();
    setQuitOnLastWindowClosed(false);
    // The quit item quits without forcing, so no QuitUnwind is thrown out of the menu action.
    SetQuitItemAction([] { Quit(false); });
}

void Application::PrepareProcess()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

Application::~Application() = default;

Application* Application::instance()
{
    return qobject_cast<Application*>(QCoreApplication::instance());
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const QuitUnwind&) {
        // A forced quit unwinding out of an event counts as handled, since the quit is already
        // under way.
        return true;
    } catch (const DatabaseError& e) {
        HandleDatabaseError(e);
    } catch (const std::exception& e) {
        HandleUnhandledError(e);
    } catch (...) {
        HandleUnhandledError(QString());
    }
    return true;
}

void Application::SetUnhandledErrorHandler(ErrorHandler handler)
{
    g_errorHandler = std::move(handler);
}

void Application::SetQuitHandler(QuitHandler handler)
{
    g_quitHandler = std::move(handler);
}

void Application::SetDatabaseDamageHandler(DamageHandler handler)
{
    g_damageHandler = std::move(handler);
}

void Application::HandleDatabaseError(const DatabaseError& error)
{
    // The damage handler gets only damage, and only when one is installed; any other database
    // error is an ordinary unhandled error.
    if (!error.IsDamage() || !g_damageHandler) {
        HandleUnhandledError(error);
        return;
    }
    // Whatever the damage handler throws is handled as a fresh error, so nothing leaves notify.
    try {
        g_damageHandler(error);
    } catch (const QuitUnwind&) {
    } catch (const std::exception& e) {
        HandleUnhandledError(e);
    } catch (...) {
        HandleUnhandledError(QString());
    }
}

namespace {

void RunErrorHandler(const std::exception* error, const QString& message)
{
    // A nested call, from a handler that throws or causes another error, is only logged, so
    // handling cannot recurse without end.
    if (g_inErrorHandler) {
        qWarning() << "Error while handling an unhandled error:" << message;
        return;
    }
    g_inErrorHandler = true;
    try {
        if (g_errorHandler) {
            g_errorHandler(error, message);
        } else {
            qCritical() << "Unhandled error:" << message;
            Quit();
        }
    } catch (const QuitUnwind&) {
    } catch (...) {
        qCritical() << "The unhandled-error handler failed";
    }
    // Reached after every outcome, since every exception is caught above.
    g_inErrorHandler = false;
}

} // namespace

void Application::HandleUnhandledError(const std::exception& error)
{
    RunErrorHandler(&error, ExceptionMessage(error));
}

void Application::HandleUnhandledError(const QString& message)
{
    RunErrorHandler(nullptr, message);
}

QString ExceptionMessage(const std::exception& e)
{
    // A DatabaseError gives its own message instead of what().
    if (auto* db = dynamic_cast<const DatabaseError*>(&e))
        return db->Message();
    return QString::fromUtf8(e.what());
}

void Quit(bool forced)
{
    g_quitRequested = true;
    // The quit handler runs at most once until ResetQuitState, even when Quit is called again from
    // the handler or a nested loop.
    if (!g_quitHandlerRan) {
        g_quitHandlerRan = true;
        if (g_quitHandler)
            g_quitHandler();
    }
    // exit() ends every event loop of the thread, the modal ones included.
    if (QCoreApplication::instance())
        QCoreApplication::exit(0);
    // The flag makes every later ExecModal and RunEventLoopOnce throw as well, so code after a
    // modal loop stops instead of running on.
    if (forced) {
        g_forcedQuit = true;
        throw QuitUnwind{};
    }
}

void UnwindIfForcedQuit()
{
    if (g_forcedQuit)
        throw QuitUnwind{};
}

int ExecModal(QDialog& dialog)
{
    AnyWindow* window = WindowOf(&dialog);
    // The dialog may be deleted during the run; the QPointer is null then, and ModalRunEnded is
    // skipped.
    QPointer<QDialog> alive(&dialog);
    if (window)
        window->ModalRunStarts();
    const int result = Seam().RunModal(dialog);
    if (window && alive)
        window->ModalRunEnded();
    // Checked after the count is balanced, so a forced quit still undoes ModalRunStarts.
    UnwindIfForcedQuit();
    return result;
}

void RunEventLoopOnce(QEventLoop::ProcessEventsFlags flags)
{
    QCoreApplication::processEvents(flags);
    UnwindIfForcedQuit();
}

bool QuitRequested()
{
    return g_quitRequested;
}

void ResetQuitState()
{
    g_quitRequested = false;
    g_quitHandlerRan = false;
    g_forcedQuit = false;
    g_inErrorHandler = false;
    // QCoreApplication::exit() leaves the thread marked as quitting, so that
    // every event loop started afterwards (a modal dialog, a QSignalSpy wait)
    // returns at once; only the application's own exec() clears the mark.
    // Outside of any loop a short exec() does that for the next case.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() == 0) {
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
}

int RunGuarded(int argc, char** argv, const std::function<void(Application&)>& startup)
{
    Application app(argc, argv);
    return RunApplication(app, startup);
}

namespace {

// Runs a step of the program with whatever it throws handed to the
// application's handlers; true when a forced quit unwound it.
template <typename Step> bool Guarded(Step&& step)
{
    try {
        step();
    } catch (const QuitUnwind&) {
        return true;
    } catch (const DatabaseError& e) {
        Application::HandleDatabaseError(e);
    } catch (const std::exception& e) {
        Application::HandleUnhandledError(e);
    } catch (...) {
        Application::HandleUnhandledError(QString());
    }
    return false;
}

} // namespace

int RunApplication(Application& app, const std::function<void(Application&)>& startup)
{
    Guarded([&] { startup(app); });
    if (g_quitRequested)
        return 0;
    // Without a window yet the program would wait forever: a start-up that
    // opens none ends the program.
    if (QApplication::topLevelWidgets().isEmpty())
        return 0;
    // If exec throws an error that gets handled, ende stays empty and exec starts again, unless a
    // quit was asked for; a QuitUnwind ends the program with 0.
    for (;;) {
        std::optional<int> ende;
        if (Guarded([&] { ende = app.exec(); }))
            return 0;
        if (ende)
            return *ende;
        if (g_quitRequested)
            return 0;
    }
}

} // namespace fw
