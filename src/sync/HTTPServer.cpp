#include "sync/HTTPServer.h"

#include "foundation/Debug.h"
#include "foundation/StringUtils.h"
#include "platform/Sockets.h"
#include "platform/Texts.h"
#include "platform/UserSeam.h"
#include "sync/HTTPConnection.h"

#include <algorithm>
#include <utility>

int HTTPServer::GroessteZahl = 1024;
int HTTPServer::GroessteZahlProPeer = 16;
int HTTPServer::GroessteZahlGehalten = 1024;
int HTTPServer::HalteMs = 1000;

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
    warten_.setInterval(WarteIntervallMs);
    connect(&warten_, &QTimer::timeout, this, &HTTPServer::BedieneWartende);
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
    return v4 ? QHostAddress(ip4) : a;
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
    if (ActiveConnections() >= GroessteZahl || proPeer_.value(peer) >= GroessteZahlProPeer) {
        Abweisen(descriptor);
        return;
    }
    // Not one of Qt's sockets: each of those is a descriptor that every turn
    // of the event loop looks at, which with a thousand idle connections
    // open costs more than serving the requests.
    fw::StreamSocket* socket = sockets_->Add(descriptor);
    if (!socket)
        return;
    ++proPeer_[peer];
    auto* connection = new HTTPConnection(socket, this);
    verbindungen_.push_back(connection);
    connect(connection, &QObject::destroyed, this, [this, connection, peer] { Entfernt(connection, peer); });
    connect(connection, &HTTPConnection::WartetAufDatenbank, this, &HTTPServer::Wartet);
    if (!fristen_.isActive()) {
        // Often enough that a limit is kept to a small part of itself.
        fristen_.start(std::clamp(std::min(HTTPConnection::KopfFristMs, HTTPConnection::LeerlaufMs) / 4, 10, 250));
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
    if (--proPeer_[peer] <= 0)
        proPeer_.remove(peer);
    if (verbindungen_.empty())
        fristen_.stop();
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

void HTTPServer::BedieneWartende()
{
    if (!HTTPConnection::DarfBedienen())
        return;
    // In the order they began to wait; one that must wait again puts itself
    // back at the end.
    std::vector<QPointer<HTTPConnection>> liste;
    liste.swap(wartende_);
    for (const QPointer<HTTPConnection>& connection : liste)
        if (connection)
            connection->Bediene();
    if (wartende_.empty())
        warten_.stop();
}
