#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <cstdint>
#include <deque>

class QSocketNotifier;

namespace fw {

// For a server that decides on a connection before it makes a socket object
// for it: a connection it refuses costs two system calls, not a socket
// object that registers with the event loop and leaves it again.

// The address at the other end of a connected socket's descriptor; a null
// address when the system cannot tell (the peer has gone already).
QHostAddress PeerAddress(qintptr descriptor);
// Closes a descriptor that no socket object owns.
void CloseDescriptor(qintptr descriptor);
// Raises this process's limit of open descriptors to at least the number
// given, as far as the system's hard limit allows (a desktop session often
// starts programs with 1,024), and gives the limit in force then (INT_MAX
// for none, or when the system does not say).
int EnsureDescriptorLimit(int count);
// How many descriptors this process has open now.
int OpenDescriptors();

// What taking a connection from a listening socket came to.
enum class Accepted {
    Connection,  // a connection: its descriptor
    NoneWaiting, // none is waiting now
    Lost,        // the one waiting went before it could be taken: try the next
    NoRoom,      // the system has no room for it (no descriptor left, no
                 // memory) or the listening socket fails: try again later
};
// Takes the next connection waiting on a listening socket (non-blocking),
// its descriptor closed on exec; -1 unless what comes to is Connection.
qintptr Accept(qintptr listening, Accepted& what);

class SocketSet;

// A connected stream socket of a SocketSet, as a sequential device: what
// arrives is read into a buffer of at most ReadBufferSize bytes (0: no
// limit), and the socket stops reading while the buffer is full, so that a
// peer sending ahead meets the network's flow control; what is written goes
// to the system at once, the rest when the peer takes it, and while that
// rest is ReadBufferSize or more nothing more is read either: a peer that
// sends requests and never reads the answers is held back. readyRead is
// emitted when bytes have arrived, readChannelFinished once when the peer has
// ended its sending (what it sent before stays to be read, and what is
// written still goes out: a peer may end its sending and wait for the
// answer), disconnected once when the connection has ended (the peer reset
// it or has closed both ways, disconnectFromHost has sent the last byte, or
// abort), bytesWritten when bytes that had to wait have gone to the system
// (not for what a write hands over at once). The descriptor is closed then,
// or when the socket is deleted.
//
// What waits to be sent is kept in pieces of at most WritePiece bytes, each
// freed as soon as it has gone: a large answer that its peer takes slowly
// holds the memory of what is left of it (and of one piece begun), not of
// all of it until the last byte has gone.
class StreamSocket : public QIODevice {
    Q_OBJECT
public:
    // The size of the pieces what waits to be sent is kept in (above).
    static constexpr qsizetype WritePiece = 16 * 1024;

    ~StreamSocket() override;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override;
    void setReadBufferSize(qint64 size);
    // Has the system keep at most about this many bytes that it has not sent
    // yet (TCP); the rest waits in bytesToWrite(), so that what the peer does
    // not take shows there instead of in the system's buffers, which grow to
    // megabytes for a fast connection.
    void setSystemSendQueue(int bytes);
    bool IsConnected() const { return fd_ >= 0; }
    // Whether the peer has ended its sending.
    bool InputEnded() const { return eingangZu_; }

    // Reads nothing more, sends what is still to be written, then closes.
    void disconnectFromHost();
    // Closes at once; what is still to be written is dropped, and with it
    // what the system holds (the peer sees a reset).
    void abort();

signals:
    void disconnected();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    friend class SocketSet;
    StreamSocket(SocketSet* set, int fd, quint64 nummer, QObject* parent);

    void Ereignis(std::uint32_t ereignisse);
    bool Empfange();
    bool Sende();
    void Gegangen(qint64 bytes);
    void Verwirf();
    void Beobachte();
    void Beende();
    qint64 Gepuffert() const { return lesen_.size() - lesenAnfang_; }
    bool Voll() const { return grenze_ > 0 && Gepuffert() >= grenze_; }

    QPointer<SocketSet> set_;
    int fd_;
    quint64 nummer_; // the set's name for it: a descriptor is used again
    QByteArray lesen_;
    qsizetype lesenAnfang_ = 0;
    std::deque<QByteArray> schreiben_; // the pieces still to be sent
    qsizetype schreibenAnfang_ = 0;    // what of the first has gone
    qint64 zuSchreiben_ = 0;           // what of them all has not
    qint64 grenze_ = 0;
    bool schliessend_ = false; // disconnectFromHost: close once all is sent
    bool eingangZu_ = false;   // the peer has ended its sending
    std::uint32_t beobachtet_ = 0;
};

// Connected sockets watched through one descriptor of the system (epoll):
// however many connections are open, the event loop looks at one descriptor
// and is told of the connections that are ready. A server holding a
// thousand idle connections so costs no more a turn than one holding a few.
class SocketSet : public QObject {
    Q_OBJECT
public:
    explicit SocketSet(QObject* parent = nullptr);
    ~SocketSet() override;

    // Takes over a connected descriptor (made non-blocking here) as a socket
    // that is a child of parent. Null when the system refuses to watch it;
    // the descriptor is closed then.
    StreamSocket* Add(qintptr descriptor, QObject* parent = nullptr);

private:
    friend class StreamSocket;
    void Bereit();
    bool Aendere(const StreamSocket& socket, std::uint32_t ereignisse);
    void Vergiss(const StreamSocket& socket);

    int epoll_;
    QSocketNotifier* melder_ = nullptr;
    quint64 naechste_ = 0;
    QHash<quint64, StreamSocket*> sockets_;
};

} // namespace fw
