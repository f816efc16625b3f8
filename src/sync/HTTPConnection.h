#pragma once

#include "sync/HTTPAnfragen.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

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
// reaching the server, perhaps by DNS rebinding) is refused unread.
//
// A complete request is served only when nothing holds it back, and waits
// meanwhile; the connection then reads no more than the next request's
// header, and closes without a word when that breaks the header cap or
// cannot be read. What holds a request back:
// - the database is busy (a long operation holds a transaction open and runs
//   the event loop), or another request is being served;
// - answers wait unsent: SocketPuffer bytes or more of this connection's
//   (the peer goes on once it has taken them), or its group's, once they
//   reach the group's share of AntwortGrenze (half of it, or less while more
//   groups have answers under way: shared equally), or those of all, once
//   they reach AntwortGrenze. A group within its share that meets the total
//   asks the server for room (BrauchtRaum), which the groups beyond their
//   shares give at once (unless its own group has given way so lately): it
//   waits for room, not for the slowest reader. So
//   the answers not taken yet stay within AntwortGrenze and one answer (the
//   one built while the total was not reached), however many groups ask;
// - this turn of the event loop has served requests for RundeMs, or this
//   connection has served AnfragenJeRunde in a row: the rest are served in a
//   later turn, so that the windows stay responsive.
//
// Time limits, which the server checks (Fristen), so that slow peers cannot
// hold connections: a connection that begins no request for LeerlaufMs
// (once its answers have gone) is closed; a request's header must be
// complete KopfFristMs after its first byte, however slowly it trickles in;
// its body must follow within KopfFristMs more and the time its declared
// length takes at MindestRate bytes a second, and must keep coming
// meanwhile: a body that brings less than MindestFortschritt bytes (or its
// rest) in FortschrittMs is closed. The peer must take its answers the same
// way: all that waits for it within KopfFristMs and the time it takes at
// MindestRate, and MindestFortschritt bytes of it in every FortschrittMs, so
// that a large answer taken at a trickle does not hold its bytes for
// minutes. A request held back for its group's answers must be served within
// KopfFristMs, and its connection may give way to a new one meanwhile: the
// wait is its group's. A request held back by the program (the database,
// the turn), or being served, runs no clock.
//
// When the peer ends its sending (it may, once it has sent its requests),
// the requests complete by then are answered, a request begun is dropped,
// and the connection closes once its answers have gone, within the limits
// above.
//
// The bytes of all requests held (being received, waiting, being served) are
// counted together and for each group; a connection whose next bytes would
// pass GesamtGrenze, or half of it (and a header) for its group, is answered
// "<Fehler>" and closed.
//
// The limits in force are those of HTTPServerForTests, which the tests
// shorten.
class HTTPConnection : public QObject {
    Q_OBJECT
public:
    // What the connections of one group hold together; the server gives
    // each connection the one of its group.
    struct GruppenKonto {
        explicit GruppenKonto(QString gruppe = {}) : name(std::move(gruppe)) {}
        QString name;         // the group, as the server names it
        qint64 gehalten = 0;  // bytes of requests
        qint64 unterwegs = 0; // bytes of answers not taken yet
    };

    // Takes the socket over (it becomes a child of the connection). The
    // connection deletes itself when the socket is disconnected, once no
    // request of it is being served.
    explicit HTTPConnection(fw::StreamSocket* socket, std::shared_ptr<GruppenKonto> konto = {},
                            QObject* parent = nullptr);
    ~HTTPConnection() override;

    // Serves what is complete in the buffer, as far as nothing holds it back.
    void Bediene();
    // Closes the connection when its time is up.
    void PruefeFrist();
    // How long the connection has made no progress: idle, or less than
    // MindestFortschritt bytes in or out since then; none (-1) while its
    // request is being served or held back by the program, or once it is
    // closing.
    qint64 Stillstand() const;
    // Whether it can give way now: it is open and serves no request.
    bool KannWeichen() const;
    // Whether it has been answered and waits for its next request, all its
    // answers taken: the phone keeps its connection so between requests.
    bool WartetNachAntwort() const;
    // How long it has had something under way (a request coming, waiting,
    // served, or its answers going out) without waiting for its next
    // request for StillstandMs or longer between: since it was made, or
    // since its last such wait; none (0) while it waits so.
    qint64 Beschaeftigt() const;
    const std::shared_ptr<GruppenKonto>& Konto() const { return konto_; }
    // The bytes of its answers not taken yet.
    qint64 Unsent() const { return unterwegs_; }
    // A group's share of the answers not taken yet: all that have answers
    // under way (and as many more as given) share AntwortGrenze equally,
    // none more than half of it.
    static qint64 Anteil(int weitere = 0);
    // Whether its group holds its share of the answers not taken yet, or
    // more.
    bool UeberAnteil() const;
    // Gives way at once to a new connection.
    void Schliessen();
    // Ends the connection once its answers have gone: the request being
    // served, if any, is answered first; requests not yet served are not.
    void Beende();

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

    // The bytes of requests held, and of answers not taken yet, by all
    // connections now.
    static qint64 Gehalten();
    static qint64 Unterwegs();

    // The turn of the event loop: a new one begins when the loop waits for
    // events, and when the server serves the requests left from the last;
    // whether this one has served its time.
    static void NeueRunde();
    static bool RundeVorbei();

    // The limits above (in force: HTTPServerForTests).
    static constexpr int LeerlaufMs = 30000;
    static constexpr int KopfFristMs = 10000;
    static constexpr qint64 MindestRate = 64 * 1024;
    static constexpr int FortschrittMs = 5000;
    static constexpr qint64 GesamtGrenze = qint64(512) * 1024 * 1024;
    static constexpr qint64 AntwortGrenze = qint64(64) * 1024 * 1024;
    static constexpr qint64 MindestFortschritt = 16 * 1024;
    static constexpr int RundeMs = 5;
    static constexpr int AnfragenJeRunde = 16;
    // What the socket takes in before the connection has read it: a peer
    // that sends ahead of the program meets the network's flow control. As
    // much again may wait unsent in the system.
    static constexpr qint64 SocketPuffer = 64 * 1024;

signals:
    // A complete request waits for the database, or for its group's answers
    // to be taken: the server calls Bediene again a little later.
    void MussWarten(HTTPConnection* connection);
    // A complete request of a group within its share meets the total of
    // the answers not taken yet: the server makes room, if it can, before
    // the signal returns.
    void BrauchtRaum(HTTPConnection* connection);
    // A complete request waits for the next turn of the event loop.
    void NaechsteRunde(HTTPConnection* connection);
    // The socket has ended: the connection holds its place no longer.
    void Beendet(HTTPConnection* connection);

private:
    enum class Phase { Neu, Leerlauf, Kopf, Inhalt, Senden, Gehalten };
    // What holds the complete request back (see above).
    enum class Halt { Keiner, Datenbank, Antworten, Runde, Senden };

    void DataAvailable();
    void EingangZu();
    void Gesendet(qint64 bytes);
    bool Lies();
    void Vorausschau();
    Halt Hindernis(int bedient) const;
    // Whether the request is being served, or held back by the program: the
    // wait is the program's, and runs no clock.
    bool ProgrammHaelt() const;
    void Halte(Halt halt);
    void ProcessHeaders(const HTTPAnfragen::Anfrage& anfrage);
    void NachDemBedienen(qint64 bytes);
    void Schreibe(const QByteArray& bytes);
    bool Belege(qint64 bytes);
    void Freigeben(qint64 bytes);
    void ZaehleUnterwegs();
    void Fortschritt(qint64 bytes);
    void NeuesFenster();
    void SetzeFrist();
    void NeuePhase(Phase phase);
    void Abweisen();
    void SchliesseNachSenden();
    void Verwerfen();
    void Loesche();

    fw::StreamSocket* socket_;
    std::shared_ptr<GruppenKonto> konto_;
    HTTPAnfragen leser_;
    std::optional<HTTPAnfragen::Anfrage> offen_; // the complete request held back
    Halt halt_ = Halt::Keiner;
    bool bedient_ = false;  // a request of this connection is being served
    bool loeschen_ = false; // deleted once the request being served is answered
    bool beenden_ = false;  // ended once the request being served is answered
    bool geschlossen_ = false;
    bool beantwortet_ = false; // an answer has been written
    QElapsedTimer beschaeftigt_;
    qint64 gehalten_ = 0;  // this connection's part of Gehalten()
    qint64 unterwegs_ = 0; // its part of Unterwegs()
    Phase phase_ = Phase::Neu;
    QDeadlineTimer frist_;
    QDeadlineTimer sendeFrist_; // all that waits to be sent must have gone by then
    // Since when the bytes of the current window have come or gone.
    QElapsedTimer fenster_;
    qint64 fensterBytes_ = 0;
};
