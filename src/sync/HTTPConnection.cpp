#include "sync/HTTPConnection.h"
#include "sync/HTTPServerForTests.h"

#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/network/Sockets.h"
#include "platform/text/Characters.h"
#include "platform/text/Texts.h"
#include "sync/SyncIntern.h"
#include "sync/Synchronisieren.h"

#include <algorithm>

namespace {

// A request being served: another one must wait until it is answered.
bool g_bedient = false;

// Marks a request as being served, for the program and for its connection,
// until it has been answered or serving it has thrown.
struct BedienScope {
    bool& eigen;
    explicit BedienScope(bool& bedient) : eigen(bedient)
    {
        g_bedient = true;
        eigen = true;
    }
    ~BedienScope()
    {
        g_bedient = false;
        eigen = false;
    }
    BedienScope(const BedienScope&) = delete;
    BedienScope& operator=(const BedienScope&) = delete;
};

// The bytes of requests, and of answers not taken yet, that all connections
// hold, and the groups that have answers under way.
qint64 g_gehalten = 0;
qint64 g_unterwegs = 0;
int g_antwortende = 0;

// The limits in force: the program's, or those a test has set.
const HTTPServerForTests& Grenzen()
{
    return HTTPServerForTests::werte;
}

// This turn of the event loop's serving: since when, if it has begun.
QElapsedTimer g_runde;

const QByteArray Weiter = QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n");

} // namespace

HTTPServerForTests HTTPServerForTests::werte;

ZOLVO_TEXT(HTTPConnection, FehlerSeite_,
           "Wenn Sie diese Seite sehen, haben Sie versucht mit einem Browser auf den Server von ^P zuzugreifen. "
           "\r\rEin Zugriff ist nur mittels der iOS Applikation vorgesehen.\r\r\r\r\r\r\r\r\r\r\r\r\r\r")

QString HTTPConnection::FehlerSeite()
{
    return FehlerSeite_();
}

HTTPConnection::HTTPConnection(fw::StreamSocket* socket, std::shared_ptr<GruppenKonto> konto, QObject* parent)
    : QObject(parent), socket_(socket), konto_(konto ? std::move(konto) : std::make_shared<GruppenKonto>())
{
    socket_->setParent(this);
    socket_->setReadBufferSize(SocketPuffer);
    socket_->setSystemSendQueue(int(SocketPuffer));
    connect(socket_, &fw::StreamSocket::readyRead, this, &HTTPConnection::DataAvailable);
    connect(socket_, &fw::StreamSocket::bytesWritten, this, &HTTPConnection::Gesendet);
    connect(socket_, &QIODevice::readChannelFinished, this, &HTTPConnection::EingangZu);
    connect(socket_, &fw::StreamSocket::disconnected, this, [this] {
        geschlossen_ = true;
        ZaehleUnterwegs();
        emit Beendet(this);
        Loesche();
    });
    beschaeftigt_.start();
    SetzeFrist();
}

HTTPConnection::~HTTPConnection()
{
    g_gehalten -= gehalten_;
    konto_->gehalten -= gehalten_;
    if (unterwegs_ > 0 && (konto_->unterwegs -= unterwegs_) == 0)
        --g_antwortende;
    g_unterwegs -= unterwegs_;
}

qint64 HTTPConnection::Gehalten()
{
    return g_gehalten;
}

qint64 HTTPConnection::Unterwegs()
{
    return g_unterwegs;
}

bool HTTPConnection::DarfBedienen()
{
    if (g_bedient || DatenbankBeschaeftigt::Aktiv())
        return false;
    const fw::Connection* db = GlobaleDaten::Datenbank.get();
    return !(db && db->InTransaction());
}

void HTTPConnection::NeueRunde()
{
    g_runde.invalidate();
}

bool HTTPConnection::RundeVorbei()
{
    // The turn's clock starts with its first request.
    if (!g_runde.isValid()) {
        g_runde.start();
        return false;
    }
    return g_runde.elapsed() >= RundeMs;
}

bool HTTPConnection::Belege(qint64 bytes)
{
    // Half the total for one group, and a header: a peer's largest request
    // fits, and another group still finds room.
    const qint64 grenze = Grenzen().gesamtGrenze;
    if (g_gehalten + bytes > grenze || konto_->gehalten + bytes > grenze / 2 + HTTPAnfragen::KopfGrenze)
        return false;
    g_gehalten += bytes;
    konto_->gehalten += bytes;
    gehalten_ += bytes;
    return true;
}

void HTTPConnection::Freigeben(qint64 bytes)
{
    g_gehalten -= bytes;
    konto_->gehalten -= bytes;
    gehalten_ -= bytes;
}

// Brings the count of answers not taken yet up to date with the socket.
void HTTPConnection::ZaehleUnterwegs()
{
    const qint64 jetzt = socket_->bytesToWrite();
    const qint64 vorher = konto_->unterwegs;
    g_unterwegs += jetzt - unterwegs_;
    konto_->unterwegs += jetzt - unterwegs_;
    unterwegs_ = jetzt;
    g_antwortende += int(konto_->unterwegs > 0) - int(vorher > 0);
}

qint64 HTTPConnection::Anteil(int weitere)
{
    return Grenzen().antwortGrenze / std::max(2, g_antwortende + weitere);
}

bool HTTPConnection::UeberAnteil() const
{
    return konto_->unterwegs > 0 && konto_->unterwegs >= Anteil();
}

void HTTPConnection::DataAvailable()
{
    if (geschlossen_)
        return;
    // While a request of this connection is held back or being served, the
    // requests behind it stay unread.
    if (offen_ || bedient_) {
        Vorausschau();
        return;
    }
    if (Lies())
        Bediene();
}

void HTTPConnection::Gesendet(qint64 bytes)
{
    ZaehleUnterwegs();
    Fortschritt(bytes);
    if (geschlossen_)
        return;
    if (phase_ == Phase::Senden && socket_->bytesToWrite() < SocketPuffer) {
        Bediene();
    } else if (phase_ == Phase::Leerlauf && socket_->bytesToWrite() == 0) {
        // An answer taken slowly to its end: idle from now on.
        frist_.setRemainingTime(Grenzen().leerlaufMs);
        NeuesFenster();
    }
}

// The peer sends no more: what it sent is served first (Bediene closes the
// connection when it finds nothing left), unless a request is held or being
// served, which goes on to the rest itself.
void HTTPConnection::EingangZu()
{
    if (!geschlossen_ && !offen_ && !bedient_)
        Bediene();
}

// Takes what the socket holds of the request being received into the
// reader, within the caps on the requests held; false when the connection
// has been refused for it. The requests behind it stay in the socket until
// it has been answered.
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
    Fortschritt(n);
    return true;
}

// Reads the header of the request that follows a held one, and no more: the
// cap on headers holds also meanwhile. What cannot become a request closes
// the connection without a word, since the held request's answer would have
// to come first.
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
    halt_ = Halt::Keiner;
    int bedient = 0;
    while (!geschlossen_) {
        if (!offen_) {
            HTTPAnfragen::Anfrage anfrage;
            switch (leser_.Naechste(anfrage)) {
            case HTTPAnfragen::Stand::Warten:
                // Bytes left in the socket behind the last request.
                if (socket_->bytesAvailable() > 0 && leser_.Fehlend() > 0) {
                    if (!Lies())
                        return;
                    continue;
                }
                // The rest of a request begun never comes.
                if (socket_->InputEnded()) {
                    Beende();
                    return;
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
        if (phase_ != Phase::Gehalten)
            NeuePhase(Phase::Neu); // the next request's clock starts when it is looked at
        Halt halt = Hindernis(bedient);
        if (halt == Halt::Antworten && !UeberAnteil()) {
            // Within its share: what others hold beyond theirs gives way.
            emit BrauchtRaum(this);
            if (geschlossen_)
                return;
            halt = Hindernis(bedient);
        }
        if (halt != Halt::Keiner) {
            Halte(halt);
            return;
        }
        const HTTPAnfragen::Anfrage anfrage = std::move(*offen_);
        offen_.reset();
        ++bedient;
        // Also when serving throws: the connection keeps to its limits.
        struct Nachher {
            HTTPConnection& connection;
            qint64 bytes;
            ~Nachher() { connection.NachDemBedienen(bytes); }
        } nachher{*this, anfrage.text.size()};
        ProcessHeaders(anfrage);
    }
}

HTTPConnection::Halt HTTPConnection::Hindernis(int bedient) const
{
    if (socket_->bytesToWrite() >= SocketPuffer)
        return Halt::Senden;
    if (UeberAnteil() || g_unterwegs >= Grenzen().antwortGrenze)
        return Halt::Antworten;
    if (!DarfBedienen())
        return Halt::Datenbank;
    if (bedient >= AnfragenJeRunde || RundeVorbei())
        return Halt::Runde;
    return Halt::Keiner;
}

void HTTPConnection::Halte(Halt halt)
{
    halt_ = halt;
    switch (halt) {
    case Halt::Senden:
        // Goes on when the peer has taken enough (Gesendet); meanwhile it
        // must keep taking.
        phase_ = Phase::Senden;
        NeuesFenster();
        break;
    case Halt::Antworten:
        // The wait is its group's: the clock runs from the first time.
        if (phase_ != Phase::Gehalten) {
            phase_ = Phase::Gehalten;
            frist_.setRemainingTime(Grenzen().kopfFristMs);
            NeuesFenster();
        }
        emit MussWarten(this);
        break;
    case Halt::Datenbank:
        emit MussWarten(this);
        break;
    case Halt::Runde:
        emit NaechsteRunde(this);
        break;
    case Halt::Keiner:
        return;
    }
    Vorausschau();
}

// After a request has been served, or serving it has thrown: its bytes are
// let go, the next request's clock starts, and what came meanwhile (the
// connection ended, or was to end) is carried out now.
void HTTPConnection::NachDemBedienen(qint64 bytes)
{
    Freigeben(bytes);
    ZaehleUnterwegs();
    if (loeschen_) {
        deleteLater();
        return;
    }
    if (beenden_) {
        beenden_ = false;
        Beende();
        return;
    }
    if (!geschlossen_)
        SetzeFrist();
}

void HTTPConnection::SetzeFrist()
{
    const Phase phase = leser_.KopfGelesen() ? Phase::Inhalt : leser_.Gepuffert() > 0 ? Phase::Kopf : Phase::Leerlauf;
    // A phase's clock runs from its beginning: more bytes do not restart it.
    if (phase == phase_)
        return;
    NeuePhase(phase);
    NeuesFenster();
    switch (phase) {
    case Phase::Leerlauf:
        frist_.setRemainingTime(Grenzen().leerlaufMs);
        break;
    case Phase::Kopf:
        frist_.setRemainingTime(Grenzen().kopfFristMs);
        break;
    case Phase::Inhalt:
        frist_.setRemainingTime(Grenzen().kopfFristMs + leser_.InhaltLaenge() * 1000 / Grenzen().mindestRate);
        break;
    case Phase::Neu:
    case Phase::Senden:
    case Phase::Gehalten:
        break;
    }
}

void HTTPConnection::NeuePhase(Phase phase)
{
    // A wait for the next request long enough to give way for ends what
    // the connection has had under way.
    if (phase_ == Phase::Leerlauf && phase != Phase::Leerlauf && fenster_.elapsed() >= Grenzen().stillstandMs)
        beschaeftigt_.start();
    phase_ = phase;
}

void HTTPConnection::Fortschritt(qint64 bytes)
{
    fensterBytes_ += bytes;
    if (fensterBytes_ >= MindestFortschritt)
        NeuesFenster();
}

void HTTPConnection::NeuesFenster()
{
    fenster_.start();
    fensterBytes_ = 0;
}

void HTTPConnection::PruefeFrist()
{
    // What waits to be sent must be taken steadily and in its time, also
    // once the connection is closing.
    const bool sendet = socket_->bytesToWrite() > 0;
    const bool zuLangsam = sendet && (sendeFrist_.hasExpired() || fenster_.elapsed() >= Grenzen().fortschrittMs);
    if (geschlossen_) {
        if (zuLangsam && socket_->IsConnected())
            socket_->abort(); // what was left to send was not taken in time
        return;
    }
    if (ProgrammHaelt())
        return;
    // Answers still going out are no idleness, however long they take.
    const bool ausgabe = phase_ == Phase::Senden || (phase_ == Phase::Leerlauf && sendet);
    const bool stillstand = phase_ == Phase::Inhalt && fenster_.elapsed() >= Grenzen().fortschrittMs;
    if (zuLangsam || stillstand || (!ausgabe && frist_.hasExpired()))
        Schliessen();
}

qint64 HTTPConnection::Stillstand() const
{
    if (geschlossen_ || ProgrammHaelt())
        return -1;
    return fenster_.elapsed();
}

bool HTTPConnection::KannWeichen() const
{
    return socket_->IsConnected() && !bedient_;
}

qint64 HTTPConnection::Beschaeftigt() const
{
    if (phase_ == Phase::Leerlauf && fenster_.elapsed() >= Grenzen().stillstandMs)
        return 0;
    return beschaeftigt_.elapsed();
}

bool HTTPConnection::WartetNachAntwort() const
{
    return beantwortet_ && !geschlossen_ && phase_ == Phase::Leerlauf && socket_->bytesToWrite() == 0;
}

bool HTTPConnection::ProgrammHaelt() const
{
    // Held back by a full socket or its group's answers, the peer is the one
    // to go on.
    return bedient_ || halt_ == Halt::Datenbank || halt_ == Halt::Runde;
}

void HTTPConnection::ProcessHeaders(const HTTPAnfragen::Anfrage& anfrage)
{
    std::optional<QByteArray> antwort;
    {
        BedienScope bedient(bedient_);
        antwort = Grenzen().antwort(anfrage);
    }
    if (antwort && !geschlossen_) {
        Schreibe(*antwort);
        beantwortet_ = true;
    }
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
        // Only an answer that succeeded is repeated: the phone's retry of a
        // command that failed (the database away, busy) runs it again.
        if (LetztSyncRueck == Fehler) {
            LetztSyncParameter.clear();
            LetztSyncRueck.clear();
            return QByteArray(Fehler);
        }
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
    // peer has taken the rest, at the least rate from now on.
    socket_->write(bytes);
    ZaehleUnterwegs();
    if (const qint64 wartet = socket_->bytesToWrite(); wartet > 0)
        sendeFrist_.setRemainingTime(Grenzen().kopfFristMs + wartet * 1000 / Grenzen().mindestRate);
}

void HTTPConnection::Schliessen()
{
    Verwerfen();
    socket_->abort();
    Loesche();
}

void HTTPConnection::Beende()
{
    if (geschlossen_)
        return;
    if (bedient_) {
        beenden_ = true;
        return;
    }
    Verwerfen();
    SchliesseNachSenden();
}

void HTTPConnection::Abweisen()
{
    // The rest of the stream cannot be cut into requests: the refusal goes
    // out and the connection is closed once it has been written; whatever the
    // peer still sends is not read.
    Verwerfen();
    Schreibe(Antwortbytes(QByteArray(Synchronisieren::Fehler)));
    SchliesseNachSenden();
}

void HTTPConnection::SchliesseNachSenden()
{
    // The rest must go within the limits on sending (PruefeFrist): a peer
    // that takes nothing would keep the connection forever.
    NeuesFenster();
    socket_->disconnectFromHost();
}

void HTTPConnection::Verwerfen()
{
    // The request being served, if any, is let go once it is answered.
    geschlossen_ = true;
    Freigeben(leser_.Gepuffert() + (offen_ ? offen_->text.size() : 0));
    leser_ = HTTPAnfragen();
    offen_.reset();
    halt_ = Halt::Keiner;
}

void HTTPConnection::Loesche()
{
    // Not under the feet of a request being served: whatever it runs (an
    // event loop) may end the connection.
    if (bedient_)
        loeschen_ = true;
    else
        deleteLater();
}
