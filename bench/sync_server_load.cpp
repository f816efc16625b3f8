// Host of the sync server's load test (bench/sync_server_load.sh, run by
// CTest): the program's HTTPServer on a database of its own, and beside it a
// plain QTcpServer that answers every request with the same fixed reply,
// each on a free port; the database file lies in the folder given. Prints "ports <server> <plain>" and runs until it is
// terminated.
//
// The plain server does the least an HTTP/1.1 server can: it finds the end of
// each header and skips Content-Length bytes of body, then writes the reply.
#include "db/DBSchema.h"
#include "foundation/GlobaleDaten.h"
#include "platform/Database.h"
#include "sync/HTTPServer.h"
#include "sync/Synchronisieren.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <cstdlib>

namespace {

const QByteArray FesteAntwort =
    QByteArrayLiteral("HTTP/1.1 200 N/A\r\nContent-Length: 25\r\n\r\n<ZVX><VerbindungOK></ZVX>");

void PlainAntworten(QTcpSocket* socket, QByteArray& puffer)
{
    puffer += socket->readAll();
    for (;;) {
        const qsizetype ende = puffer.indexOf("\r\n\r\n");
        if (ende < 0)
            return;
        qint64 laenge = 0;
        const qsizetype cl = puffer.left(ende).toLower().indexOf("content-length:");
        if (cl >= 0)
            laenge = puffer.mid(cl + 15, puffer.indexOf('\r', cl) - cl - 15).trimmed().toLongLong();
        if (puffer.size() < ende + 4 + laenge)
            return;
        puffer.remove(0, ende + 4 + laenge);
        socket->write(FesteAntwort);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER (for the database file)\n", argv[0]);
        return 2;
    }
    const QString pfad = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/last.rsd");
    if (!fw::SQLiteConnection::CreateDatabaseFile(pfad)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(pfad));
        return 1;
    }
    GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(pfad);
    GlobaleDaten::Datenbank->Connect();
    GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
    DBSchema::DBAnlegen(*GlobaleDaten::Datenbank, DBSchema::TypLokal); // with its initial creators
    Synchronisieren::GlobalReset = true;                               // GetErsteller sends every creator

    HTTPServer server;
    if (!server.Listen(0)) {
        std::fprintf(stderr, "the sync server does not listen\n");
        return 1;
    }
    QTcpServer plain;
    plain.setListenBacklogSize(128);
    if (!plain.listen(QHostAddress::Any, 0)) {
        std::fprintf(stderr, "the plain server does not listen\n");
        return 1;
    }
    QObject::connect(&plain, &QTcpServer::newConnection, &plain, [&plain] {
        while (QTcpSocket* socket = plain.nextPendingConnection()) {
            auto* puffer = new QByteArray;
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [socket, puffer] { PlainAntworten(socket, *puffer); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, puffer] {
                delete puffer;
                socket->deleteLater();
            });
        }
    });

    std::printf("ports %d %d\n", int(server.serverPort()), int(plain.serverPort()));
    std::fflush(stdout);
    return app.exec();
}
