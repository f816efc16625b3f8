#include "sync/HTTPConnection.h"

#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/Characters.h"
#include "platform/Sockets.h"
#include "platform/Texts.h"
#include "sync/SyncIntern.h"
#include "sync/Synchronisieren.h"

#include <algorithm>

namespace {

// A request being served: another one must wait until it is answered.
bool g_bedient = false;

struct BedienScope {
    BedienScope() { g_bedient = true; }
    ~BedienScope() { g_bedient = false; }
};

// The bytes of requests that all connections hold.
qint64 g_gehalten = 0;

const QByteArray Weiter = QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n");

} // namespace

int HTTPConnection::LeerlaufMs = 30000;
int HTTPConnection::KopfFristMs = 10000;
qint64 HTTPConnection::MindestRate = 64 * 1024;
qint64 HTTPConnection::GesamtGrenze = qint64(512) * 1024 * 1024;

ZOLVO_TEXT(HTTPConnection, FehlerSeite_,
           "Wenn Sie diese Seite sehen, haben Sie versucht mit einem Browser auf den Server von ^P zuzugreifen. "
           "\r\rEin Zugriff ist nur mittels der iOS Applikation vorgesehen.\r\r\r\r\r\r\r\r\r\r\r\r\r\r")

QString HTTPConnection::FehlerSeite()
{
    return FehlerSeite_();
}

HTTPConnection::HTTPConnection(fw::StreamSocket* socket, QObject* parent) : QObject(parent), socket_(socket)
{
    socket_->setParent(this);
    socket_->setReadBufferSize(SocketPuffer);
    connect(socket_, &fw::StreamSocket::readyRead, this, &HTTPConnection::DataAvailable);
    connect(socket_, &fw::StreamSocket::disconnected, this, [this] {
        geschlossen_ = true;
        deleteLater();
    });
    SetzeFrist();
}

HTTPConnection::~HTTPConnection()
{
    g_gehalten -= gehalten_;
}

qint64 HTTPConnection::Gehalten()
{
    return g_gehalten;
}

bool HTTPConnection::DarfBedienen()
{
    if (g_bedient || DatenbankBeschaeftigt::Aktiv())
        return false;
    const fw::Connection* db = GlobaleDaten::Datenbank.get();
    return !(db && db->InTransaction());
}

bool HTTPConnection::Belege(qint64 bytes)
{
    if (g_gehalten + bytes > GesamtGrenze)
        return false;
    g_gehalten += bytes;
    gehalten_ += bytes;
    return true;
}

void HTTPConnection::Freigeben(qint64 bytes)
{
    g_gehalten -= bytes;
    gehalten_ -= bytes;
}

void HTTPConnection::DataAvailable()
{
    if (geschlossen_)
        return;
    // While a request of this connection waits or is being served, the
    // requests behind it stay unread.
    if (wartet_ || bedient_) {
        Vorausschau();
        return;
    }
    if (Lies())
        Bediene();
}

// Takes what the socket holds of the request being received into the
// reader, within the cap on all requests held; false when the connection has
// been refused for it. The requests behind it stay in the socket until it
// has been answered.
bool HTTPConnection::Lies()
{
    const qint64 n = std::min(socket_->bytesAvailable(), leser_.Fehlend());
    if (n <= 0)
        return true;
    if (!Belege(n)) {
        Abweisen();
        return false;
    }
    leser_.Lies(*socket_, n);
    return true;
}

// Reads the header of the request that follows a waiting one, and no more:
// the cap on headers holds also meanwhile. What cannot become a request
// closes the connection without a word, since the waiting request's answer
// would have to come first.
void HTTPConnection::Vorausschau()
{
    while (!geschlossen_) {
        const HTTPAnfragen::Stand stand = leser_.Kopf();
        if (stand == HTTPAnfragen::Stand::Abweisen) {
            Schliessen();
            return;
        }
        const qint64 n = std::min(socket_->bytesAvailable(), leser_.Fehlend());
        if (stand == HTTPAnfragen::Stand::Anfrage || n <= 0)
            return;
        if (!Belege(n)) {
            Schliessen();
            return;
        }
        leser_.Lies(*socket_, n);
    }
}

void HTTPConnection::Bediene()
{
    while (!geschlossen_) {
        if (!wartet_) {
            HTTPAnfragen::Anfrage anfrage;
            switch (leser_.Naechste(anfrage)) {
            case HTTPAnfragen::Stand::Warten:
                // Bytes left in the socket behind the last request.
                if (socket_->bytesAvailable() > 0 && leser_.Fehlend() > 0) {
                    if (!Lies())
                        return;
                    continue;
                }
                SetzeFrist();
                return;
            case HTTPAnfragen::Stand::Weiter:
                Schreibe(Weiter);
                SetzeFrist();
                continue;
            case HTTPAnfragen::Stand::Abweisen:
                Abweisen();
                return;
            case HTTPAnfragen::Stand::Anfrage:
                offen_ = std::move(anfrage);
                break;
            }
        }
        phase_ = Phase::Neu; // the next request's clock starts when it is looked at
        if (!DarfBedienen()) {
            // The request stays; the server calls again once the database
            // is free.
            wartet_ = true;
            emit WartetAufDatenbank(this);
            Vorausschau();
            return;
        }
        wartet_ = false;
        const HTTPAnfragen::Anfrage anfrage = std::move(offen_);
        offen_ = {};
        ProcessHeaders(anfrage);
        Freigeben(anfrage.text.size());
    }
}

void HTTPConnection::SetzeFrist()
{
    const Phase phase = leser_.KopfGelesen() ? Phase::Inhalt : leser_.Gepuffert() > 0 ? Phase::Kopf : Phase::Leerlauf;
    // A phase's clock runs from its beginning: more bytes do not restart it.
    if (phase == phase_)
        return;
    phase_ = phase;
    switch (phase) {
    case Phase::Leerlauf:
        frist_.setRemainingTime(LeerlaufMs);
        break;
    case Phase::Kopf:
        frist_.setRemainingTime(KopfFristMs);
        break;
    case Phase::Inhalt:
        frist_.setRemainingTime(KopfFristMs + leser_.InhaltLaenge() * 1000 / MindestRate);
        break;
    case Phase::Neu:
        break;
    }
}

void HTTPConnection::PruefeFrist()
{
    if (!frist_.hasExpired())
        return;
    if (!geschlossen_ && !wartet_ && !bedient_)
        Schliessen();
    else if (geschlossen_ && socket_->IsConnected())
        socket_->abort(); // the refusal was not taken in time
}

void HTTPConnection::ProcessHeaders(const HTTPAnfragen::Anfrage& anfrage)
{
    std::optional<QByteArray> antwort;
    {
        BedienScope bedient;
        bedient_ = true;
        antwort = Antwort(anfrage);
        bedient_ = false;
    }
    if (antwort)
        Schreibe(*antwort);
}

std::optional<QByteArray> HTTPConnection::Antwort(const HTTPAnfragen::Anfrage& anfrage)
{
    if (anfrage.methode.compare("GET", Qt::CaseInsensitive) == 0)
        return Antwortbytes(StringUtils::ErsetzeText(FehlerSeite()).toUtf8());
    if (anfrage.methode.compare("POST", Qt::CaseInsensitive) == 0) {
        // A browser's POST is refused before anything is read: a web page
        // must not reach the database through the user's own browser.
        if (anfrage.browser)
            return Antwortbytes(QByteArray(Synchronisieren::Fehler));
        return Antwortbytes(BearbeiteParamter(anfrage.text));
    }
    return std::nullopt;
}

QByteArray HTTPConnection::BearbeiteParamter(const QByteArray& request)
{
    using namespace Synchronisieren;
    if (request.size() <= 11)
        return QByteArray(Fehler);
    // A repetition is the same bytes: a request that differs in letter case
    // only is another change (a name corrected from "abc" to "ABC").
    const Anfragekennung kennung = Anfragekennung::Von(request);
    if (kennung == LetztSyncParameter)
        return LetztSyncRueck;
    LetztSyncParameter = kennung;

    // The envelope's tags hold no letter that a character beyond ASCII
    // matches: the search in the bytes finds what one in the text finds.
    const qsizetype anfang = intern::FindeMarke(request, UmschlagAnfang).pos;
    const qsizetype ende = intern::FindeMarke(request, UmschlagEnde).pos;
    const qsizetype von = anfang + qsizetype(sizeof(UmschlagAnfang) - 1);
    // An end tag before the start tag's end leaves no command.
    if (anfang >= 0 && ende > von) {
        // The command is read where it stands in the request; only broken
        // UTF-8 is mended first, as decoding the request always mended it.
        const QByteArray befehl = fw::ValidUtf8(QByteArray::fromRawData(request.constData() + von, ende - von));
        LetztSyncRueck = intern::Synchronisiere(befehl).toUtf8();
        return LetztSyncRueck;
    }
    LetztSyncRueck = QByteArray(Fehler);
    return LetztSyncRueck;
}

QByteArray HTTPConnection::Antwortbytes(const QByteArray& body)
{
    QByteArray out;
    out.reserve(body.size() + 64);
    out += "HTTP/1.1 200 N/A";
    out += GetCRLF();
    out += "Content-Length: " + QByteArray::number(body.size());
    out += GetCRLF();
    out += GetCRLF();
    out += body;
    return out;
}

void HTTPConnection::Schreibe(const QByteArray& bytes)
{
    // Handed to the system at once; what it does not take yet goes when the
    // peer has taken the rest.
    socket_->write(bytes);
}

void HTTPConnection::Schliessen()
{
    Verwerfen();
    socket_->abort();
    deleteLater();
}

void HTTPConnection::Abweisen()
{
    // The rest of the stream cannot be cut into requests: the refusal goes
    // out and the connection is closed once it has been written; whatever the
    // peer still sends is not read.
    Verwerfen();
    Schreibe(Antwortbytes(QByteArray(Synchronisieren::Fehler)));
    // A peer that takes nothing would keep the connection forever.
    frist_.setRemainingTime(KopfFristMs);
    socket_->disconnectFromHost();
}

void HTTPConnection::Verwerfen()
{
    // The request being served, if any, is let go by Bediene.
    geschlossen_ = true;
    Freigeben(leser_.Gepuffert() + offen_.text.size());
    leser_ = HTTPAnfragen();
    offen_ = {};
    wartet_ = false;
}
