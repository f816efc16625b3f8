/*
 * Helpers that drive the program from the outside for tests: outside tools, steps forked into
 * child processes and judged by their wait status, file modes, a translation table loaded from a
 * temporary folder, event-loop waits, non-blocking socket reads, heap use and a free TCP port.
 * GetoetetDurch and EndetNormal share ImKind, which forks, runs the step in the child and polls
 * the child until it ends or its time limit passes.
 */
#include "support/Werkzeuge.h"

#include "platform/text/Texts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

ToolResult RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolResult result;
    // After a minute without an end the result keeps exitCode -1 and an empty output.
    if (!process.waitForFinished(60000))
        return result;
    // A crash also counts as -1, whatever exit code QProcess reports for it.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

namespace {

// Swallows every paint of the process it is installed in.
class KeinMalen : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Returning true for these three event types swallows them before any widget sees them.
        return e->type() == QEvent::Paint || e->type() == QEvent::UpdateRequest || e->type() == QEvent::Expose;
    }
};

} // namespace

namespace {

// Runs the step in a child process; its wait status, or a failure when the
// child could not be made or ran past the limit (it is killed then).
::testing::AssertionResult ImKind(const std::function<int()>& schritt, std::chrono::milliseconds grenze, int& status)
{
    // Flushing first keeps stdio buffers from being written twice, once by each process after the
    // fork.
    std::fflush(nullptr);
    const pid_t kind = ::fork();
    if (kind < 0)
        return ::testing::AssertionFailure() << "fork failed";
    if (kind == 0) {
        KeinMalen keinMalen;
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(&keinMalen);
        // Stays 2 when the step throws, which is how callers tell an exception from an ordinary
        // failure exit code.
        int code = 2;
        try {
            code = schritt();
        } catch (...) {
        }
        std::fflush(nullptr);
        // _Exit runs no destructors or atexit handlers, so the output is flushed by hand just
        // before it.
        std::_Exit(code);
    }
    const auto ende = std::chrono::steady_clock::now() + grenze;
    for (;;) {
        // WNOHANG lets the loop poll every 10 ms and still notice the time limit.
        const pid_t fertig = ::waitpid(kind, &status, WNOHANG);
        if (fertig == kind)
            return ::testing::AssertionSuccess();
        if (fertig < 0 && errno != EINTR)
            return ::testing::AssertionFailure() << "waitpid failed";
        if (std::chrono::steady_clock::now() > ende) {
            ::kill(kind, SIGKILL);
            ::waitpid(kind, &status, 0);
            return ::testing::AssertionFailure()
                   << "the step did not end within " << grenze.count() << " ms; its process was killed";
        }
        ::usleep(10000);
    }
}

} // namespace

::testing::AssertionResult GetoetetDurch(const std::function<void()>& schritt, std::chrono::milliseconds grenze)
{
    int status = 0;
    if (::testing::AssertionResult lauf = ImKind(
            [&] {
                schritt();
                return 0;
            },
            grenze, status);
        !lauf)
        return lauf;
    // A step that returns ends with exit code 0, which counts as a failure here, since only the
    // kill is wanted.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return ::testing::AssertionSuccess();
    if (WIFEXITED(status))
        return ::testing::AssertionFailure() << "the step ended without the kill (exit code " << WEXITSTATUS(status)
                                             << (WEXITSTATUS(status) == 2 ? ", an exception" : "") << ")";
    return ::testing::AssertionFailure() << "the step ended by signal " << WTERMSIG(status);
}

::testing::AssertionResult EndetNormal(const std::function<bool()>& schritt, std::chrono::milliseconds grenze)
{
    int status = 0;
    // The child exits with 0 for true, 1 for false and 2 for an exception.
    if (::testing::AssertionResult lauf = ImKind([&] { return schritt() ? 0 : 1; }, grenze, status); !lauf)
        return lauf;
    if (WIFSIGNALED(status))
        return ::testing::AssertionFailure() << "the step ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "the step " << (WEXITSTATUS(status) == 2 ? "threw" : "failed");
    return ::testing::AssertionSuccess();
}

void Toete()
{
    ::kill(::getpid(), SIGKILL);
    // Reached only if the kill did not end the process, so the function still never returns.
    std::abort();
}

unsigned Modus(const QString& pfad)
{
    struct stat st {};
    if (::stat(QFile::encodeName(pfad).constData(), &st) != 0)
        return ~0u;
    // Keeps the permission bits with setuid, setgid and sticky: a regular file of mode 0100600
    // gives 0600.
    return st.st_mode & 07777;
}

::testing::AssertionResult LadeUebersetzung(const QByteArray& zeilen)
{
    QTemporaryDir ordner;
    QFile tabelle(ordner.filePath(QStringLiteral("xx.txt")));
    if (!ordner.isValid() || !tabelle.open(QIODevice::WriteOnly) || tabelle.write(zeilen) != zeilen.size())
        return ::testing::AssertionFailure() << "the translation table could not be written";
    tabelle.close();
    // The file name xx.txt matches the language xx; the folder disappears at return, which works
    // because the table is read at once.
    fw::LoadTranslations(ordner.path(), QStringLiteral("xx"));
    return ::testing::AssertionSuccess();
}

bool Warte(const std::function<bool()>& bedingung, int ms)
{
    QElapsedTimer uhr;
    uhr.start();
    while (!bedingung()) {
        // The condition is asked once more after the time is up, so a last change still counts.
        if (uhr.elapsed() > ms)
            return bedingung();
        // Waits up to 10 ms for events, so the loop does not spin.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

void Laufe(int ms)
{
    // A condition that never holds: the time is all there is to it.
    static_cast<void>(Warte([] { return false; }, ms));
}

void ImProgramm(const std::function<void()>& befehl)
{
    QObject ziel;
    QTimer::singleShot(0, &ziel, befehl);
    QCoreApplication::processEvents();
}

bool Empfange(int fd, QByteArray& empfangen)
{
    char puffer[65536];
    for (;;) {
        const ssize_t n = recv(fd, puffer, sizeof puffer, MSG_DONTWAIT);
        if (n > 0)
            empfangen.append(puffer, n);
        else
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

qint64 BelegterSpeicher()
{
    const struct mallinfo2 m = mallinfo2();
    // Bytes handed out from the arena plus bytes in blocks mapped on their own.
    return qint64(m.uordblks + m.hblkhd);
}

quint16 FreierPort()
{
    // 20000-32767 lies below Linux's default range for outgoing ports
    // (32768-60999).
    constexpr int erster = 20000;
    constexpr int anzahl = 12000;
    // Each process starts at its own offset: pid 1000 gives 37000 % 12000 = 1000, so port 21000 is
    // tried first.
    static int naechster = static_cast<int>(getpid() * 37 % anzahl);
    for (int versuch = 0; versuch < anzahl; ++versuch) {
        const auto port = static_cast<quint16>(erster + naechster);
        naechster = (naechster + 1) % anzahl;
        QTcpServer probe;
        // The probe closes at the end of each loop pass, so the port is free again for the caller.
        if (probe.listen(QHostAddress::Any, port))
            return port;
    }
    // Zero when all 12000 ports, 20000 to 31999, were busy.
    return 0;
}

} // namespace testsupport
