#include "HTTPKlient.h"

#include "support/Werkzeuge.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace synctest {

quint16 FreierPort()
{
    return testsupport::FreierPort();
}

CurlErgebnis Curl(quint16 port, const QStringList& argumente)
{
    QStringList args{QStringLiteral("-s"), QStringLiteral("-i"), QStringLiteral("--raw"), QStringLiteral("--max-time"),
                     QStringLiteral("60")};
    args += argumente;
    if (std::none_of(argumente.begin(), argumente.end(),
                     [](const QString& a) { return a.startsWith(QLatin1String("http://")); }))
        args << QStringLiteral("http://127.0.0.1:%1/").arg(port);
    QProcess curl;
    curl.start(QStringLiteral("curl"), args);
    curl.closeWriteChannel();
    QByteArray ausgabe;
    // curl ends itself after its own minute; one still running after that
    // is ended here and counts as failed, not as done.
    const bool geendet = Warte(
        [&] {
            ausgabe += curl.readAllStandardOutput();
            return curl.state() == QProcess::NotRunning;
        },
        90000);
    if (!geendet) {
        curl.kill();
        curl.waitForFinished();
    }
    ausgabe += curl.readAllStandardOutput();
    return {geendet && curl.exitStatus() == QProcess::NormalExit ? curl.exitCode() : -1, ausgabe};
}

QByteArray Antwort(const QByteArray& body)
{
    return "HTTP/1.1 200 N/A\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

Klient::Klient(quint16 port, const QHostAddress& von)
{
    if (!von.isNull())
        socket_.bind(von);
    // An IPv6 client reaches the server at its own address (the server
    // listens on all of them).
    socket_.connectToHost(von.protocol() == QAbstractSocket::IPv6Protocol ? von : QHostAddress(QHostAddress::LocalHost),
                          port);
    // Connected or refused: a connection still under way after the wait
    // would leave the test sending into nothing.
    if (!Warte([this] {
            return socket_.state() == QAbstractSocket::ConnectedState ||
                   socket_.state() == QAbstractSocket::UnconnectedState;
        }))
        throw std::runtime_error("Klient: the connection to port " + std::to_string(port) +
                                 " was still under way after 10 s");
}

void Klient::Sende(const QByteArray& bytes)
{
    socket_.write(bytes);
    socket_.flush();
}

QByteArray Klient::Lies(qsizetype n, int ms)
{
    // What came is the verdict: the caller compares it with what it expects.
    static_cast<void>(Warte(
        [&] {
            empfangen_ += socket_.readAll();
            return empfangen_.size() >= n || socket_.state() == QAbstractSocket::UnconnectedState;
        },
        ms));
    return empfangen_;
}

QByteArray Klient::Empfangen()
{
    QCoreApplication::processEvents();
    empfangen_ += socket_.readAll();
    return empfangen_;
}

bool Klient::WarteAufEnde(int ms)
{
    return Warte(
        [&] {
            empfangen_ += socket_.readAll();
            return socket_.state() == QAbstractSocket::UnconnectedState;
        },
        ms);
}

Schritte::Schritte() : zeiten_{0}
{
    uhr_.start();
}

void Schritte::Schritt()
{
    zeiten_.push_back(uhr_.elapsed());
}

qint64 Schritte::Laengste(int n) const
{
    qint64 laengste = 0;
    for (size_t i = 0; i + size_t(n) < zeiten_.size(); ++i)
        laengste = std::max(laengste, zeiten_[i + size_t(n)] - zeiten_[i]);
    return laengste;
}

} // namespace synctest
