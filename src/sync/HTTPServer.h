#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include <deque>
#include <optional>
#include <vector>

class HTTPConnection;
namespace fw {
class SocketSet;
}

// The server of the direct synchronisation: listens on every interface at
// the port of the settings and makes an HTTPConnection for every client it
// accepts. Only peers of the local network are accepted (loopback, private
// and link-local addresses, IPv4-mapped ones included): the mobile app is
// in the same network, and nothing else may reach the database. At most
// GroessteZahl connections are served at once, and at most
// GroessteZahlProPeer from one address, so that one peer cannot take every
// place. A connection beyond either, or from outside the local network, gets
// not a byte: it is held unread for HalteMs and then closed, so that a peer
// that connects again as soon as it is closed cannot keep the server busy
// refusing it. At most GroessteZahlGehalten are held; one beyond is closed at
// once. When the system refuses to accept (no descriptors left), the held
// ones are let go and accepting starts again a moment later.
//
// Requests that must wait for a busy database are served from here once the
// database is free again, and the connections' time limits are checked from
// here, a few times a second while there are connections (see
// HTTPConnection).
class HTTPServer : public QTcpServer {
    Q_OBJECT
public:
    explicit HTTPServer(QObject* parent = nullptr);
    ~HTTPServer() override;

    // Stops listening, then listens on the port; when that fails the message
    // ResFehler with Qt's error code is shown and the server stays stopped.
    bool Listen(quint16 port);
    void StopListening();
    int ActiveConnections() const { return int(verbindungen_.size()); }

    // The port of a port setting: its leading decimal number, a fraction cut
    // off. None when that gives no port a phone can find (0, no number, more
    // than 65535): Qt would pick a port of its own for 0.
    static std::optional<quint16> PortAusText(const QString& text);
    // Whether a client at this address may connect.
    static bool PeerErlaubt(const QHostAddress& adresse);
    // The address as one peer: an IPv4-mapped IPv6 address is its IPv4
    // address, and the scope is left out.
    static QHostAddress Peer(const QHostAddress& adresse);

    static QString ResFehler();
    static QString ResPortUngueltig();

    static int GroessteZahl;         // connections served at once; tests lower it
    static int GroessteZahlProPeer;  // the same from one address
    static int GroessteZahlGehalten; // refused connections held at once
    static int HalteMs;              // how long a refused connection is held
    // How soon accepting starts again after the system refused to accept.
    static constexpr int WiederAnnehmenMs = 100;
    // How often requests waiting for the database look whether it is free.
    static constexpr int WarteIntervallMs = 20;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void Error(int code);
    void Abweisen(qintptr descriptor);
    void LasseLos(bool alle);
    void AnnahmeFehler();
    bool annahmeGestoert_ = false; // accepting failed; said once in the log
    void Wartet(HTTPConnection* connection);
    void BedieneWartende();
    void Entfernt(HTTPConnection* connection, const QHostAddress& peer);
    void PruefeFristen();

    fw::SocketSet* sockets_; // the connections' sockets, watched as one
    std::vector<HTTPConnection*> verbindungen_;
    QHash<QHostAddress, int> proPeer_;
    std::vector<QPointer<HTTPConnection>> wartende_;
    QTimer warten_;
    QTimer fristen_;
    struct Abgewiesen {
        qintptr descriptor;
        QDeadlineTimer bis;
    };
    std::deque<Abgewiesen> abgewiesen_; // in the order they were refused
    QTimer loslassen_;
};
