#pragma once

#include "sync/HTTPAnfragen.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <optional>

namespace fw {
class StreamSocket;
}

// One client connection of the sync server. It owns its socket, gathers what
// arrives into requests (HTTPAnfragen) and answers each in turn:
// - GET (any letter case): the notice page for browsers;
// - POST: the dispatcher's reply to the command between the first "<ZVX>"
//   and the first "</ZVX>" of the request, headers included;
// - any other method: nothing.
// Every reply is "HTTP/1.1 200 N/A", one Content-Length line, the empty line
// and the body; nothing else (the mobile app reads exactly this).
//
// A POST sent by a browser (an Origin or Sec-Fetch-* header: a web page
// reaching the server, perhaps by DNS rebinding) is refused unread. A request
// that arrives while the database is busy (a long operation holds a
// transaction open and runs the event loop) waits and is served once the
// operation has ended; meanwhile the connection reads no more than the next
// request's header, and closes without a word when that breaks the header
// cap or cannot be read.
//
// Time limits, which the server checks (Fristen), so that slow peers cannot
// hold connections: a connection that begins no request for LeerlaufMs is
// closed; a request's header must be complete KopfFristMs after its first
// byte, however slowly it trickles in; its body must follow within
// KopfFristMs more and the time its declared length takes at MindestRate
// bytes a second. A request waiting for the database, or being served, runs
// no clock: the wait is the program's. A peer that sends requests and does
// not read the answers is read no further (the socket holds back) and meets
// these limits too; a refusal that its peer does not take within KopfFristMs
// is cut off.
//
// The bytes of all requests held (being received, waiting, being served) are
// counted together; a connection whose next bytes would pass GesamtGrenze is
// answered "<Fehler>" and closed.
class HTTPConnection : public QObject {
    Q_OBJECT
public:
    // Takes the socket over (it becomes a child of the connection). The
    // connection deletes itself when the socket is disconnected.
    explicit HTTPConnection(fw::StreamSocket* socket, QObject* parent = nullptr);
    ~HTTPConnection() override;

    // Whether a complete request waits for the database to be free.
    bool Wartet() const { return wartet_; }

    // Serves what is complete in the buffer, unless the database is busy.
    void Bediene();
    // Closes the connection when its time is up.
    void PruefeFrist();

    // The reply on the wire to a complete request, or none (a method other
    // than GET and POST). Used by the connection and by the fuzz target.
    static std::optional<QByteArray> Antwort(const HTTPAnfragen::Anfrage& anfrage);
    // The reply body of a POST, as it is sent: "<Fehler>" for a request of at
    // most 11 bytes or without a command in its envelope, the remembered
    // reply for a repetition of the last request (the same bytes), else the
    // dispatcher's reply.
    static QByteArray BearbeiteParamter(const QByteArray& request);
    // Status line, length and body as they go out.
    static QByteArray Antwortbytes(const QByteArray& body);
    static QByteArray GetCRLF() { return QByteArrayLiteral("\r\n"); }
    static QString FehlerSeite();

    // Whether requests may be served now: no long operation holds the
    // database and no request is being served already (a dispatcher that
    // lets the event loop run would otherwise serve another in its middle).
    static bool DarfBedienen();

    // The bytes of requests held by all connections now.
    static qint64 Gehalten();

    // The limits above; tests shorten them.
    static int LeerlaufMs;
    static int KopfFristMs;
    static qint64 MindestRate;
    static qint64 GesamtGrenze;
    // What the socket takes in before the connection has read it: a peer
    // that sends ahead of the program meets the network's flow control.
    static constexpr qint64 SocketPuffer = 64 * 1024;

signals:
    // A complete request has to wait for the database (Wartet() is true).
    void WartetAufDatenbank(HTTPConnection* connection);

private:
    enum class Phase { Neu, Leerlauf, Kopf, Inhalt };

    void DataAvailable();
    bool Lies();
    void Vorausschau();
    void ProcessHeaders(const HTTPAnfragen::Anfrage& anfrage);
    void Schreibe(const QByteArray& bytes);
    bool Belege(qint64 bytes);
    void Freigeben(qint64 bytes);
    void SetzeFrist();
    void Abweisen();
    void Schliessen();
    void Verwerfen();

    fw::StreamSocket* socket_;
    HTTPAnfragen leser_;
    HTTPAnfragen::Anfrage offen_; // the complete request waiting for the database
    bool wartet_ = false;
    bool bedient_ = false; // a request of this connection is being served
    bool geschlossen_ = false;
    qint64 gehalten_ = 0; // this connection's part of Gehalten()
    Phase phase_ = Phase::Neu;
    QDeadlineTimer frist_;
};
