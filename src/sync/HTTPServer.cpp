#include "sync/HTTPServer.h"

#include "foundation/Debug.h"
#include "foundation/StringUtils.h"
#include "platform/Sockets.h"
#include "platform/Texts.h"
#include "platform/UserSeam.h"
#include "sync/HTTPConnection.h"

#include <QAbstractEventDispatcher>

#include <algorithm>
#include <utility>

int HTTPServer::GroessteZahl = 1024;
int HTTPServer::GroessteZahlProPeer = 16;
int HTTPServer::GroessteZahlGehalten = 1024;
int HTTPServer::HalteMs = 1000;
int HTTPServer::StillstandMs = 1000;
bool HTTPServer::LoopbackEinPeer = true;

ZOLVO_TEXT(HTTPServer, ResFehler_, "Beim Starten des Servers ist der Fehler ^1 aufgetreten.")
ZOLVO_TEXT(HTTPServer, ResPortUngueltig_,
           "The port of the direct synchronization must be a number from 1 to 65535.\n\n"
           "The synchronization server was not started. Please correct the port in the preferences.")

QString HTTPServer::ResFehler()
{
    return ResFehler_();
}

QString HTTPServer::ResPortUngueltig()
{
    return ResPortUngueltig_();
}

HTTPServer::HTTPServer(QObject* parent) : QTcpServer(parent), sockets_(new fw::SocketSet(this))
{
    // The phone opens a few connections at once; a load of clients should
    // meet a queue, not refused connects.
    setListenBacklogSize(128);
    // A turn of the event loop ends when the loop has nothing left to do
    // and waits; under a flood it never waits, and the turn the queue's
    // timer begins ends it (NaechsteRunde).
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(thread()))
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, [] { HTTPConnection::NeueRunde(); });
    warten_.setInterval(WarteIntervallMs);
    connect(&warten_, &QTimer::timeout, this, &HTTPServer::BedieneWartende);
    // Once the events that came meanwhile have been handled.
    runde_.setInterval(0);
    connect(&runde_, &QTimer::timeout, this, &HTTPServer::NaechsteRunde);
    connect(&fristen_, &QTimer::timeout, this, &HTTPServer::PruefeFristen);
    loslassen_.setSingleShot(true);
    connect(&loslassen_, &QTimer::timeout, this, [this] { LasseLos(false); });
    connect(this, &QTcpServer::acceptError, this, &HTTPServer::AnnahmeFehler);
}

HTTPServer::~HTTPServer()
{
    LasseLos(true);
}

bool HTTPServer::Listen(quint16 port)
{
    StopListening();
    // The connections served and those held, besides the program's own
    // files; a session's usual limit of 1,024 would stop accepting first.
    fw::EnsureDescriptorLimit(GroessteZahl + GroessteZahlGehalten + 1024);
    if (listen(QHostAddress::Any, port))
        return true;
    Error(int(serverError()));
    return false;
}

void HTTPServer::StopListening()
{
    close();
    LasseLos(true);
    for (HTTPConnection* connection : verbindungen_)
        connection->Beende();
}

void HTTPServer::Error(int code)
{
    StopListening();
    fw::Seam().MessageBox(StringUtils::ErsetzeText(ResFehler(), QString::number(code)));
}

std::optional<quint16> HTTPServer::PortAusText(const QString& text)
{
    // As a number is read from text: blanks before it and a sign are taken,
    // reading stops at the first character that is no digit.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negativ = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negativ = text[i++] == QLatin1Char('-');
    qint64 zahl = 0;
    bool ziffern = false;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        ziffern = true;
        zahl = zahl * 10 + (text[i].unicode() - '0');
        if (zahl > 65535)
            return std::nullopt;
    }
    if (!ziffern || negativ || zahl == 0)
        return std::nullopt;
    return quint16(zahl);
}

QHostAddress HTTPServer::Peer(const QHostAddress& adresse)
{
    QHostAddress a = adresse;
    a.setScopeId(QString());
    bool v4 = false;
    const quint32 ip4 = a.toIPv4Address(&v4); // also an IPv4-mapped IPv6 address
    // Not the unspecified address of IPv6, which Qt gives as 0.0.0.0: it is
    // the peer of the IPv6 addresses of its /64.
    v4 = v4 && a != QHostAddress(QHostAddress::AnyIPv6);
    if (v4)
        a = QHostAddress(ip4);
    // Loopback stands for itself when it is not one peer: ::1 is no address
    // of a /64 of the network.
    if (a.isLoopback())
        return LoopbackEinPeer ? QHostAddress(QHostAddress::LocalHost) : a;
    if (v4 || a.protocol() != QAbstractSocket::IPv6Protocol)
        return a;
    Q_IPV6ADDR netz = a.toIPv6Address();
    std::fill(std::begin(netz.c) + 8, std::end(netz.c), quint8(0));
    return QHostAddress(netz);
}

bool HTTPServer::PeerErlaubt(const QHostAddress& adresse)
{
    const QHostAddress a = Peer(adresse);
    static const std::pair<QHostAddress, int> Netze[] = {
        QHostAddress::parseSubnet(QStringLiteral("127.0.0.0/8")),
        QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8")),
        QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12")),
        QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")),
        QHostAddress::parseSubnet(QStringLiteral("169.254.0.0/16")),
        QHostAddress::parseSubnet(QStringLiteral("::1/128")),
        QHostAddress::parseSubnet(QStringLiteral("fc00::/7")),
        QHostAddress::parseSubnet(QStringLiteral("fe80::/10")),
    };
    return std::any_of(std::begin(Netze), std::end(Netze),
                       [&](const std::pair<QHostAddress, int>& netz) { return a.isInSubnet(netz); });
}

void HTTPServer::incomingConnection(qintptr descriptor)
{
    annahmeGestoert_ = false;
    // Decided before a socket is made: refusing a flood of connections must
    // cost little.
    const QHostAddress adresse = fw::PeerAddress(descriptor);
    if (!PeerErlaubt(adresse)) {
        if (!adresse.isNull())
            Debug::SchreibeDebug(
                QStringLiteral("Synchronisation: connection from %1 refused (not in the local network)")
                    .arg(adresse.toString()));
        Abweisen(descriptor);
        return;
    }
    const QHostAddress peer = Peer(adresse);
    std::shared_ptr<HTTPConnection::PeerKonto> konto = peers_.value(peer);
    if (konto && konto->verbindungen >= GroessteZahlProPeer) {
        Abweisen(descriptor);
        return;
    }
    if (ActiveConnections() >= GroessteZahl) {
        HTTPConnection* opfer = Stillste();
        if (!opfer) {
            Abweisen(descriptor);
            return;
        }
        // Its place is free once it is gone.
        opfer->Schliessen();
    }
    // Not one of Qt's sockets: each of those is a descriptor that every turn
    // of the event loop looks at, which with a thousand idle connections
    // open costs more than serving the requests.
    fw::StreamSocket* socket = sockets_->Add(descriptor);
    if (!socket)
        return;
    if (!konto) {
        konto = std::make_shared<HTTPConnection::PeerKonto>();
        peers_.insert(peer, konto);
    }
    ++konto->verbindungen;
    auto* connection = new HTTPConnection(socket, konto, this);
    verbindungen_.push_back(connection);
    connect(connection, &QObject::destroyed, this, [this, connection, peer] { Entfernt(connection, peer); });
    connect(connection, &HTTPConnection::MussWarten, this, &HTTPServer::Wartet);
    connect(connection, &HTTPConnection::NaechsteRunde, this, &HTTPServer::Einreihen);
    if (!fristen_.isActive()) {
        // Often enough that a limit is kept to a small part of itself.
        const int kuerzeste =
            std::min({HTTPConnection::KopfFristMs, HTTPConnection::LeerlaufMs, HTTPConnection::FortschrittMs});
        fristen_.start(std::clamp(kuerzeste / 4, 10, 250));
    }
}

void HTTPServer::Abweisen(qintptr descriptor)
{
    // Closed at once, the peer would be back at once: refusing a peer that
    // reconnects in a loop would take the time that serves the others.
    if (int(abgewiesen_.size()) >= GroessteZahlGehalten) {
        fw::CloseDescriptor(descriptor);
        return;
    }
    abgewiesen_.push_back({descriptor, QDeadlineTimer(HalteMs)});
    if (!loslassen_.isActive())
        loslassen_.start(std::max<qint64>(0, abgewiesen_.front().bis.remainingTime()));
}

void HTTPServer::LasseLos(bool alle)
{
    // All are held for the same time: the first to go stand in front.
    while (!abgewiesen_.empty() && (alle || abgewiesen_.front().bis.hasExpired())) {
        fw::CloseDescriptor(abgewiesen_.front().descriptor);
        abgewiesen_.pop_front();
    }
    if (abgewiesen_.empty())
        loslassen_.stop();
    else
        loslassen_.start(std::max<qint64>(0, abgewiesen_.front().bis.remainingTime()));
}

void HTTPServer::AnnahmeFehler()
{
    // Qt has stopped accepting. Mostly the descriptors have run out: the
    // held ones go first, and the pending connections get another try soon.
    if (!annahmeGestoert_)
        Debug::SchreibeDebug(QStringLiteral("Synchronisation: accepting a connection failed: %1").arg(errorString()));
    annahmeGestoert_ = true;
    LasseLos(true);
    QTimer::singleShot(WiederAnnehmenMs, this, [this] {
        if (isListening())
            resumeAccepting();
    });
}

void HTTPServer::Entfernt(HTTPConnection* connection, const QHostAddress& peer)
{
    verbindungen_.erase(std::find(verbindungen_.begin(), verbindungen_.end(), connection));
    const auto konto = peers_.find(peer);
    if (konto != peers_.end() && --(*konto)->verbindungen <= 0)
        peers_.erase(konto);
    if (verbindungen_.empty())
        fristen_.stop();
}

HTTPConnection* HTTPServer::Stillste() const
{
    HTTPConnection* stillste = nullptr;
    qint64 laengste = StillstandMs - 1;
    for (HTTPConnection* connection : verbindungen_) {
        const qint64 stillstand = connection->Stillstand();
        if (stillstand > laengste) {
            laengste = stillstand;
            stillste = connection;
        }
    }
    return stillste;
}

void HTTPServer::PruefeFristen()
{
    // A connection closed here is deleted later: the list stays as it is.
    for (HTTPConnection* connection : std::vector<HTTPConnection*>(verbindungen_))
        connection->PruefeFrist();
}

void HTTPServer::Wartet(HTTPConnection* connection)
{
    if (std::find(wartende_.begin(), wartende_.end(), connection) == wartende_.end())
        wartende_.emplace_back(connection);
    if (!warten_.isActive())
        warten_.start();
}

namespace {

// Serves the connections of a list in their order while the condition
// holds; one that must wait again puts itself back at the end. They are
// taken from the list one by one: when serving one throws, the others are
// still there.
template <typename Bedingung> void BedieneDerReihe(std::deque<QPointer<HTTPConnection>>& liste, Bedingung weiter)
{
    for (size_t n = liste.size(); n > 0 && !liste.empty() && weiter(); --n) {
        const QPointer<HTTPConnection> connection = liste.front();
        liste.pop_front();
        if (connection)
            connection->Bediene();
    }
}

} // namespace

void HTTPServer::BedieneWartende()
{
    if (!HTTPConnection::DarfBedienen())
        return;
    BedieneDerReihe(wartende_, [] { return true; });
    if (wartende_.empty())
        warten_.stop();
}

void HTTPServer::Einreihen(HTTPConnection* connection)
{
    reihe_.emplace_back(connection);
    if (!runde_.isActive())
        runde_.start();
}

void HTTPServer::NaechsteRunde()
{
    // Those left from the last turn first, as long as this turn lasts.
    HTTPConnection::NeueRunde();
    BedieneDerReihe(reihe_, [] { return !HTTPConnection::RundeVorbei(); });
    if (reihe_.empty())
        runde_.stop();
}
