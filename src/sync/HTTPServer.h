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
#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace fw {
class SocketSet;
}
class QSocketNotifier;

// The server of the direct synchronisation: listens on every interface at
// the port of the settings and makes an HTTPConnection for every client it
// accepts. Only peers of the local network are accepted (loopback, private
// and link-local addresses, IPv4-mapped ones included): the mobile app is
// in the same network, and nothing else may reach the database.
//
// Every bounded resource (places, request bytes, unsent answers, the queues
// of held requests, the work of a turn of the event loop) is shared fairly:
// each peer gets its share, a peer within its share is never held back by
// others, and what a peer holds beyond its share is what gives way. A peer
// is one address (an IPv4-mapped IPv6 address as its IPv4 address, a
// link-local one with its scope). Addresses that may be one host are a
// group, which decides who gives way: every address of loopback (127.0.0.0/8
// and ::1), since any local user may use them all, and every IPv6 address of
// one /64 prefix (of a link-local one on its interface), since one host of
// the network may take as many of them as it likes; an IPv4 address is a
// group of its own. A group shares as one, and so has a share much larger
// than one address's.
//
// Places: at most GroessteZahl connections are served at once, and at most
// GroessteZahlProPeer from one address; fewer where the descriptors the
// system allows leave less room (see Listen). When every place is taken, a new
// connection takes the place of one from the group holding the most places
// (of its address holding the most, the connection that has made no progress
// for the longest time) while its own group holds at least two fewer; within
// its own group, of an address holding at least two more than its own; else
// of its own group's connection that has made no progress for StillstandMs.
// Of these, a connection that has been answered and waits for its next
// request (the phone keeps its connection so) goes only after those of its
// group that have been busy as long, or whose addresses hold more places;
// where it was chosen for its address holding the most, only for another of
// an address holding as many.
// A flood of connections, still or busy, from other hosts so cannot lock out
// a phone, nor take its idle connection. A connection refused all the same,
// or beyond its address's cap, or from outside the local network, gets not a
// byte: it is held unread for HalteMs and then closed, so that a peer that
// connects again as soon as it is closed cannot keep the server busy
// refusing it. At most GroessteZahlGehalten are held (or what the
// descriptors leave room for); one beyond is closed at once. When the system
// refuses to accept all the same (no descriptor left), the held ones are let
// go and accepting pauses until a connection ends or WiederAnnehmenMs have
// passed, never trying again and again meanwhile. At most AnnahmenJeRunde
// connections are accepted in one turn of the event loop, so that the ends
// of connections, which the sockets' turn takes in, are seen as fast as new
// ones come.
//
// Requests that must wait for a busy database or for answers to be taken
// are served from here once they may, those left for the next turn of the
// event loop in the next turn, group by group in turn, and the connections'
// time limits are checked from here, a few times a second while there are
// connections (see HTTPConnection). So are the answers not taken yet: a
// group builds no more beyond its share, nor while those of all reach
// AntwortGrenze; while they pass it (the shares shrink as more groups come),
// the group holding the most beyond its share gives way, its connection
// holding the most first, down to its last answer under way; and when a
// group within its share asks for room, the same at once, its last answer
// too, unless the asking group has itself given way so within LeerlaufMs (as long as an idle connection stays:
// hosts that take no answers would otherwise throw each other's away, the processor building answers for
// nothing while the phone waits). Stopping ends every connection: a request
// being served is answered first, the others are not served.
//
// The limits and the stand-ins of the tests are in HTTPServerForTests.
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
    // The peer of an address: an IPv4-mapped IPv6 address as its IPv4
    // address, any other as itself (its scope kept).
    static QHostAddress Peer(const QHostAddress& adresse);
    // The group of an address, as one address that stands for it: loopback
    // as 127.0.0.1 (each address as itself where the tests ask), any other
    // IPv6 address as its /64 prefix with its scope, an IPv4 address as
    // itself.
    static QHostAddress Gruppe(const QHostAddress& adresse);

    static QString ResFehler();
    static QString ResPortUngueltig();

    static constexpr int GroessteZahl = 1024;         // connections served at once
    static constexpr int GroessteZahlProPeer = 16;    // the same from one address
    static constexpr int GroessteZahlGehalten = 1024; // refused connections held at once
    static constexpr int HalteMs = 1000;              // how long a refused connection is held
    static constexpr int StillstandMs = 1000;         // how long one must stall to give way in its group
    static constexpr int AnnahmenJeRunde = 16;        // connections accepted in one turn
    // How soon accepting starts again after the system refused to accept,
    // unless a connection ends before.
    static constexpr int WiederAnnehmenMs = 100;
    // Descriptors kept free for the program's own files (the database and
    // its journal, documents, exports, printing) besides those open when
    // the server starts; and the places there are at least.
    static constexpr int EigeneDeskriptoren = 64;
    static constexpr int MindestPlaetze = 8;
    // How often requests waiting for the database look whether it is free.
    static constexpr int WarteIntervallMs = 20;

private:
    // The connections of one group, by address, and what they hold together.
    struct Belegung {
        int verbindungen = 0;
        QHash<QString, std::vector<HTTPConnection*>> peers;
        std::shared_ptr<HTTPConnection::GruppenKonto> konto;
    };
    // Connections waiting to be served, group by group in turn: the requests
    // of a group with many connections wait behind each other, not in front
    // of another group's.
    class Reihe {
    public:
        void Hinten(HTTPConnection* connection);
        // The next in turn; null when it has gone meanwhile.
        QPointer<HTTPConnection> Vorne();
        bool Leer() const { return groesse_ == 0; }
        size_t Groesse() const { return groesse_; }

    private:
        struct Schlange {
            std::shared_ptr<HTTPConnection::GruppenKonto> gruppe;
            std::deque<QPointer<HTTPConnection>> wartende;
        };
        std::list<Schlange> schlangen_; // the groups in their turn
        QHash<const HTTPConnection::GruppenKonto*, std::list<Schlange>::iterator> index_;
        size_t groesse_ = 0;
    };

    void Error(int code);
    void Abweisen(qintptr descriptor);
    void LasseLos(bool alle);
    void Annehmen();
    void Aufnehmen(qintptr descriptor);
    void OhneRaum();
    void WeiterAnnehmen();
    int Plaetze() const;
    int GehalteneHoechstens() const;
    bool annahmeGestoert_ = false; // accepting failed; said once in the log
    HTTPConnection* Platz(const QString& gruppe, const QString& peer) const;
    void Wartet(HTTPConnection* connection);
    void BedieneWartende();
    void Einreihen(HTTPConnection* connection);
    void NaechsteRunde();
    void Entfernt(HTTPConnection* connection, const QString& gruppe, const QString& peer);
    void PruefeFristen();
    void MacheRaum(HTTPConnection* fragend);
    HTTPConnection* Ueberhang(qint64 anteil, bool fuerRaum) const;

    fw::SocketSet* sockets_; // the connections' sockets, watched as one
    std::vector<HTTPConnection*> verbindungen_;
    QHash<QString, Belegung> gruppen_;
    Reihe wartende_;
    QTimer warten_;
    Reihe reihe_; // for the next turn
    QTimer runde_;
    QTimer fristen_;
    struct Abgewiesen {
        qintptr descriptor;
        QDeadlineTimer bis;
    };
    std::deque<Abgewiesen> abgewiesen_; // in the order they were refused
    // The groups whose answers gave way for room lately, until when they
    // take no room from others.
    QHash<QString, QDeadlineTimer> gewichen_;
    QTimer loslassen_;
    QSocketNotifier* annahme_ = nullptr; // the listening socket, while listening
    QTimer annehmen_;                    // the turn's end: accepting goes on
    QTimer ohneRaum_;                    // the system refused to accept: a try again
    // What the descriptors leave room for: places and held refusals.
    int plaetzeFrei_ = GroessteZahl;
    int gehaltenFrei_ = GroessteZahlGehalten;
};
