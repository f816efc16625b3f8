#include "sync/HTTPServer.h"

#include "foundation/Debug.h"
#include "foundation/StringUtils.h"
#include "platform/Sockets.h"
#include "platform/Texts.h"
#include "platform/UserSeam.h"
#include "sync/HTTPConnection.h"

#include <QTcpSocket>

#include <algorithm>
#include <utility>

int HTTPServer::GroessteZahl = 1024;
int HTTPServer::GroessteZahlProPeer = 16;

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

HTTPServer::HTTPServer(QObject* parent) : QTcpServer(parent)
{
    // The phone opens a few connections at once; a load of clients should
    // meet a queue, not refused connects.
    setListenBacklogSize(128);
    warten_.setInterval(WarteIntervallMs);
    connect(&warten_, &QTimer::timeout, this, &HTTPServer::BedieneWartende);
    connect(&fristen_, &QTimer::timeout, this, &HTTPServer::PruefeFristen);
}

HTTPServer::~HTTPServer() = default;

bool HTTPServer::Listen(quint16 port)
{
    StopListening();
    if (listen(QHostAddress::Any, port))
        return true;
    Error(int(serverError()));
    return false;
}

void HTTPServer::StopListening()
{
    close();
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
    // Decided before a socket is made: refusing a flood of connections must
    // cost little.
    const QHostAddress adresse = fw::PeerAddress(descriptor);
    if (!PeerErlaubt(adresse)) {
        if (!adresse.isNull())
            Debug::SchreibeDebug(
                QStringLiteral("Synchronisation: connection from %1 refused (not in the local network)")
                    .arg(adresse.toString()));
        fw::CloseDescriptor(descriptor);
        return;
    }
    const QHostAddress peer = Peer(adresse);
    if (ActiveConnections() >= GroessteZahl || proPeer_.value(peer) >= GroessteZahlProPeer) {
        fw::CloseDescriptor(descriptor);
        return;
    }
    auto* socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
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
