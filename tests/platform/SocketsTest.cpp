// Stream sockets watched through one descriptor, over a TCP connection on
// 127.0.0.1 as the sync server uses them: what is written arrives whole and
// before the close, also after the peer has ended its sending, reading stops
// at the buffer's limit and while the peer does not take what it is sent,
// and goes on when that changes, and a reset ends the socket.
#include "platform/network/Sockets.h"
#include "support/Werkzeuge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using testsupport::Laufe;
using testsupport::Warte;

QByteArray Muster(qsizetype n)
{
    QByteArray daten(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        daten[i] = char(i * 7 % 251);
    return daten;
}

class SocketsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const int lauscher = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t laenge = sizeof adresse;
        ASSERT_EQ(bind(lauscher, reinterpret_cast<sockaddr*>(&adresse), laenge), 0);
        ASSERT_EQ(listen(lauscher, 1), 0);
        ASSERT_EQ(getsockname(lauscher, reinterpret_cast<sockaddr*>(&adresse), &laenge), 0);
        peer_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(connect(peer_, reinterpret_cast<sockaddr*>(&adresse), laenge), 0);
        const int angenommen = accept4(lauscher, nullptr, nullptr, SOCK_CLOEXEC);
        close(lauscher);
        fcntl(peer_, F_SETFL, O_NONBLOCK);
        socket_ = set_.Add(angenommen);
        ASSERT_NE(socket_, nullptr);
        QObject::connect(socket_, &fw::StreamSocket::disconnected, [this] { ++beendet_; });
    }
    void TearDown() override
    {
        delete socket_;
        if (peer_ >= 0)
            close(peer_);
    }

    // Takes what the peer end has received; false once it has seen the end.
    bool PeerLiest(QByteArray& empfangen) { return testsupport::Empfange(peer_, empfangen); }
    // Sends from the peer end as much as the system takes now.
    void PeerSchreibt(const QByteArray& daten, qsizetype& gesendet)
    {
        while (gesendet < daten.size()) {
            const ssize_t n = send(peer_, daten.constData() + gesendet, size_t(daten.size() - gesendet), 0);
            if (n <= 0)
                return;
            gesendet += n;
        }
    }

    fw::SocketSet set_;
    fw::StreamSocket* socket_ = nullptr;
    int peer_ = -1;
    int beendet_ = 0;
};

TEST_F(SocketsTest, WhatIsWrittenArrivesWholeAndTheCloseComesAfterIt)
{
    const QByteArray daten = Muster(8 * 1024 * 1024);
    EXPECT_EQ(socket_->write(daten), daten.size());
    EXPECT_GT(socket_->bytesToWrite(), 0); // the system took a part only
    socket_->disconnectFromHost();
    EXPECT_EQ(beendet_, 0);
    QByteArray empfangen;
    EXPECT_TRUE(Warte([&] { return !PeerLiest(empfangen); }));
    EXPECT_EQ(empfangen.size(), daten.size());
    EXPECT_TRUE(empfangen == daten);
    EXPECT_EQ(beendet_, 1);
    EXPECT_FALSE(socket_->IsConnected());
}

// What had to wait for the peer is told as it leaves, to the byte: the
// sync server paces its answers by it.
TEST_F(SocketsTest, BytesThatWaitedAreToldAsTheyGo)
{
    qint64 gemeldet = 0;
    QObject::connect(socket_, &fw::StreamSocket::bytesWritten, [&gemeldet](qint64 n) { gemeldet += n; });
    const QByteArray daten = Muster(8 * 1024 * 1024);
    EXPECT_EQ(socket_->write(daten), daten.size());
    const qint64 wartend = socket_->bytesToWrite();
    EXPECT_GT(wartend, 0); // the system took a part only
    EXPECT_EQ(gemeldet, 0) << "what a write hands over at once is not told";
    QByteArray empfangen;
    EXPECT_TRUE(Warte([&] {
        PeerLiest(empfangen);
        return empfangen.size() == daten.size();
    }));
    EXPECT_TRUE(Warte([&] { return gemeldet == wartend; })) << gemeldet << " of " << wartend;
    EXPECT_EQ(socket_->bytesToWrite(), 0);
    EXPECT_TRUE(socket_->IsConnected());
}

// What the peer has taken is let go as it goes: a large write that the peer
// takes slowly holds the memory of what is left of it (and of one piece
// begun), not all of it until its last byte has gone. The sync server bounds
// its unsent answers by what is left of them.
TEST_F(SocketsTest, WhatHasGoneIsLetGoAsItGoes)
{
    socket_->setSystemSendQueue(64 * 1024);
    const int empfangspuffer = 16 * 1024;
    setsockopt(peer_, SOL_SOCKET, SO_RCVBUF, &empfangspuffer, sizeof empfangspuffer);
    constexpr qint64 Gesamt = 8 * 1024 * 1024;
    constexpr qint64 Rest = 512 * 1024; // left unread
    const qint64 vorher = testsupport::BelegterSpeicher();
    EXPECT_EQ(socket_->write(Muster(Gesamt)), Gesamt);
    qint64 gelesen = 0;
    ASSERT_TRUE(Warte([&] {
        char puffer[64 * 1024];
        ssize_t n = 1;
        while (gelesen < Gesamt - Rest && n > 0) {
            n = recv(peer_, puffer, size_t(std::min<qint64>(sizeof puffer, Gesamt - Rest - gelesen)), MSG_DONTWAIT);
            gelesen += std::max<ssize_t>(n, 0);
        }
        return gelesen == Gesamt - Rest;
    }));
    Laufe(50); // what the system took meanwhile has left the socket
    const qint64 wartet = socket_->bytesToWrite();
    const qint64 belegt = testsupport::BelegterSpeicher() - vorher;
    EXPECT_GT(wartet, 0);
    EXPECT_LE(belegt, wartet + 2 * fw::StreamSocket::WritePiece) << belegt << " bytes held for " << wartet;

    // The rest arrives whole and in its order.
    QByteArray rest;
    EXPECT_TRUE(Warte([&] {
        PeerLiest(rest);
        return rest.size() >= Rest;
    }));
    EXPECT_TRUE(rest == Muster(Gesamt).right(Rest));
}

TEST_F(SocketsTest, ReadingStopsAtTheBufferLimitAndGoesOnWhenRead)
{
    constexpr qint64 Grenze = 64 * 1024;
    socket_->setReadBufferSize(Grenze);
    // A send buffer of fixed size: grown by the system, it may take all.
    const int sendepuffer = 256 * 1024;
    setsockopt(peer_, SOL_SOCKET, SO_SNDBUF, &sendepuffer, sizeof sendepuffer);
    const QByteArray daten = Muster(4 * 1024 * 1024);
    qsizetype gesendet = 0;
    PeerSchreibt(daten, gesendet);
    ASSERT_LT(gesendet, daten.size()); // the system's buffers are full
    int meldungen = 0;
    QObject::connect(socket_, &QIODevice::readyRead, [&] { ++meldungen; });
    // Up to the limit as soon as the loop gets to it; then the loop runs on
    // a while, and nothing more is read.
    EXPECT_TRUE(Warte([&] { return socket_->bytesAvailable() >= Grenze; }));
    Laufe(200);
    EXPECT_EQ(socket_->bytesAvailable(), Grenze);
    EXPECT_GE(meldungen, 1);

    // Read on every arrival: everything comes, in order, then the end of
    // the input, which leaves the socket to its owner.
    QByteArray gelesen = socket_->readAll();
    QObject::connect(socket_, &QIODevice::readyRead, [&] {
        EXPECT_LE(socket_->bytesAvailable(), Grenze);
        gelesen += socket_->readAll();
    });
    EXPECT_TRUE(Warte([&] {
        PeerSchreibt(daten, gesendet);
        if (gesendet == daten.size() && peer_ >= 0) {
            close(peer_);
            peer_ = -1;
        }
        return socket_->InputEnded();
    }));
    EXPECT_EQ(gelesen.size(), daten.size());
    EXPECT_TRUE(gelesen == daten);
    EXPECT_EQ(beendet_, 0);
    // What is written now meets the closed peer, which resets.
    socket_->write("x");
    EXPECT_TRUE(Warte([&] { return beendet_ > 0; }));
    EXPECT_EQ(beendet_, 1);
}

// A peer may end its sending once it has sent its request and then wait for
// the answer: the socket reads what came before, says that the input has
// ended, and still sends everything it is given.
TEST_F(SocketsTest, WhenThePeerEndsItsSendingWhatIsWrittenStillArrives)
{
    int geendet = 0;
    QObject::connect(socket_, &QIODevice::readChannelFinished, [&] { ++geendet; });
    const QByteArray anfrage = Muster(1000);
    qsizetype gesendet = 0;
    PeerSchreibt(anfrage, gesendet);
    ASSERT_EQ(shutdown(peer_, SHUT_WR), 0);
    EXPECT_TRUE(Warte([&] { return geendet == 1; }));
    EXPECT_TRUE(socket_->InputEnded());
    EXPECT_EQ(socket_->readAll(), anfrage);

    const QByteArray daten = Muster(8 * 1024 * 1024);
    EXPECT_EQ(socket_->write(daten), daten.size());
    EXPECT_GT(socket_->bytesToWrite(), 0);
    QByteArray empfangen;
    EXPECT_TRUE(Warte([&] {
        PeerLiest(empfangen);
        return empfangen.size() == daten.size();
    }));
    EXPECT_TRUE(empfangen == daten);
    EXPECT_EQ(beendet_, 0);
    EXPECT_EQ(geendet, 1);
    socket_->disconnectFromHost();
    EXPECT_EQ(beendet_, 1);
    EXPECT_TRUE(Warte([&] { return !PeerLiest(empfangen); }));
}

TEST_F(SocketsTest, AResetEndsTheSocketAlsoWithAFullBuffer)
{
    socket_->setReadBufferSize(1024);
    qsizetype gesendet = 0;
    PeerSchreibt(Muster(256 * 1024), gesendet);
    ASSERT_TRUE(Warte([&] { return socket_->bytesAvailable() == 1024; }))
        << "the read buffer never filled: " << socket_->bytesAvailable() << " bytes";
    const linger sofort{1, 0};
    setsockopt(peer_, SOL_SOCKET, SO_LINGER, &sofort, sizeof sofort);
    close(peer_);
    peer_ = -1;
    EXPECT_TRUE(Warte([&] { return beendet_ > 0; }));
    EXPECT_EQ(beendet_, 1);
}

TEST_F(SocketsTest, ReadingWaitsWhileThePeerDoesNotTakeWhatItIsSent)
{
    constexpr qint64 Grenze = 64 * 1024;
    socket_->setReadBufferSize(Grenze);
    // Written until the system holds no more: the rest waits here.
    const QByteArray antwort = Muster(1024 * 1024);
    while (socket_->bytesToWrite() < Grenze)
        socket_->write(antwort);
    qsizetype gesendet = 0;
    const QByteArray anfrage = Muster(1000);
    PeerSchreibt(anfrage, gesendet);
    Laufe(200);
    EXPECT_EQ(socket_->bytesAvailable(), 0);

    // Once the peer takes what it is sent, what it sent is read.
    QByteArray empfangen;
    EXPECT_TRUE(Warte([&] {
        PeerLiest(empfangen);
        return socket_->bytesAvailable() == anfrage.size();
    }));
}

// Also what the system holds goes: the peer sees a reset before it has read
// anything, and the system offers it nothing more.
TEST_F(SocketsTest, AbortDropsWhatIsStillToBeWritten)
{
    socket_->write(Muster(8 * 1024 * 1024));
    socket_->abort();
    EXPECT_EQ(beendet_, 1);
    EXPECT_EQ(socket_->bytesToWrite(), 0);
    EXPECT_TRUE(Warte([&] {
        pollfd p{peer_, POLLRDHUP, 0};
        return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
    }));
    QByteArray empfangen;
    EXPECT_TRUE(Warte([&] { return !PeerLiest(empfangen); }));
    EXPECT_LT(empfangen.size(), 8 * 1024 * 1024);
    EXPECT_EQ(socket_->write("x"), -1);
}

// With all of it handed to the system, an abort closes the usual way: the
// peer reads every byte and then the end, not a reset, which would take the
// unread bytes from it (the answer of a refused connection).
TEST_F(SocketsTest, AbortWithNothingWaitingDeliversWhatWasHandedOver)
{
    const QByteArray antwort = Muster(1000);
    EXPECT_EQ(socket_->write(antwort), antwort.size());
    ASSERT_EQ(socket_->bytesToWrite(), 0);
    socket_->abort();
    EXPECT_EQ(beendet_, 1);
    QByteArray empfangen;
    int fehler = 0;
    EXPECT_TRUE(Warte([&] {
        char puffer[4096];
        const ssize_t n = recv(peer_, puffer, sizeof puffer, 0);
        if (n > 0)
            empfangen.append(puffer, n);
        fehler = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK ? errno : 0;
        return n == 0 || fehler != 0;
    }));
    EXPECT_EQ(fehler, 0) << strerror(fehler);
    EXPECT_TRUE(empfangen == antwort) << empfangen.size();
}

} // namespace
