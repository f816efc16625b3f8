#include "sync/HTTPServer.h"

#include "foundation/Debug.h"
#include "foundation/StringUtils.h"
#include "platform/application/UserSeam.h"
#include "platform/network/Sockets.h"
#include "platform/text/Texts.h"
#include "sync/HTTPConnection.h"
#include "sync/HTTPServerForTests.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The limits in force: the program's, or those a test has set.
const HTTPServerForTests& Grenzen()
{
    return HTTPServerForTests::werte;
}

} // namespace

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
    // Once the events of this turn have been handled.
    annehmen_.setSingleShot(true);
    annehmen_.setInterval(0);
    connect(&annehmen_, &QTimer::timeout, this, &HTTPServer::WeiterAnnehmen);
    ohneRaum_.setSingleShot(true);
    ohneRaum_.setInterval(WiederAnnehmenMs);
    connect(&ohneRaum_, &QTimer::timeout, this, &HTTPServer::WeiterAnnehmen);
}

HTTPServer::~HTTPServer()
{
    // Before the listening socket closes with the base.
    delete annahme_;
    LasseLos(true);
}

bool HTTPServer::Listen(quint16 port)
{
    StopListening();
    // The connections served and those held, besides the program's own
    // files; a session's usual limit of 1,024 would stop accepting first.
    // Where the system allows fewer, the places and the held refusals share
    // what is left once the program's own files and EigeneDeskriptoren more
    // have theirs: the places two thirds.
    const int grenze = fw::EnsureDescriptorLimit(GroessteZahl + GroessteZahlGehalten + 1024);
    const qint64 frei = qint64(grenze) - fw::OpenDescriptors() - EigeneDeskriptoren;
    plaetzeFrei_ = int(std::clamp<qint64>(frei * 2 / 3, MindestPlaetze, GroessteZahl));
    gehaltenFrei_ = int(std::clamp<qint64>(frei - plaetzeFrei_, 0, GroessteZahlGehalten));
    if (!listen(QHostAddress::Any, port)) {
        Error(int(serverError()));
        return false;
    }
    // Accepted here, not by Qt: Qt tries again at once, again and again,
    // while the system has no descriptor for a connection.
    pauseAccepting();
    annahme_ = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
    connect(annahme_, &QSocketNotifier::activated, this, &HTTPServer::Annehmen);
    return true;
}

int HTTPServer::Plaetze() const
{
    return std::min(Grenzen().groessteZahl, plaetzeFrei_);
}

int HTTPServer::GehalteneHoechstens() const
{
    return std::min(Grenzen().groessteZahlGehalten, gehaltenFrei_);
}

void HTTPServer::StopListening()
{
    delete annahme_;
    annahme_ = nullptr;
    annehmen_.stop();
    ohneRaum_.stop();
    close();
    LasseLos(true);
    // A connection that ends at once leaves the list.
    for (HTTPConnection* connection : std::vector<HTTPConnection*>(verbindungen_))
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
    bool v4 = false;
    const quint32 ip4 = adresse.toIPv4Address(&v4); // also an IPv4-mapped IPv6 address
    // Not the unspecified address of IPv6, which Qt gives as 0.0.0.0.
    if (v4 && adresse != QHostAddress(QHostAddress::AnyIPv6))
        return QHostAddress(ip4);
    return adresse;
}

QHostAddress HTTPServer::Gruppe(const QHostAddress& adresse)
{
    const QHostAddress a = Peer(adresse);
    // Loopback stands for itself when it is not one group: ::1 is no
    // address of a /64 of the network.
    if (a.isLoopback())
        return Grenzen().loopbackEineGruppe ? QHostAddress(QHostAddress::LocalHost) : a;
    if (a.protocol() != QAbstractSocket::IPv6Protocol)
        return a;
    Q_IPV6ADDR netz = a.toIPv6Address();
    std::fill(std::begin(netz.c) + 8, std::end(netz.c), quint8(0));
    QHostAddress gruppe(netz);
    gruppe.setScopeId(a.scopeId()); // fe80::/64 of one interface is not that of another
    return gruppe;
}

bool HTTPServer::PeerErlaubt(const QHostAddress& adresse)
{
    QHostAddress a = Peer(adresse);
    a.setScopeId(QString());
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

void HTTPServer::Annehmen()
{
    for (int i = 0; i < AnnahmenJeRunde; ++i) {
        fw::Accepted was = fw::Accepted::NoneWaiting;
        const qintptr descriptor = fw::Accept(socketDescriptor(), was);
        switch (was) {
        case fw::Accepted::Connection:
            annahmeGestoert_ = false;
            Aufnehmen(descriptor);
            continue;
        case fw::Accepted::Lost:
            continue;
        case fw::Accepted::NoneWaiting:
            return;
        case fw::Accepted::NoRoom:
            OhneRaum();
            return;
        }
    }
    // The turn's share taken: the rest once the events of this turn have
    // been handled.
    annahme_->setEnabled(false);
    annehmen_.start();
}

void HTTPServer::OhneRaum()
{
    // Mostly the descriptors have run out: the held ones go first, and
    // accepting pauses until a connection ends or a moment has passed.
    if (!annahmeGestoert_)
        Debug::SchreibeDebug(QStringLiteral("Synchronisation: accepting a connection failed: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno))));
    annahmeGestoert_ = true;
    annahme_->setEnabled(false);
    annehmen_.stop();
    ohneRaum_.start();
    LasseLos(true);
}

void HTTPServer::WeiterAnnehmen()
{
    ohneRaum_.stop();
    annehmen_.stop();
    if (annahme_)
        annahme_->setEnabled(true);
}

void HTTPServer::Aufnehmen(qintptr descriptor)
{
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
    // Named with their scopes, which QHostAddress does not compare.
    const QString peer = Peer(adresse).toString();
    const QString gruppe = Gruppe(adresse).toString();
    const auto belegt = gruppen_.constFind(gruppe);
    if (belegt != gruppen_.cend() && int(belegt->peers.value(peer).size()) >= Grenzen().groessteZahlProPeer) {
        Abweisen(descriptor);
        return;
    }
    if (ActiveConnections() >= Plaetze()) {
        HTTPConnection* opfer = Platz(gruppe, peer);
        if (!opfer) {
            Abweisen(descriptor);
            return;
        }
        opfer->Schliessen(); // leaves the lists at once
    }
    // Not one of Qt's sockets: each of those is a descriptor that every turn
    // of the event loop looks at, which with a thousand idle connections
    // open costs more than serving the requests.
    fw::StreamSocket* socket = sockets_->Add(descriptor);
    if (!socket)
        return;
    Belegung& belegung = gruppen_[gruppe];
    if (!belegung.konto)
        belegung.konto = std::make_shared<HTTPConnection::GruppenKonto>(gruppe);
    auto* connection = new HTTPConnection(socket, belegung.konto, this);
    ++belegung.verbindungen;
    belegung.peers[peer].push_back(connection);
    verbindungen_.push_back(connection);
    connect(connection, &HTTPConnection::Beendet, this,
            [this, gruppe, peer](HTTPConnection* c) { Entfernt(c, gruppe, peer); });
    connect(connection, &HTTPConnection::MussWarten, this, &HTTPServer::Wartet);
    connect(connection, &HTTPConnection::BrauchtRaum, this, &HTTPServer::MacheRaum);
    connect(connection, &HTTPConnection::NaechsteRunde, this, &HTTPServer::Einreihen);
    if (!fristen_.isActive()) {
        // Often enough that a limit is kept to a small part of itself.
        const int kuerzeste = std::min({Grenzen().kopfFristMs, Grenzen().leerlaufMs, Grenzen().fortschrittMs});
        fristen_.start(std::clamp(kuerzeste / 4, 10, 250));
    }
}

namespace {

// Of connections, the one that can give way and has made no progress for
// the longest time, at least so long.
template <typename Liste> HTTPConnection* Stillste(const Liste& verbindungen, qint64 mindestens)
{
    HTTPConnection* stillste = nullptr;
    qint64 laengste = mindestens - 1;
    for (HTTPConnection* connection : verbindungen) {
        const qint64 stillstand = connection->KannWeichen() ? connection->Stillstand() : -2;
        if (stillstand > laengste) {
            laengste = stillstand;
            stillste = connection;
        }
    }
    return stillste;
}

// Of the addresses of a group, the one holding the most places.
const std::vector<HTTPConnection*>* Meiste(const QHash<QString, std::vector<HTTPConnection*>>& peers)
{
    const std::vector<HTTPConnection*>* meiste = nullptr;
    for (const std::vector<HTTPConnection*>& verbindungen : peers)
        if (!meiste || verbindungen.size() > meiste->size())
            meiste = &verbindungen;
    return meiste;
}

// Instead of a connection that has been answered and waits for its next
// request (the phone keeps its connection so), one of its group that can
// give way and has been busy as long, or whose address holds more of the
// group's places: of those, the address holding the most first, and of
// that its connection stillest. Where the connection was chosen for its
// address holding the most (gleichViele), only one of an address holding as
// many goes instead: a neighbour holding fewer keeps its places.
HTTPConnection* Statt(HTTPConnection* opfer, const QHash<QString, std::vector<HTTPConnection*>>& peers,
                      bool gleichViele)
{
    if (!opfer || !opfer->WartetNachAntwort())
        return opfer;
    const qint64 wartet = opfer->Stillstand();
    size_t eigene = 0;
    for (const std::vector<HTTPConnection*>& verbindungen : peers)
        if (std::find(verbindungen.begin(), verbindungen.end(), opfer) != verbindungen.end())
            eigene = verbindungen.size();
    HTTPConnection* statt = nullptr;
    size_t meiste = 0;
    qint64 laengste = -2;
    for (const std::vector<HTTPConnection*>& verbindungen : peers)
        for (HTTPConnection* c : verbindungen) {
            if (c == opfer || !c->KannWeichen() || (gleichViele && verbindungen.size() < eigene) ||
                (verbindungen.size() <= eigene && c->Beschaeftigt() < wartet))
                continue;
            const qint64 stillstand = c->Stillstand();
            if (verbindungen.size() > meiste || (verbindungen.size() == meiste && stillstand > laengste)) {
                statt = c;
                meiste = verbindungen.size();
                laengste = stillstand;
            }
        }
    return statt ? statt : opfer;
}

} // namespace

HTTPConnection* HTTPServer::Platz(const QString& gruppe, const QString& peer) const
{
    // Every place is taken: the group holding the most gives way to one
    // that holds at least two fewer, its address holding the most first,
    // and of that its connection stillest (one held back by the program
    // too, -1).
    const Belegung* eigene = nullptr;
    const Belegung* groesste = nullptr;
    for (auto it = gruppen_.cbegin(); it != gruppen_.cend(); ++it) {
        if (it.key() == gruppe)
            eigene = &*it;
        if (!groesste || it->verbindungen > groesste->verbindungen)
            groesste = &*it;
    }
    const int eigeneZahl = eigene ? eigene->verbindungen : 0;
    if (groesste && groesste != eigene && groesste->verbindungen > eigeneZahl + 1)
        return Statt(Stillste(*Meiste(groesste->peers), -1), groesste->peers, true);
    if (!eigene)
        return nullptr;
    // Within the group the same between its addresses; else a connection of
    // the group that has been still long enough.
    const std::vector<HTTPConnection*>* meiste = Meiste(eigene->peers);
    if (meiste->size() > eigene->peers.value(peer).size() + 1)
        return Statt(Stillste(*meiste, -1), eigene->peers, true);
    HTTPConnection* stillste = nullptr;
    qint64 laengste = -1;
    for (const std::vector<HTTPConnection*>& verbindungen : eigene->peers)
        if (HTTPConnection* c = Stillste(verbindungen, Grenzen().stillstandMs); c && c->Stillstand() > laengste) {
            laengste = c->Stillstand();
            stillste = c;
        }
    return Statt(stillste, eigene->peers, false);
}

void HTTPServer::Abweisen(qintptr descriptor)
{
    // Closed at once, the peer would be back at once: refusing a peer that
    // reconnects in a loop would take the time that serves the others.
    if (int(abgewiesen_.size()) >= GehalteneHoechstens()) {
        fw::CloseDescriptor(descriptor);
        return;
    }
    abgewiesen_.push_back({descriptor, QDeadlineTimer(Grenzen().halteMs)});
    if (!loslassen_.isActive())
        loslassen_.start(std::max<qint64>(0, abgewiesen_.front().bis.remainingTime()));
}

void HTTPServer::LasseLos(bool alle)
{
    // All are held for the same time: the first to go stand in front.
    bool frei = false;
    while (!abgewiesen_.empty() && (alle || abgewiesen_.front().bis.hasExpired())) {
        fw::CloseDescriptor(abgewiesen_.front().descriptor);
        abgewiesen_.pop_front();
        frei = true;
    }
    // Descriptors are free again for the connections waiting meanwhile.
    if (frei && !alle && ohneRaum_.isActive())
        WeiterAnnehmen();
    if (abgewiesen_.empty())
        loslassen_.stop();
    else
        loslassen_.start(std::max<qint64>(0, abgewiesen_.front().bis.remainingTime()));
}

void HTTPServer::Entfernt(HTTPConnection* connection, const QString& gruppe, const QString& peer)
{
    const auto raus = std::find(verbindungen_.begin(), verbindungen_.end(), connection);
    if (raus == verbindungen_.end())
        return;
    verbindungen_.erase(raus);
    const auto belegt = gruppen_.find(gruppe);
    if (belegt != gruppen_.end()) {
        std::vector<HTTPConnection*>& vom = belegt->peers[peer];
        vom.erase(std::remove(vom.begin(), vom.end(), connection), vom.end());
        if (vom.empty())
            belegt->peers.remove(peer);
        if (--belegt->verbindungen <= 0)
            gruppen_.erase(belegt);
    }
    if (verbindungen_.empty())
        fristen_.stop();
    // Its descriptor is free again.
    if (ohneRaum_.isActive())
        WeiterAnnehmen();
}

void HTTPServer::PruefeFristen()
{
    for (auto it = gewichen_.begin(); it != gewichen_.end();)
        it = it->hasExpired() ? gewichen_.erase(it) : std::next(it);
    // A connection closed here leaves the list: a copy is gone through.
    for (HTTPConnection* connection : std::vector<HTTPConnection*>(verbindungen_))
        connection->PruefeFrist();
    while (HTTPConnection::Unterwegs() > Grenzen().antwortGrenze) {
        HTTPConnection* opfer = Ueberhang(HTTPConnection::Anteil(), false);
        if (!opfer)
            break;
        opfer->Schliessen();
    }
}

void HTTPServer::MacheRaum(HTTPConnection* fragend)
{
    // A group that has given way takes no room from others for as long as
    // an idle connection stays: its request waits for room, its clock
    // running, as one beyond its share does. Otherwise hosts that never take
    // their answers would throw each other's away, the processor building
    // answers for nothing while other hosts wait for their turn.
    const QString& gruppe = fragend->Konto()->name;
    if (const auto gewichen = gewichen_.constFind(gruppe); gewichen != gewichen_.cend()) {
        if (!gewichen->hasExpired())
            return;
        gewichen_.erase(gewichen);
    }
    // The asking group shares too: one with nothing under way yet is one
    // more among those with answers. What the others hold beyond their
    // shares gives way, to the last answer, until the total leaves room.
    const int neu = fragend->Konto()->unterwegs == 0 ? 1 : 0;
    while (HTTPConnection::Unterwegs() >= Grenzen().antwortGrenze) {
        HTTPConnection* opfer = Ueberhang(HTTPConnection::Anteil(neu), true);
        if (!opfer)
            break;
        gewichen_.insert(opfer->Konto()->name, QDeadlineTimer(Grenzen().leerlaufMs));
        opfer->Schliessen();
    }
}

HTTPConnection* HTTPServer::Ueberhang(qint64 anteil, bool fuerRaum) const
{
    // Of the groups beyond their share (with answers on more than one
    // connection, unless it is for room: then its last may go too), the one
    // holding the most; of it, the connection holding the most.
    qint64 meiste = 0;
    HTTPConnection* opfer = nullptr;
    for (const Belegung& belegung : gruppen_) {
        if (belegung.konto->unterwegs <= std::max(anteil, meiste))
            continue;
        HTTPConnection* groesste = nullptr;
        int mitAntworten = 0;
        for (const std::vector<HTTPConnection*>& verbindungen : belegung.peers)
            for (HTTPConnection* connection : verbindungen)
                if (connection->Unsent() > 0 && connection->KannWeichen()) {
                    ++mitAntworten;
                    if (!groesste || connection->Unsent() > groesste->Unsent())
                        groesste = connection;
                }
        if (mitAntworten > (fuerRaum ? 0 : 1)) {
            meiste = belegung.konto->unterwegs;
            opfer = groesste;
        }
    }
    return opfer;
}

void HTTPServer::Wartet(HTTPConnection* connection)
{
    // Only Bediene, called from here, holds a request back again: a
    // connection is in the list once.
    wartende_.Hinten(connection);
    if (!warten_.isActive())
        warten_.start();
}

namespace {

// Serves the connections of a list in their turn while the condition holds;
// one that must wait again puts itself back at the end. They are taken from
// the list one by one: when serving one throws, the others are still there.
template <typename Reihe, typename Bedingung> void BedieneDerReihe(Reihe& liste, Bedingung weiter)
{
    for (size_t n = liste.Groesse(); n > 0 && !liste.Leer() && weiter(); --n)
        if (const QPointer<HTTPConnection> connection = liste.Vorne())
            connection->Bediene();
}

} // namespace

void HTTPServer::BedieneWartende()
{
    if (!HTTPConnection::DarfBedienen())
        return;
    BedieneDerReihe(wartende_, [] { return true; });
    if (wartende_.Leer())
        warten_.stop();
}

void HTTPServer::Einreihen(HTTPConnection* connection)
{
    reihe_.Hinten(connection);
    if (!runde_.isActive())
        runde_.start();
}

void HTTPServer::NaechsteRunde()
{
    // Those left from the last turn first, as long as this turn lasts.
    HTTPConnection::NeueRunde();
    BedieneDerReihe(reihe_, [] { return !HTTPConnection::RundeVorbei(); });
    if (reihe_.Leer())
        runde_.stop();
}

void HTTPServer::Reihe::Hinten(HTTPConnection* connection)
{
    const std::shared_ptr<HTTPConnection::GruppenKonto>& gruppe = connection->Konto();
    auto schlange = index_.value(gruppe.get(), schlangen_.end());
    if (schlange == schlangen_.end()) {
        schlange = schlangen_.insert(schlangen_.end(), Schlange{gruppe, {}});
        index_.insert(gruppe.get(), schlange);
    }
    schlange->wartende.emplace_back(connection);
    ++groesse_;
}

QPointer<HTTPConnection> HTTPServer::Reihe::Vorne()
{
    if (schlangen_.empty())
        return nullptr;
    Schlange& vorne = schlangen_.front();
    const QPointer<HTTPConnection> connection = vorne.wartende.front();
    vorne.wartende.pop_front();
    --groesse_;
    // The group's next waits for the other groups' turns.
    if (vorne.wartende.empty()) {
        index_.remove(vorne.gruppe.get());
        schlangen_.pop_front();
    } else {
        schlangen_.splice(schlangen_.end(), schlangen_, schlangen_.begin());
    }
    return connection;
}
