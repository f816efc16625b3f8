#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include "sync/HTTPConnection.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace fw {
class SocketSet;
}

// The server of the direct synchronisation: listens on every interface at
// the port of the settings and makes an HTTPConnection for every client it
// accepts. Only peers of the local network are accepted (loopback, private
// and link-local addresses, IPv4-mapped ones included): the mobile app is
// in the same network, and nothing else may reach the database.
//
// A peer is one host, as far as its addresses tell: every address of
// loopback (127.0.0.0/8 and ::1) is one peer, since any local user may use
// them all, and so is every IPv6 address of one /64 prefix, since one host
// of the network may take as many of them as it likes. At most GroessteZahl
// connections are served at once, and at most GroessteZahlProPeer of one
// peer, so that one peer cannot take every place; a peer's connections also
// share their part of the caps on the bytes held (see HTTPConnection). When
// every place is taken, the connection that has made no progress for the
// longest time, at least StillstandMs (idle, or its request or its answers
// stalling), gives way to the new one: a flood of connections from many
// addresses cannot lock out a phone. A connection refused all the same, or
// beyond its peer's cap, or from outside the local network, gets not a
// byte: it is held unread for HalteMs and then closed, so that a peer that
// connects again as soon as it is closed cannot keep the server busy
// refusing it. At most GroessteZahlGehalten are held; one beyond is closed at
// once. When the system refuses to accept (no descriptors left), the held
// ones are let go and accepting starts again a moment later.
//
// Requests that must wait for a busy database or for answers to be taken
// are served from here once they may, those left for the next turn of the
// event loop in the next turn, and the connections' time limits are checked
// from here, a few times a second while there are connections (see
// HTTPConnection). Stopping ends every connection: a request being served is
// answered first, the others are not served.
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
    // The peer of an address, as one address that stands for it: loopback
    // as 127.0.0.1 (while LoopbackEinPeer, else as itself), any other IPv6
    // address as its /64 prefix, an IPv4-mapped IPv6 address as its IPv4
    // address; the scope is left out.
    static QHostAddress Peer(const QHostAddress& adresse);

    static QString ResFehler();
    static QString ResPortUngueltig();

    static int GroessteZahl;         // connections served at once; tests lower it
    static int GroessteZahlProPeer;  // the same from one address
    static int GroessteZahlGehalten; // refused connections held at once
    static int HalteMs;              // how long a refused connection is held
    static int StillstandMs;         // how long one must stall to give way
    // Whether all of loopback is one peer. The tests and the load test turn
    // it off: their clients, on addresses of 127.0.0.0/8, stand for hosts of
    // the network.
    static bool LoopbackEinPeer;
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
    void Einreihen(HTTPConnection* connection);
    void NaechsteRunde();
    HTTPConnection* Stillste() const;
    void Entfernt(HTTPConnection* connection, const QHostAddress& peer);
    void PruefeFristen();

    fw::SocketSet* sockets_; // the connections' sockets, watched as one
    std::vector<HTTPConnection*> verbindungen_;
    QHash<QHostAddress, std::shared_ptr<HTTPConnection::PeerKonto>> peers_;
    std::deque<QPointer<HTTPConnection>> wartende_;
    QTimer warten_;
    std::deque<QPointer<HTTPConnection>> reihe_; // for the next turn, in order
    QTimer runde_;
    QTimer fristen_;
    struct Abgewiesen {
        qintptr descriptor;
        QDeadlineTimer bis;
    };
    std::deque<Abgewiesen> abgewiesen_; // in the order they were refused
    QTimer loslassen_;
};
