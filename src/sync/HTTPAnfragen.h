#pragma once

#include "sync/Synchronisieren.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>

class QIODevice;

// Cuts the bytes that arrive on one connection of the sync server into
// requests. The network hands bytes over in deliveries of any size: a
// request may come in pieces, and several may come in one piece. A request
// is its header, up to and including the empty line ("\r\n\r\n"), and then
// as many bytes of body as its Content-Length says.
//
//     HTTPAnfragen leser;
//     leser.Lies(*socket, std::min(socket->bytesAvailable(), leser.Fehlend()));
//     for (;;) {
//         HTTPAnfragen::Anfrage anfrage;
//         const auto stand = leser.Naechste(anfrage);
//         if (stand == HTTPAnfragen::Stand::Warten)
//             break;
//         ... answer, send "100 Continue", or refuse and close ...
//     }
//
// Of a request only this is read: the method (the first word, up to the
// first blank or line end), the header lines Content-Length and Expect, and
// whether a browser sent it (an Origin or Sec-Fetch-* header). Everything
// else goes on to the dispatcher as it came.
class HTTPAnfragen {
public:
    // A header longer than this, with its empty line, is refused.
    static constexpr qsizetype KopfGrenze = 16 * 1024;
    // A body longer than this is refused before it is read (an exchange
    // file has the same cap).
    static constexpr qint64 InhaltGrenze = Synchronisieren::GroessteNachricht;

    struct Anfrage {
        QByteArray text;    // the header and the body, byte for byte
        QByteArray methode; // the first word, as sent
        bool browser = false;
    };

    enum class Stand {
        Warten,   // no complete request yet: wait for more bytes
        Weiter,   // the header asks for "100 Continue" before it sends its body
        Anfrage,  // a complete request, taken out of the buffer
        Abweisen, // the stream cannot be read on (header or body too large, no
                  // length): answer the refusal and close the connection
    };

    void Anfuegen(QByteArrayView bytes);
    // Reads up to that many bytes from the device straight into the buffer;
    // gives what read() gives.
    qint64 Lies(QIODevice& quelle, qint64 hoechstens);
    // The next event of the stream; see Stand. After Abweisen every further
    // call gives Abweisen. A request's bytes are handed over, not copied.
    Stand Naechste(Anfrage& anfrage);
    // Reads the header of the next request when it is there, taking nothing
    // out and asking for no "100 Continue": Abweisen as Naechste would give
    // it, else whether the header is complete (Anfrage) or not yet (Warten).
    // For a look at what follows a request that must wait.
    Stand Kopf();

    // Bytes held that belong to no finished request.
    qsizetype Gepuffert() const { return puffer_.size(); }
    // Whether the next request's header has been read (its body may still
    // be coming), and how long its body is.
    bool KopfGelesen() const { return kopfLaenge_ > 0; }
    qint64 InhaltLaenge() const { return inhaltLaenge_; }
    // How many more bytes the next request can take: the rest of its body
    // once its header has been read, else what its header may still have.
    // Reading no more keeps the requests behind it in the socket.
    qint64 Fehlend() const
    {
        return std::max<qint64>(0, kopfLaenge_ > 0 ? kopfLaenge_ + inhaltLaenge_ - puffer_.size()
                                                   : KopfGrenze - puffer_.size());
    }

private:
    bool LiesKopf();
    void Platz(qsizetype dazu);

    QByteArray puffer_;
    qsizetype gesucht_ = 0; // the header's end was not found before this
    // Of the request whose header has been read: the header's length with its
    // empty line (0 while it is incomplete), the body's length, and whether
    // "100 Continue" has been asked for already.
    qsizetype kopfLaenge_ = 0;
    qint64 inhaltLaenge_ = 0;
    bool weiterGemeldet_ = false;
    bool weiterErbeten_ = false;
    bool browser_ = false;
    QByteArray methode_;
    bool abgewiesen_ = false;
};
