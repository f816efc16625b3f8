#include "platform/network/Sockets.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace fw {

QHostAddress PeerAddress(qintptr descriptor)
{
    sockaddr_storage adresse{};
    socklen_t laenge = sizeof adresse;
    if (getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&adresse), &laenge) != 0)
        return QHostAddress();
    return QHostAddress(reinterpret_cast<const sockaddr*>(&adresse));
}

void CloseDescriptor(qintptr descriptor)
{
    ::close(int(descriptor));
}

int EnsureDescriptorLimit(int count)
{
    // A limit the system does not tell is taken for none: nothing is sized
    // down on a guess.
    rlimit grenze{};
    if (getrlimit(RLIMIT_NOFILE, &grenze) != 0)
        return std::numeric_limits<int>::max();
    const rlimit vorher = grenze;
    const rlim_t soll = rlim_t(count);
    if (grenze.rlim_cur != RLIM_INFINITY && grenze.rlim_cur < soll) {
        grenze.rlim_cur = grenze.rlim_max == RLIM_INFINITY ? soll : std::min(soll, grenze.rlim_max);
        if (setrlimit(RLIMIT_NOFILE, &grenze) != 0)
            grenze = vorher;
    }
    if (grenze.rlim_cur == RLIM_INFINITY || grenze.rlim_cur > rlim_t(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(grenze.rlim_cur);
}

int OpenDescriptors()
{
    DIR* ordner = opendir("/proc/self/fd");
    if (!ordner)
        return 0;
    int anzahl = 0;
    while (const dirent* eintrag = readdir(ordner))
        anzahl += eintrag->d_name[0] != '.';
    closedir(ordner);
    return anzahl - 1; // the folder's own
}

qintptr Accept(qintptr listening, Accepted& what)
{
    const int fd = accept4(int(listening), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
        what = Accepted::Connection;
        return fd;
    }
    switch (errno) {
    case EAGAIN:
#if EAGAIN != EWOULDBLOCK
    case EWOULDBLOCK:
#endif
        what = Accepted::NoneWaiting;
        break;
    // The connection (reset, or its network gone) or the call (a signal),
    // not the listening socket.
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case EPERM:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ETIMEDOUT:
        what = Accepted::Lost;
        break;
    default: // EMFILE, ENFILE, ENOBUFS, ENOMEM, and a socket that fails
        what = Accepted::NoRoom;
        break;
    }
    return -1;
}

namespace {

// What one turn reads of a socket at most: the others get their turn too.
constexpr qint64 LeseStueck = 64 * 1024;
// The events taken from the system in one turn.
constexpr int EreignisseJeRunde = 64;
// The pieces handed to the system in one call: more than it takes at once
// from a socket that keeps little unsent (setSystemSendQueue).
constexpr int TeileJeAufruf = 32;

enum class Schritt { Weiter, Spaeter, Ende };

// What a send or receive that gave n, with the errno it left, means for the
// loop around it: go on, wait for the system, or the connection has ended (0
// from a receive: the peer has closed).
Schritt Nach(ssize_t n, int fehler)
{
    if (n > 0 || (n < 0 && fehler == EINTR))
        return Schritt::Weiter;
    if (n < 0 && (fehler == EAGAIN || fehler == EWOULDBLOCK))
        return Schritt::Spaeter;
    return Schritt::Ende;
}

} // namespace

// ------------------------------------------------------------------ SocketSet

SocketSet::SocketSet(QObject* parent) : QObject(parent), epoll_(epoll_create1(EPOLL_CLOEXEC))
{
    if (epoll_ < 0)
        return;
    melder_ = new QSocketNotifier(epoll_, QSocketNotifier::Read, this);
    connect(melder_, &QSocketNotifier::activated, this, &SocketSet::Bereit);
}

SocketSet::~SocketSet()
{
    // Sockets that outlive the set keep their descriptors until they go.
    delete melder_;
    if (epoll_ >= 0)
        ::close(epoll_);
}

StreamSocket* SocketSet::Add(qintptr descriptor, QObject* parent)
{
    const int fd = int(descriptor);
    const int flags = fcntl(fd, F_GETFL);
    if (epoll_ < 0 || flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    // Events name the socket by a number of its own, not by its
    // descriptor: a socket ended while this turn's events are handed out
    // frees its descriptor for the next connection.
    const quint64 nummer = ++naechste_;
    epoll_event ereignis{};
    ereignis.events = EPOLLIN;
    ereignis.data.u64 = nummer;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ereignis) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto* socket = new StreamSocket(this, fd, nummer, parent);
    socket->beobachtet_ = EPOLLIN;
    sockets_.insert(nummer, socket);
    return socket;
}

bool SocketSet::Aendere(const StreamSocket& socket, std::uint32_t ereignisse)
{
    epoll_event ereignis{};
    ereignis.events = ereignisse;
    ereignis.data.u64 = socket.nummer_;
    return epoll_ctl(epoll_, EPOLL_CTL_MOD, socket.fd_, &ereignis) == 0;
}

void SocketSet::Vergiss(const StreamSocket& socket)
{
    // Taken out before it is closed: a child process between its fork and
    // its exec holds the descriptor open a moment longer, and its events
    // would find no socket. Events of this turn still to be handed out find
    // none either.
    epoll_ctl(epoll_, EPOLL_CTL_DEL, socket.fd_, nullptr);
    sockets_.remove(socket.nummer_);
}

void SocketSet::Bereit()
{
    epoll_event ereignisse[EreignisseJeRunde];
    const int n = epoll_wait(epoll_, ereignisse, EreignisseJeRunde, 0);
    for (int i = 0; i < n; ++i) {
        // Looked up for each event: a socket handled before may have ended
        // another one (a served request can run the event loop).
        if (StreamSocket* socket = sockets_.value(ereignisse[i].data.u64))
            socket->Ereignis(ereignisse[i].events);
    }
}

// --------------------------------------------------------------- StreamSocket

StreamSocket::StreamSocket(SocketSet* set, int fd, quint64 nummer, QObject* parent)
    : QIODevice(parent), set_(set), fd_(fd), nummer_(nummer)
{
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

StreamSocket::~StreamSocket()
{
    if (fd_ >= 0) {
        if (set_)
            set_->Vergiss(*this);
        ::close(fd_);
    }
}

qint64 StreamSocket::bytesAvailable() const
{
    return Gepuffert() + QIODevice::bytesAvailable();
}

qint64 StreamSocket::bytesToWrite() const
{
    return zuSchreiben_;
}

void StreamSocket::setReadBufferSize(qint64 size)
{
    grenze_ = std::max<qint64>(0, size);
    Beobachte();
}

void StreamSocket::setSystemSendQueue(int bytes)
{
    if (fd_ >= 0)
        setsockopt(fd_, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &bytes, sizeof bytes);
}

qint64 StreamSocket::readData(char* data, qint64 maxSize)
{
    const qint64 n = std::min(maxSize, Gepuffert());
    if (n <= 0)
        return fd_ >= 0 ? 0 : -1;
    std::copy_n(lesen_.constData() + lesenAnfang_, n, data);
    lesenAnfang_ += n;
    if (lesenAnfang_ == lesen_.size()) {
        lesen_.clear();
        lesenAnfang_ = 0;
    }
    // Room again: the system is asked for more.
    Beobachte();
    return n;
}

qint64 StreamSocket::writeData(const char* data, qint64 maxSize)
{
    if (fd_ < 0 || schliessend_)
        return -1;
    // Copied once, into pieces of their own: what is kept already is never
    // moved or grown, however many writes follow it.
    for (qint64 von = 0; von < maxSize; von += WritePiece)
        schreiben_.emplace_back(data + von, qsizetype(std::min<qint64>(WritePiece, maxSize - von)));
    zuSchreiben_ += maxSize;
    Sende();
    return maxSize;
}

void StreamSocket::disconnectFromHost()
{
    if (fd_ < 0)
        return;
    schliessend_ = true;
    Sende(); // ends it at once when nothing is left to send
}

void StreamSocket::abort()
{
    // While bytes wait here, what the system holds of them goes too: closed
    // the usual way, it would keep offering it to a peer that takes nothing,
    // for minutes. All handed over, it is delivered before the close.
    if (fd_ >= 0 && bytesToWrite() > 0) {
        const linger sofort{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &sofort, sizeof sofort);
    }
    Verwirf();
    Beende();
}

// Sends as much as the system takes now; false when the connection has
// ended (it broke, or it was closing and all has gone).
bool StreamSocket::Sende()
{
    while (fd_ >= 0 && bytesToWrite() > 0) {
        iovec teile[TeileJeAufruf];
        int anzahl = 0;
        for (auto stueck = schreiben_.begin(); stueck != schreiben_.end() && anzahl < TeileJeAufruf; ++stueck) {
            const qsizetype von = anzahl == 0 ? schreibenAnfang_ : 0;
            teile[anzahl++] = {const_cast<char*>(stueck->constData()) + von, size_t(stueck->size() - von)};
        }
        msghdr nachricht{};
        nachricht.msg_iov = teile;
        nachricht.msg_iovlen = size_t(anzahl);
        const ssize_t n = ::sendmsg(fd_, &nachricht, MSG_NOSIGNAL);
        const Schritt schritt = Nach(n, errno);
        if (n > 0)
            Gegangen(n);
        if (schritt == Schritt::Spaeter)
            break;
        if (schritt == Schritt::Ende) {
            Beende();
            return false;
        }
    }
    if (fd_ < 0)
        return false;
    if (bytesToWrite() == 0 && schliessend_) {
        Beende();
        return false;
    }
    Beobachte();
    return true;
}

// Lets go of the pieces that have gone to the system.
void StreamSocket::Gegangen(qint64 bytes)
{
    zuSchreiben_ -= bytes;
    qint64 gegangen = schreibenAnfang_ + bytes;
    while (!schreiben_.empty() && gegangen >= schreiben_.front().size()) {
        gegangen -= schreiben_.front().size();
        schreiben_.pop_front();
    }
    schreibenAnfang_ = qsizetype(gegangen);
}

void StreamSocket::Verwirf()
{
    schreiben_.clear();
    schreibenAnfang_ = 0;
    zuSchreiben_ = 0;
}

// Reads what has arrived, up to the buffer's limit; false when the
// connection has broken. The end of the peer's sending is noted and ends
// nothing: what is still to be sent goes out.
bool StreamSocket::Empfange()
{
    // What has been read goes before more is kept.
    lesen_.remove(0, lesenAnfang_);
    lesenAnfang_ = 0;
    // Received here and kept at its size: a buffer made room for the most
    // that may come, and freed again once it has been read, would take and
    // give back 64 KB of the heap for every small request, which the system
    // makes costly.
    char stueck[LeseStueck];
    qint64 gelesen = 0;
    while (fd_ >= 0 && !schliessend_ && !eingangZu_ && !Voll() && gelesen < LeseStueck) {
        const qint64 platz = std::min(LeseStueck - gelesen, grenze_ > 0 ? grenze_ - Gepuffert() : LeseStueck);
        const ssize_t n = ::recv(fd_, stueck, size_t(platz), 0);
        const Schritt schritt = Nach(n, errno);
        if (n > 0) {
            lesen_.append(stueck, qsizetype(n));
            gelesen += n;
        }
        if (n == 0)
            eingangZu_ = true;
        else if (schritt == Schritt::Ende)
            return false;
        if (schritt != Schritt::Weiter)
            break;
    }
    return true;
}

void StreamSocket::Ereignis(std::uint32_t ereignisse)
{
    const QPointer<StreamSocket> selbst(this);
    if (ereignisse & EPOLLOUT) {
        const qint64 vorher = bytesToWrite();
        if (!Sende())
            return;
        if (bytesToWrite() < vorher) {
            emit bytesWritten(vorher - bytesToWrite());
            if (!selbst || fd_ < 0)
                return;
        }
    }
    if (ereignisse & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
        const qint64 vorher = Gepuffert();
        const bool warZu = eingangZu_;
        const bool heil = Empfange() && !(ereignisse & (EPOLLERR | EPOLLHUP));
        if (Gepuffert() > vorher)
            emit readyRead();
        if (!selbst || fd_ < 0)
            return;
        // A reset, or both ways closed: nothing more can be sent, also when
        // reading the rest has been left for later (the buffer is full or
        // the reader is busy).
        if (!heil) {
            Beende();
            return;
        }
        if (eingangZu_ && !warZu) {
            emit readChannelFinished();
            if (!selbst || fd_ < 0)
                return;
        }
        Beobachte();
    }
}

// Tells the set what to watch: arrivals while there is room, the peer takes
// what it is sent, still sends itself and the socket is not closing; the way
// out while bytes wait to be sent. A reset is told whatever is watched.
void StreamSocket::Beobachte()
{
    if (fd_ < 0 || !set_)
        return;
    std::uint32_t soll = 0;
    if (!schliessend_ && !eingangZu_ && !Voll() && (grenze_ == 0 || bytesToWrite() < grenze_))
        soll |= EPOLLIN;
    if (bytesToWrite() > 0)
        soll |= EPOLLOUT;
    if (soll == beobachtet_)
        return;
    if (set_->Aendere(*this, soll))
        beobachtet_ = soll;
}

void StreamSocket::Beende()
{
    if (fd_ < 0)
        return;
    if (set_)
        set_->Vergiss(*this);
    ::close(fd_);
    fd_ = -1;
    beobachtet_ = 0;
    Verwirf();
    emit disconnected();
}

} // namespace fw
