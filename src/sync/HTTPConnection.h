#pragma once

#include "sync/HTTPAnfragen.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class QTcpSocket;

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
// transaction open and runs the event loop) waits in the buffer and is served
// once the operation has ended. A connection that brings no complete request
// for LeerlaufMs is closed.
class HTTPConnection : public QObject {
    Q_OBJECT
public:
    // Takes the socket over (it becomes a child of the connection). The
    // connection deletes itself when the socket is disconnected.
    explicit HTTPConnection(QTcpSocket* socket, QObject* parent = nullptr);
    ~HTTPConnection() override;

    QTcpSocket* Socket() const { return socket_; }
    // Whether a complete request waits for the database to be free.
    bool Wartet() const { return wartet_; }

    // Serves what is complete in the buffer, unless the database is busy.
    void Bediene();

    // The reply on the wire to a complete request, or none (a method other
    // than GET and POST). Used by the connection and by the fuzz target.
    static std::optional<QByteArray> Antwort(const HTTPAnfragen::Anfrage& anfrage);
    // The reply body of a POST: "<Fehler>" for a request of at most 11
    // bytes or without a command in its envelope, the remembered reply for a
    // repetition of the last request (letter case ignored), else the
    // dispatcher's reply.
    static QString BearbeiteParamter(const QByteArray& request);
    // Status line, length and body as they go out.
    static QByteArray Antwortbytes(const QByteArray& body);
    static QByteArray GetCRLF() { return QByteArrayLiteral("\r\n"); }
    static QString FehlerSeite();

    // Whether requests may be served now: no long operation holds the
    // database and no request is being served already (a dispatcher that
    // lets the event loop run would otherwise serve another in its middle).
    static bool DarfBedienen();

    // How long a connection may bring no complete request; tests shorten it.
    static int LeerlaufMs;

signals:
    // A complete request has to wait for the database (Wartet() is true).
    void WartetAufDatenbank(HTTPConnection* connection);

private:
    void DataAvailable();
    void ProcessHeaders(const HTTPAnfragen::Anfrage& anfrage);
    void Schreibe(const QByteArray& bytes);
    void Abweisen();
    void Schliessen();

    QTcpSocket* socket_;
    HTTPAnfragen leser_;
    HTTPAnfragen::Anfrage offen_; // the complete request waiting for the database
    QTimer leerlauf_;
    bool wartet_ = false;
    bool geschlossen_ = false;
};
