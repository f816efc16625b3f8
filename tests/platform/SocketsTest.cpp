// Stream sockets watched through one descriptor: what is written arrives
// whole and before the close, reading stops at the buffer's limit and goes
// on when the buffer is read, and a peer that has gone ends the socket.
#include "platform/Sockets.h"
#include "support/Werkzeuge.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace {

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
        int paar[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, paar), 0);
        socket_ = set_.Add(paar[0]);
        ASSERT_NE(socket_, nullptr);
        QObject::connect(socket_, &fw::StreamSocket::disconnected, [this] { ++beendet_; });
        peer_ = paar[1];
    }
    void TearDown() override
    {
        delete socket_;
        if (peer_ >= 0)
            close(peer_);
    }

    // Takes what the peer end has received; false once it has seen the end.
    bool PeerLiest(QByteArray& empfangen)
    {
        char puffer[65536];
        for (;;) {
            const ssize_t n = recv(peer_, puffer, sizeof puffer, 0);
            if (n > 0)
                empfangen.append(puffer, n);
            else
                return n < 0 && errno == EAGAIN;
        }
    }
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

TEST_F(SocketsTest, ReadingStopsAtTheBufferLimitAndGoesOnWhenRead)
{
    constexpr qint64 Grenze = 64 * 1024;
    socket_->setReadBufferSize(Grenze);
    const QByteArray daten = Muster(4 * 1024 * 1024);
    qsizetype gesendet = 0;
    PeerSchreibt(daten, gesendet);
    ASSERT_LT(gesendet, daten.size()); // the system's buffers are full
    int meldungen = 0;
    QObject::connect(socket_, &QIODevice::readyRead, [&] { ++meldungen; });
    Warte([&] { return false; }, 200);
    EXPECT_EQ(socket_->bytesAvailable(), Grenze);
    EXPECT_GE(meldungen, 1);

    // Read on every arrival: everything comes, in order, then the end.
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
        return beendet_ > 0;
    }));
    EXPECT_EQ(gelesen.size(), daten.size());
    EXPECT_TRUE(gelesen == daten);
    EXPECT_EQ(beendet_, 1);
}

TEST_F(SocketsTest, APeerThatHasGoneEndsTheSocketAlsoWithAFullBuffer)
{
    socket_->setReadBufferSize(1024);
    qsizetype gesendet = 0;
    PeerSchreibt(Muster(256 * 1024), gesendet);
    Warte([&] { return socket_->bytesAvailable() == 1024; }, 1000);
    ASSERT_EQ(socket_->bytesAvailable(), 1024);
    close(peer_);
    peer_ = -1;
    EXPECT_TRUE(Warte([&] { return beendet_ > 0; }, 2000));
    EXPECT_EQ(beendet_, 1);
}

TEST_F(SocketsTest, AbortDropsWhatIsStillToBeWritten)
{
    socket_->write(Muster(8 * 1024 * 1024));
    socket_->abort();
    EXPECT_EQ(beendet_, 1);
    EXPECT_EQ(socket_->bytesToWrite(), 0);
    QByteArray empfangen;
    EXPECT_TRUE(Warte([&] { return !PeerLiest(empfangen); }));
    EXPECT_LT(empfangen.size(), 8 * 1024 * 1024);
    EXPECT_EQ(socket_->write("x"), -1);
}

} // namespace
