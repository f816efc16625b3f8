#pragma once

// Clients of the sync server for its tests: curl as the mobile app's
// stand-in, and a raw socket for what curl cannot send (pieces, several
// requests at once, broken framing). The server runs on the test's own
// thread, so every wait here runs the event loop.

#include "support/Werkzeuge.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QStringList>
#include <QTcpSocket>

#include <functional>
#include <vector>

namespace synctest {

using testsupport::Laufe;
using testsupport::Warte;

// A port nobody listens on now.
quint16 FreierPort();

struct CurlErgebnis {
    int exitCode = -1;
    QByteArray ausgabe; // what curl received, headers included (-i)
};
// curl -s -i --raw with the arguments, against http://127.0.0.1:port/ unless
// the arguments name the address themselves.
CurlErgebnis Curl(quint16 port, const QStringList& argumente);

// The exact bytes of a reply with this body.
QByteArray Antwort(const QByteArray& body);

class Klient {
public:
    // From the address given (another of 127.0.0.0/8 is another peer for
    // the tests), else from the one the system picks.
    explicit Klient(quint16 port, const QHostAddress& von = QHostAddress());
    bool Verbunden() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    void Sende(const QByteArray& bytes);
    // Waits until at least n bytes have come, or the server has closed the
    // connection (no more will come); gives everything received so far.
    QByteArray Lies(qsizetype n, int ms = 10000);
    // What has come so far, without waiting.
    QByteArray Empfangen();
    // Waits until the server has closed the connection.
    bool WarteAufEnde(int ms = 10000);

private:
    QTcpSocket socket_;
    QByteArray empfangen_;
};

// The moments of a test's steps that must keep pace with one of the
// server's limits (the next request within the idle time, the next piece of
// a body within the progress time), by the clock. A busy machine may stretch
// a pause of the test past the limit: then the server was right to close,
// and the test has seen nothing of what it asks.
class Schritte {
public:
    Schritte();
    // Marks a step now.
    void Schritt();
    // The longest time that n steps in a row took, from the first mark (when
    // it was made) on.
    qint64 Laengste(int n = 1) const;

private:
    QElapsedTimer uhr_;
    std::vector<qint64> zeiten_;
};

} // namespace synctest
