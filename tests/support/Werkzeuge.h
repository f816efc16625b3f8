#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/application/Application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace testsupport {

// Runs an outside tool (qpdf, poppler's pdftotext ...) to its end, at most a
// minute; its exit code (-1 when it did not end normally) and its standard
// output and error.
struct ToolResult {
    int exitCode = -1;
    QString output;
};
ToolResult RunTool(const QString& program, const QStringList& arguments);

// Runs the step in a child process of the test that the step ends with
// SIGKILL (through a hook of the program: SIGKILL), as a user's kill ends
// the program: nothing of its own clean-up runs, no destructor, no rollback.
// The child starts with the parent's open connections, whose sockets and
// files it shares: the step replaces every one it would use by one of its
// own and never closes them. The child paints no window: it has none of the
// parent's threads, and a paint would wait for Qt's drawing threads that the
// parent had running. Success when the child died of SIGKILL; a child still
// running after the limit is killed, and that is a failure, not a hang of
// the whole run.
::testing::AssertionResult GetoetetDurch(const std::function<void()>& schritt,
                                         std::chrono::milliseconds grenze = std::chrono::seconds(60));
// Runs the step in a child process of the test as GetoetetDurch does:
// success when the child ends on its own and the step gave true. A child
// that a signal ended (SIGXFSZ, SIGSEGV) fails, naming the signal.
::testing::AssertionResult EndetNormal(const std::function<bool()>& schritt,
                                       std::chrono::milliseconds grenze = std::chrono::seconds(60));
// Ends the running process as a kill does: the hook a step installs.
[[noreturn]] void Toete();

// The permission bits of a file (0600 for its owner alone), or ~0u when it
// cannot be read.
unsigned Modus(const QString& pfad);

// Makes the lines ("key\ttext\n", "\\r" for a carriage return) the table of
// the program's language, as a translation file of the resources would. The
// table is read at once; fw::ClearTranslations (or the ProgramScope) returns
// to the defaults.
::testing::AssertionResult LadeUebersetzung(const QByteArray& zeilen);

// Runs the event loop until the condition holds or the time is up; gives the
// condition's last value, which the caller asserts in words that say which
// wait ran out.
[[nodiscard]] bool Warte(const std::function<bool()>& bedingung, int ms = 10000);
// Runs the event loop for the time given (for "nothing happens meanwhile").
void Laufe(int ms);
// Runs a command as the event loop runs the user's: an error it raises
// reaches the unhandled-error handler through the event delivery, as in the
// program, and not the test.
void ImProgramm(const std::function<void()>& befehl);
// Takes what has come on a non-blocking socket so far; false once the other
// end has closed it.
bool Empfange(int fd, QByteArray& empfangen);
// The heap this process has in use now (what the allocator has handed out
// and not had back), in bytes: the memory a test holds its code to, not the
// code's own count of it.
qint64 BelegterSpeicher();

// A TCP port that nothing listens on now, for a server a test starts. It is
// taken below the system's range of ports for outgoing connections, so that
// no client socket of a test running beside it is handed the same number
// between this probe and the server's listen; tests in other processes start
// at other numbers.
quint16 FreierPort();

// Collects the messages of errors that reach the program's last handler
// (fw::Application::SetUnhandledErrorHandler) while it lives, and gives the
// handler back when it ends, also when an assertion leaves the test early.
class UnbehandelteFehler {
public:
    UnbehandelteFehler()
    {
        fw::Application::SetUnhandledErrorHandler(
            [this](const std::exception*, const QString& meldung) { meldungen << meldung; });
    }
    ~UnbehandelteFehler() { fw::Application::SetUnhandledErrorHandler(nullptr); }
    UnbehandelteFehler(const UnbehandelteFehler&) = delete;
    UnbehandelteFehler& operator=(const UnbehandelteFehler&) = delete;

    QStringList meldungen;
};

} // namespace testsupport
