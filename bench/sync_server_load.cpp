// Host of the sync server's load test (bench/sync_server_load.sh, run by
// CTest). Two modes:
//
//   bench_sync_server_load FOLDER
//     The program's HTTPServer on a database of its own in FOLDER, beside it
//     a plain server doing the same work by hand, and a control port; each
//     on a free port. Prints "ports <server> <plain> <control>" and runs
//     until it is terminated.
//   bench_sync_server_load --slow|--stall|--pipeline|--slowread|--readmost|--busy|
//                          --churn PORT COUNT PER_ADDRESS
//     Holds COUNT connections to 127.0.0.1:PORT open, PER_ADDRESS from each
//     of 127.0.0.2, 127.0.0.3, ..., each opened again as soon as the server
//     closes it. Prints "ready" once all are open and runs until it is
//     terminated. What each connection does:
//       --slow      sends one byte of a request header a second;
//       --stall     sends a header announcing a body of 256 MB, then nothing;
//       --pipeline  sends GetProjekte requests one after the other as fast as
//                   the system takes them, and never reads an answer;
//       --slowread  the same, reading 8 KB of the answers a second;
//       --readmost  sends one GetProjekte and reads its answer at once to its
//                   last 300 KB, then 4 KB a second, with a small receive
//                   buffer (the rest waits in the server); once all of it has
//                   come, the next;
//       --busy      sends a GET twice a second and reads its answer: never
//                   still for a second;
//       --churn     sends a GET once it is made and closes at once: a churn
//                   of connections as fast as the server takes them.
//
// The database holds the program's initial rows and 3,000 short entries, so
// that GetProjekte has an answer of about 1 MB.
//
// The plain server reads what the program reads and answers what it answers:
// it cuts the stream at each header's end and its Content-Length, takes the
// command between "<ZVX>" and "</ZVX>", answers "TesteVerbindung" with the
// program's reply text, "GetErsteller" with the creators read by a plain
// sqlite3 select for every request and written in the exchange form (the
// same bytes as the program's: compared before the clients start), and
// stores the rows of "SetErsteller" with one plain sqlite3 insert or update
// each, the values bound where they stand in the request. It runs on the
// program's own socket layer (fw::SocketSet), as the program's server does,
// so that the two differ in their serving only.
//
// The control port answers GET /reset (deletes the creators the large
// request stores, empties the program's repeat cache, takes the heap in use
// as the base of the next peak and starts the longest stall anew), GET /peak
// (the heap's peak above that base, in MB), GET /held (the heap held above it
// now, in MB), GET /stored (the length of the large request's stored names
// together, -1 for none), GET /stall (the longest time in ms the event loop has not come
// round since), GET /unsent (the program's answers not taken yet, in MB) and
// GET /unsentpeak (the most they came to since, in MB: sampled as each
// answer is built, with that answer, and at every round of the event loop).
#include "Eintraege.h"
#include "HeapZaehler.h"
#include "Zerlegen.h"

#include "db/DBSchema.h"
#include "foundation/GlobaleDaten.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "platform/network/Sockets.h"
#include "sync/HTTPServer.h"
#include "sync/HTTPServerForTests.h"
#include "sync/Synchronisieren.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sqlite3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace {

// The creators the large request stores: their IDs begin so
// (bench/sync_server_load.sh writes them).
const QString GrosseIDs = QStringLiteral("GROSS%");

QByteArray Antwort(const QByteArray& body)
{
    return "HTTP/1.1 200 N/A\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The most the program's answers not taken yet came to since the last reset.
qint64 g_unsentSpitze = 0;

void MissUnsent(qint64 dazu = 0)
{
    g_unsentSpitze = std::max(g_unsentSpitze, HTTPConnection::Unterwegs() + dazu);
}

// The program's reply, counted with the answers waiting as it goes out.
std::optional<QByteArray> GemesseneAntwort(const HTTPAnfragen::Anfrage& anfrage)
{
    std::optional<QByteArray> antwort = HTTPConnection::Antwort(anfrage);
    MissUnsent(antwort ? antwort->size() : 0);
    return antwort;
}

// ---------------------------------------------------------------- the plain server

// Its own connection to the database file, statements prepared once.
struct PlainDatenbank {
    sqlite3* db = nullptr;
    sqlite3_stmt* gibt = nullptr;
    sqlite3_stmt* neu = nullptr;
    sqlite3_stmt* aendern = nullptr;
    sqlite3_stmt* alle = nullptr;

    explicit PlainDatenbank(const QString& pfad)
    {
        sqlite3_open_v2(pfad.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_prepare_v2(db, "select 1 from Ersteller where ID = ?", -1, &gibt, nullptr);
        sqlite3_prepare_v2(db, "insert into Ersteller (ID, Name, Geaendert, Eingearbeitet) values (?, ?, ?, ?)", -1,
                           &neu, nullptr);
        sqlite3_prepare_v2(db, "update Ersteller set Name = ?, Geaendert = ?, Eingearbeitet = ? where ID = ?", -1,
                           &aendern, nullptr);
        sqlite3_prepare_v2(db, "select ID, Name, Geaendert from Ersteller order by Name", -1, &alle, nullptr);
        if (!gibt || !neu || !aendern || !alle) {
            std::fprintf(stderr, "plain server: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
    }

    static void Text(sqlite3_stmt* s, int i, QByteArrayView v)
    {
        sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_STATIC);
    }

    // Every creator as GetErsteller sends it after a global reset: the rows
    // by name, ID and name as stored, the change date's digits with
    // " +0000", a date up to 1715 or none as the exchange's no-date text.
    QByteArray Ersteller()
    {
        QByteArray antwort = "<ZVX>";
        bool erste = true;
        while (sqlite3_step(alle) == SQLITE_ROW) {
            if (!erste)
                antwort += "<Zeile>";
            erste = false;
            antwort += Spalte(0);
            antwort += "<Spalte>";
            antwort += Spalte(1);
            antwort += "<Spalte>";
            const QByteArrayView datum = Spalte(2);
            if (datum.size() >= 19 && datum.first(4) > "1715") {
                antwort += datum.first(10);
                antwort += ' ';
                antwort += datum.sliced(11, 8);
                antwort += " +0000";
            } else {
                antwort += "1970-01-01 00:00:00 +0000";
            }
        }
        sqlite3_reset(alle);
        return antwort + "</ZVX>";
    }

    QByteArrayView Spalte(int i)
    {
        return QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(alle, i)),
                              sqlite3_column_bytes(alle, i));
    }

    // One creator row: ID, Name, Geaendert ("yyyy-MM-dd HH:mm:ss +0000").
    void Speichere(QByteArrayView id, QByteArrayView name, QByteArrayView geaendert, QByteArrayView stempel)
    {
        const QByteArrayView datum = geaendert.first(std::min<qsizetype>(19, geaendert.size()));
        Text(gibt, 1, id);
        const bool vorhanden = sqlite3_step(gibt) == SQLITE_ROW;
        sqlite3_reset(gibt);
        sqlite3_stmt* s = vorhanden ? aendern : neu;
        if (vorhanden) {
            Text(s, 1, name);
            Text(s, 2, datum);
            Text(s, 3, stempel);
            Text(s, 4, id);
        } else {
            Text(s, 1, id);
            Text(s, 2, name);
            Text(s, 3, datum);
            Text(s, 4, stempel);
        }
        if (sqlite3_step(s) != SQLITE_DONE) {
            std::fprintf(stderr, "plain server: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

// Accepts every connection onto the program's socket layer, as the
// program's server does, and hands it on.
class PlainListener : public QTcpServer {
public:
    std::function<void(fw::StreamSocket*)> neu;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (fw::StreamSocket* socket = sockets_.Add(descriptor, this))
            neu(socket);
    }

private:
    fw::SocketSet sockets_;
};

class PlainServer {
public:
    // What it answers GetErsteller now.
    QByteArray Ersteller() { return db_.Ersteller(); }

    explicit PlainServer(const QString& pfad) : db_(pfad)
    {
        server_.setListenBacklogSize(128);
        server_.neu = [this](fw::StreamSocket* socket) {
            // As the program's: a peer that sends ahead meets flow control,
            // not a buffer that takes in everything.
            socket->setReadBufferSize(64 * 1024);
            auto* puffer = new QByteArray;
            QObject::connect(socket, &fw::StreamSocket::readyRead, socket,
                             [this, socket, puffer] { Lies(socket, *puffer); });
            // A peer that ends its sending has its answers, then the close.
            QObject::connect(socket, &QIODevice::readChannelFinished, socket,
                             [socket] { socket->disconnectFromHost(); });
            QObject::connect(socket, &fw::StreamSocket::disconnected, socket, [socket, puffer] {
                delete puffer;
                socket->deleteLater();
            });
        };
    }
    bool Listen() { return server_.listen(QHostAddress::Any, 0); }
    quint16 Port() const { return server_.serverPort(); }

private:
    void Lies(fw::StreamSocket* socket, QByteArray& puffer)
    {
        puffer += socket->readAll();
        for (;;) {
            const qsizetype ende = puffer.indexOf("\r\n\r\n");
            if (ende < 0)
                return;
            qint64 laenge = 0;
            const QByteArrayView kopf = QByteArrayView(puffer).first(ende);
            for (const QByteArrayView zeile : zerlegen::Teile(kopf, "\r\n", Qt::CaseSensitive)) {
                const qsizetype doppelpunkt = zeile.indexOf(':');
                if (doppelpunkt > 0 &&
                    zeile.first(doppelpunkt).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
                    laenge = zeile.sliced(doppelpunkt + 1).trimmed().toLongLong();
            }
            const qsizetype gesamt = ende + 4 + laenge;
            if (puffer.size() < gesamt) {
                if (puffer.capacity() < gesamt)
                    puffer.reserve(gesamt);
                return;
            }
            socket->write(Antwort(Bearbeite(QByteArrayView(puffer).sliced(ende + 4, laenge))));
            if (puffer.size() == gesamt)
                puffer = QByteArray();
            else
                puffer.remove(0, gesamt);
        }
    }

    QByteArray Bearbeite(QByteArrayView body)
    {
        const qsizetype anfang = zerlegen::Finde(body, "<ZVX>", 0);
        const qsizetype ende = zerlegen::Finde(body, "</ZVX>", 0);
        if (anfang < 0 || ende < anfang + 5)
            return QByteArrayLiteral("<Fehler>");
        // Checked to be UTF-8 as the program checks a command.
        const QByteArrayView befehl = body.sliced(anfang + 5, ende - anfang - 5);
        if (!befehl.isValidUtf8())
            return QByteArrayLiteral("<Fehler>");
        const qsizetype zu = befehl.indexOf('>');
        if (!befehl.startsWith('<') || zu < 0)
            return QByteArrayLiteral("<Fehler>");
        const QByteArrayView name = befehl.sliced(1, zu - 1);
        if (name == "TesteVerbindung")
            return QByteArrayLiteral("<ZVX><VerbindungOK></ZVX>");
        if (name == "GetErsteller")
            return db_.Ersteller();
        if (name != "SetErsteller")
            return QByteArrayLiteral("<Fehler>");
        const QByteArrayView zeilen = befehl.sliced(zu + 1, befehl.size() - 2 * (zu + 1) - 1);
        const QByteArray stempel = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss").toUtf8();
        sqlite3_exec(db_.db, "begin", nullptr, nullptr, nullptr);
        for (const QByteArrayView zeile : zerlegen::Teile(zeilen, "<Zeile>")) {
            const std::vector<QByteArrayView> spalten = zerlegen::Teile(zeile, "<Spalte>");
            // Looked through for character references as the program does;
            // the plain server takes none.
            if (std::any_of(spalten.begin(), spalten.end(), [](QByteArrayView s) { return s.contains("&#"); })) {
                sqlite3_exec(db_.db, "rollback", nullptr, nullptr, nullptr);
                return QByteArrayLiteral("<Fehler>");
            }
            if (spalten.size() == 3 && !spalten[0].isEmpty())
                db_.Speichere(spalten[0], spalten[1], spalten[2], stempel);
        }
        sqlite3_exec(db_.db, "commit", nullptr, nullptr, nullptr);
        return QByteArrayLiteral("<ZVX><SetErstellerOK></ZVX>");
    }

    PlainListener server_;
    PlainDatenbank db_;
};

// ---------------------------------------------------------------- the control port

class Steuerung {
public:
    Steuerung()
    {
        // The longest the event loop has not come round: a timer that
        // should run every 2 ms, and the longest gap between its runs.
        uhr_.start();
        takt_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&takt_, &QTimer::timeout, &takt_, [this] {
            laengste_ = std::max(laengste_, uhr_.restart());
            MissUnsent();
        });
        takt_.start(2);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray anfrage = socket->readAll();
                    socket->write(Antwort(Bearbeite(anfrage)));
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool Listen() { return server_.listen(QHostAddress::LocalHost, 0); }
    quint16 Port() const { return server_.serverPort(); }

private:
    QByteArray Bearbeite(const QByteArray& anfrage)
    {
        if (anfrage.startsWith("GET /reset")) {
            GlobaleDaten::Datenbank->SQLExecute(QStringLiteral("delete from Ersteller where ID like ?"), {GrosseIDs});
            Synchronisieren::LetztSyncParameter.clear();
            Synchronisieren::LetztSyncRueck.clear();
            basis_ = heap::aktuell;
            heap::SpitzeZuruecksetzen();
            g_unsentSpitze = 0;
            // The deletion above is no stall of what is measured next.
            uhr_.restart();
            laengste_ = 0;
            return "ok";
        }
        if (anfrage.startsWith("GET /stall"))
            return QByteArray::number(laengste_);
        if (anfrage.startsWith("GET /unsentpeak"))
            return QByteArray::number(double(g_unsentSpitze) / (1024.0 * 1024.0), 'f', 1);
        if (anfrage.startsWith("GET /unsent"))
            return QByteArray::number(double(HTTPConnection::Unterwegs()) / (1024.0 * 1024.0), 'f', 1);
        if (anfrage.startsWith("GET /peak"))
            return QByteArray::number(heap::SpitzeMB(basis_), 'f', 1);
        if (anfrage.startsWith("GET /stored")) {
            fw::RowSet rs = GlobaleDaten::Datenbank->SQLSelect(
                QStringLiteral("select count(*) as z, sum(length(Name)) as n from Ersteller where ID like ?"),
                {GrosseIDs});
            return rs.Integer(QStringLiteral("z")) > 0 ? QByteArray::number(rs.Integer(QStringLiteral("n"))) : "-1";
        }
        if (anfrage.startsWith("GET /held"))
            return QByteArray::number((double(heap::aktuell) - double(basis_)) / (1024.0 * 1024.0), 'f', 1);
        return "?";
    }

    QTcpServer server_;
    size_t basis_ = 0;
    QTimer takt_;
    QElapsedTimer uhr_;
    qint64 laengste_ = 0;
};

int Gastgeber(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString pfad = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/last.rsd");
    if (!fw::SQLiteConnection::CreateDatabaseFile(pfad)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(pfad));
        return 1;
    }
    GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(pfad);
    GlobaleDaten::Datenbank->Connect();
    GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
    DBSchema::DBAnlegen(*GlobaleDaten::Datenbank, DBSchema::TypLokal); // with its initial creators
    {
        fw::Transaction t(*GlobaleDaten::Datenbank);
        const QDateTime datum(QDate(2024, 1, 10), QTime(12, 0));
        for (int i = 0; i < 3000; ++i)
            testzeilen::Schreibe(*GlobaleDaten::Datenbank, eintraege::Kurz(i, datum, QString()));
        t.Commit();
    }
    Synchronisieren::GlobalReset = true; // GetErsteller and GetProjekte send every row

    // The clients, on addresses of 127.0.0.0/8, stand for hosts of the
    // network: wrk for a phone, the flooding ones for other hosts.
    HTTPServerForTests::werte.loopbackEineGruppe = false;
    HTTPServerForTests::werte.antwort = &GemesseneAntwort;
    HTTPServer server;
    if (!server.Listen(0)) {
        std::fprintf(stderr, "the sync server does not listen\n");
        return 1;
    }
    PlainServer plain(pfad);
    if (plain.Ersteller() != Synchronisieren::GetErsteller(true).toUtf8()) {
        std::fprintf(stderr, "the plain server's creators differ from the program's\n");
        return 1;
    }
    Steuerung steuerung;
    if (!plain.Listen() || !steuerung.Listen()) {
        std::fprintf(stderr, "the plain server does not listen\n");
        return 1;
    }
    std::printf("ports %d %d %d\n", int(server.serverPort()), int(plain.Port()), int(steuerung.Port()));
    std::fflush(stdout);
    return app.exec();
}

// ---------------------------------------------------------------- flooding clients

enum class Flut { Langsam, Stau, Pipeline, LangsamLesen, BisZumRest, Beschaeftigt, Wechsel };

struct Verbindung {
    int fd = -1;
    in_addr_t von = 0;
    size_t gesendet = 0;
    bool verbunden = false; // the system has completed it
    // --readmost: the answer under way, header and body, once its header has
    // come (-1 before), what of it has come, and its header while it comes.
    qint64 antwort = -1;
    qint64 empfangen = 0;
    QByteArray kopf;
};

// What a --readmost connection leaves of each answer to read slowly.
constexpr qint64 LetzteBytes = 300 * 1024;

const char LangsamerKopf[] = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
// A header announcing the largest body the program takes, and no byte of it.
const char StauKopf[] = "POST / HTTP/1.1\r\nContent-Length: 268435456\r\n\r\n";
// 63 bytes with an answer of about 1 MB.
const char GetProjekte[] = "POST / HTTP/1.1\r\nContent-Length: 24\r\n\r\n<ZVX><GetProjekte></ZVX>";
const char Get[] = "GET / HTTP/1.1\r\n\r\n";

bool Oeffne(Verbindung& l, quint16 port, int empfangspuffer = 0)
{
    l.fd = socket(AF_INET, SOCK_STREAM, 0);
    if (l.fd < 0)
        return false;
    // Before the connection: the window it offers follows.
    if (empfangspuffer > 0)
        setsockopt(l.fd, SOL_SOCKET, SO_RCVBUF, &empfangspuffer, sizeof empfangspuffer);
    sockaddr_in von{};
    von.sin_family = AF_INET;
    von.sin_addr.s_addr = l.von;
    sockaddr_in zu{};
    zu.sin_family = AF_INET;
    zu.sin_port = htons(port);
    zu.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Not waiting for the connection: a server whose queue is full makes a
    // connect wait for the next try of its handshake.
    fcntl(l.fd, F_SETFL, O_NONBLOCK);
    if (bind(l.fd, reinterpret_cast<sockaddr*>(&von), sizeof von) != 0 ||
        (connect(l.fd, reinterpret_cast<sockaddr*>(&zu), sizeof zu) != 0 && errno != EINPROGRESS)) {
        close(l.fd);
        l.fd = -1;
        return false;
    }
    l.gesendet = 0;
    l.verbunden = false;
    l.antwort = -1;
    l.empfangen = 0;
    l.kopf.clear();
    return true;
}

void Schliesse(Verbindung& l)
{
    close(l.fd);
    l.fd = -1;
}

// Sends what the system takes of many requests one after the other; false
// when the connection has ended.
bool Pipeline(Verbindung& l)
{
    static const QByteArray viele = QByteArray(GetProjekte).repeated(1000);
    for (;;) {
        const size_t anfang = l.gesendet % size_t(viele.size());
        const ssize_t n =
            send(l.fd, viele.constData() + anfang, size_t(viele.size()) - anfang, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            l.gesendet += size_t(n);
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN);
    }
}

// Reads what has come of a --readmost connection's answer: at once up to its
// last LetzteBytes, or (slowly) 4 KB of them. Once all has come, the next
// request may go. False when the server has closed the connection.
bool LiesBisZumRest(Verbindung& l, bool langsam)
{
    char puffer[64 * 1024];
    for (;;) {
        qint64 platz = qint64(sizeof puffer);
        if (l.antwort >= 0) {
            const qint64 offen = l.antwort - l.empfangen;
            platz = langsam ? std::min<qint64>(4096, offen) : std::min(platz, offen - LetzteBytes);
            if (platz <= 0)
                return true;
        }
        const ssize_t n = recv(l.fd, puffer, size_t(platz), MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN))
            return false;
        if (n < 0)
            return true;
        l.empfangen += n;
        if (l.antwort < 0) {
            l.kopf.append(puffer, n);
            const qsizetype ende = l.kopf.indexOf("\r\n\r\n");
            const qsizetype laenge = l.kopf.indexOf("Content-Length: ");
            if (ende >= 0 && laenge >= 0) {
                l.antwort = ende + 4 + l.kopf.mid(laenge + 16, ende - laenge - 16).trimmed().toLongLong();
                l.kopf.clear();
            }
        }
        if (l.antwort >= 0 && l.empfangen >= l.antwort) {
            l.antwort = -1;
            l.empfangen = 0;
            l.gesendet = 0; // the next request
            return true;
        }
        if (langsam)
            return true;
    }
}

// One turn of a connection: what its kind sends (and reads) now. False when
// the server has closed it.
bool Sende(Flut art, Verbindung& l)
{
    switch (art) {
    case Flut::Langsam: {
        const char byte = LangsamerKopf[l.gesendet % (sizeof LangsamerKopf - 1)];
        if (send(l.fd, &byte, 1, MSG_NOSIGNAL) == 1)
            ++l.gesendet;
        return true;
    }
    case Flut::Stau: {
        const size_t laenge = sizeof StauKopf - 1;
        if (l.gesendet < laenge) {
            const ssize_t n = send(l.fd, StauKopf + l.gesendet, laenge - l.gesendet, MSG_NOSIGNAL);
            if (n > 0)
                l.gesendet += size_t(n);
        }
        return true;
    }
    case Flut::Pipeline:
        return Pipeline(l);
    case Flut::LangsamLesen: {
        // 8 KB a second: an answer of 1 MB would take two minutes, and is cut
        // off at the time its size is given.
        char puffer[8192];
        const ssize_t n = recv(l.fd, puffer, sizeof puffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN))
            return false;
        return Pipeline(l);
    }
    case Flut::BisZumRest: {
        // Its request, once the last answer has all come; its slow reading.
        const size_t laenge = sizeof GetProjekte - 1;
        if (l.antwort < 0 && l.empfangen == 0 && l.gesendet < laenge) {
            const ssize_t n = send(l.fd, GetProjekte + l.gesendet, laenge - l.gesendet, MSG_NOSIGNAL);
            if (n > 0)
                l.gesendet += size_t(n);
        }
        return LiesBisZumRest(l, true);
    }
    case Flut::Beschaeftigt:
        send(l.fd, Get, sizeof Get - 1, MSG_NOSIGNAL);
        return true;
    case Flut::Wechsel:
        // Once it is made: a request, and the close.
        if (l.verbunden)
            send(l.fd, Get, sizeof Get - 1, MSG_NOSIGNAL);
        return !l.verbunden;
    }
    return true;
}

int Fluten(Flut art, quint16 port, int anzahl, int proAdresse)
{
    std::vector<Verbindung> alle(static_cast<size_t>(anzahl));
    for (int i = 0; i < anzahl; ++i)
        alle[size_t(i)].von = htonl(INADDR_LOOPBACK + 1 + quint32(i / proAdresse));
    std::vector<pollfd> warten(alle.size());
    const int empfangspuffer = art == Flut::BisZumRest ? 16 * 1024 : 0;
    for (Verbindung& l : alle)
        if (!Oeffne(l, port, empfangspuffer)) {
            std::perror("flooding client: connect");
            return 1;
        }
    // Ready once every connection has been made (or ten seconds have gone).
    for (int versuch = 0; versuch < 200; ++versuch) {
        for (size_t i = 0; i < alle.size(); ++i)
            warten[i] = {alle[i].fd, POLLOUT, 0};
        poll(warten.data(), warten.size(), 50);
        if (std::all_of(warten.begin(), warten.end(), [](const pollfd& p) { return p.revents != 0; }))
            break;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // Each connection has its turn once a second, the turns spread over the
    // second in slices of 50 ms (a busy one twice a second; a pipelining,
    // slowly reading or changing one in every slice, and a pipelining or
    // changing one also whenever the system takes more; one reading to the
    // rest reads whenever its answer's first part comes): it sends, or, when
    // the server has closed it (or refused it), it is opened again.
    const bool jedeRunde = art == Flut::Pipeline || art == Flut::LangsamLesen || art == Flut::Wechsel;
    const long teile = art == Flut::Beschaeftigt ? 10 : 20;
    QElapsedTimer uhr;
    uhr.start();
    long letzte = -1;
    for (;;) {
        const long scheibe = long(uhr.elapsed() / 50);
        const bool neu = scheibe != letzte;
        letzte = scheibe;
        const size_t anfang = jedeRunde ? 0 : size_t(scheibe % teile) * alle.size() / size_t(teile);
        const size_t ende = jedeRunde ? alle.size() : size_t(scheibe % teile + 1) * alle.size() / size_t(teile);
        for (size_t i = anfang; i < ende && (neu || art == Flut::Pipeline || art == Flut::Wechsel); ++i) {
            Verbindung& l = alle[i];
            if (l.fd < 0 && !Oeffne(l, port, empfangspuffer))
                continue;
            if (art == Flut::LangsamLesen && scheibe % teile != 0)
                continue; // reads once a second
            if (!Sende(art, l))
                Schliesse(l);
        }
        // A slowly reading one reads in its turn only.
        if (art == Flut::LangsamLesen) {
            poll(nullptr, 0, int(50 - uhr.elapsed() % 50));
            continue;
        }
        // One reading to the rest reads its answer's first part as it comes.
        if (art == Flut::BisZumRest) {
            for (size_t i = 0; i < alle.size(); ++i) {
                const Verbindung& l = alle[i];
                const bool schnell = l.antwort < 0 || l.antwort - l.empfangen > LetzteBytes;
                warten[i] = {schnell && l.gesendet > 0 ? l.fd : -1, POLLIN, 0};
            }
            poll(warten.data(), warten.size(), int(50 - uhr.elapsed() % 50));
            for (size_t i = 0; i < alle.size(); ++i)
                if (alle[i].fd >= 0 && warten[i].revents && !LiesBisZumRest(alle[i], false))
                    Schliesse(alle[i]);
            continue;
        }
        // A pipelining connection never reads: that the server has closed it
        // shows as a hang-up or an error. A changing one waits for its
        // connection to be made.
        const short ereignis = art == Flut::Pipeline || art == Flut::Wechsel ? POLLOUT : POLLIN;
        for (size_t i = 0; i < alle.size(); ++i)
            warten[i] = {alle[i].fd, ereignis, 0};
        poll(warten.data(), warten.size(), art == Flut::Wechsel ? 1 : int(50 - uhr.elapsed() % 50));
        for (size_t i = 0; i < alle.size(); ++i) {
            Verbindung& l = alle[i];
            if (l.fd < 0 || !warten[i].revents)
                continue;
            char muell[4096];
            if (art == Flut::Wechsel)
                l.verbunden = true;
            else if (art == Flut::Pipeline ? (warten[i].revents & (POLLERR | POLLHUP)) != 0
                                           : recv(l.fd, muell, sizeof muell, 0) <= 0)
                Schliesse(l);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A thousand slow connections on one side, as many held on the other.
    fw::EnsureDescriptorLimit(4096);
    const std::pair<const char*, Flut> arten[] = {{"--slow", Flut::Langsam},        {"--stall", Flut::Stau},
                                                  {"--pipeline", Flut::Pipeline},   {"--slowread", Flut::LangsamLesen},
                                                  {"--readmost", Flut::BisZumRest}, {"--busy", Flut::Beschaeftigt},
                                                  {"--churn", Flut::Wechsel}};
    for (const auto& [name, art] : arten)
        if (argc == 5 && std::strcmp(argv[1], name) == 0)
            return Fluten(art, quint16(std::atoi(argv[2])), std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: %s FOLDER | --slow|--stall|--pipeline|--slowread|--readmost|--busy|--churn PORT COUNT "
                     "PER_ADDRESS\n",
                     argv[0]);
        return 2;
    }
    return Gastgeber(argc, argv);
}
