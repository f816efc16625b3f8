#include "support/Werkzeuge.h"

#include "platform/Texts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

ToolResult RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolResult result;
    if (!process.waitForFinished(60000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

::testing::AssertionResult GetoetetDurch(const std::function<void()>& schritt)
{
    std::fflush(nullptr);
    const pid_t kind = ::fork();
    if (kind < 0)
        return ::testing::AssertionFailure() << "fork failed";
    if (kind == 0) {
        try {
            schritt();
        } catch (...) {
            std::_Exit(2);
        }
        std::_Exit(0);
    }
    int status = 0;
    if (::waitpid(kind, &status, 0) != kind)
        return ::testing::AssertionFailure() << "waitpid failed";
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return ::testing::AssertionSuccess();
    if (WIFEXITED(status))
        return ::testing::AssertionFailure() << "the step ended without the kill (exit code " << WEXITSTATUS(status)
                                             << (WEXITSTATUS(status) == 2 ? ", an exception" : "") << ")";
    return ::testing::AssertionFailure() << "the step ended by signal " << WTERMSIG(status);
}

void Toete()
{
    ::kill(::getpid(), SIGKILL);
    std::abort();
}

::testing::AssertionResult LadeUebersetzung(const QByteArray& zeilen)
{
    QTemporaryDir ordner;
    QFile tabelle(ordner.filePath(QStringLiteral("xx.txt")));
    if (!ordner.isValid() || !tabelle.open(QIODevice::WriteOnly) || tabelle.write(zeilen) != zeilen.size())
        return ::testing::AssertionFailure() << "the translation table could not be written";
    tabelle.close();
    fw::LoadTranslations(ordner.path(), QStringLiteral("xx"));
    return ::testing::AssertionSuccess();
}

bool Warte(const std::function<bool()>& bedingung, int ms)
{
    QElapsedTimer uhr;
    uhr.start();
    while (!bedingung()) {
        if (uhr.elapsed() > ms)
            return bedingung();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

void Laufe(int ms)
{
    Warte([] { return false; }, ms);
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

quint16 FreierPort()
{
    // 20000-32767 lies below Linux's default range for outgoing ports
    // (32768-60999).
    constexpr int erster = 20000;
    constexpr int anzahl = 12000;
    static int naechster = static_cast<int>(getpid() * 37 % anzahl);
    for (int versuch = 0; versuch < anzahl; ++versuch) {
        const auto port = static_cast<quint16>(erster + naechster);
        naechster = (naechster + 1) % anzahl;
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, port))
            return port;
    }
    return 0;
}

} // namespace testsupport
