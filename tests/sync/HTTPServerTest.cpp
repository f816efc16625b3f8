// The direct synchronisation server over real sockets on 127.0.0.1: what a
// client gets back byte for byte, how requests are framed and limited, which
// peers and requests are refused, and when requests wait.
#include "HTTPKlient.h"
#include "SyncFixture.h"

#include "db/Voreinstellungen.h"
#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/StringUtils.h"
#include "platform/Transaction.h"
#include "sync/HTTPConnection.h"
#include "sync/HTTPServer.h"
#include "sync/Synchronisieren.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <optional>
#include <vector>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace synctest {
namespace {

using Synchronisieren::iPhoneServer;

// A request of the mobile app as curl sends it.
QByteArray Post(const QByteArray& body, const QByteArray& extra = {})
{
    return "POST /zolvo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" +
           extra + "\r\n" + body;
}

QByteArray Umschlag(const QByteArray& befehl, const QByteArray& parameter = {})
{
    return "<ZVX><" + befehl + ">" + parameter + "</" + befehl + "></ZVX>";
}

// A raw connection to the server from an address of 127.0.0.0/8; the
// system completes it without the server's help, so nothing waits here. A
// receive buffer given makes a peer that reads nothing fill up soon.
int Verbinde(quint16 port, const char* von, int empfangsPuffer = 0)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0 && empfangsPuffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &empfangsPuffer, sizeof empfangsPuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, von, &a.sin_addr);
    sockaddr_in b{};
    b.sin_family = AF_INET;
    b.sin_port = htons(port);
    b.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        (connect(fd, reinterpret_cast<sockaddr*>(&b), sizeof b) == 0 || errno == EINPROGRESS))
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

using testsupport::Empfange;

// One deletion the peer reports, of a table the program does not delete
// from: the deletion log gains one row per dispatch and nothing else changes.
const QByteArray Loeschung = Umschlag("SetGeloescht", "2025-03-01 10:00:00 +0000<Spalte>X1<Spalte>Dokumente");

class HTTPServerTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        port_ = FreierPort();
        Programm().VorEin().SetPort(QString::number(port_));
    }
    void TearDown() override
    {
        HTTPConnection::LeerlaufMs = 30000;
        HTTPConnection::KopfFristMs = 10000;
        HTTPConnection::MindestRate = 64 * 1024;
        HTTPConnection::GesamtGrenze = qint64(512) * 1024 * 1024;
        HTTPServer::GroessteZahl = 1024;
        HTTPServer::GroessteZahlProPeer = 16;
        HTTPServer::HalteMs = 1000;
        HTTPServer::GroessteZahlGehalten = 1024;
        SyncTest::TearDown();
    }

    void Starte()
    {
        Synchronisieren::SyncServerRestart(true);
        ASSERT_NE(iPhoneServer, nullptr);
        ASSERT_TRUE(iPhoneServer->isListening());
        ASSERT_EQ(iPhoneServer->serverPort(), port_);
    }

    CurlErgebnis Curl(const QStringList& argumente) { return synctest::Curl(port_, argumente); }
    CurlErgebnis CurlPost(const QByteArray& body, const QStringList& extra = {})
    {
        return Curl(QStringList{QStringLiteral("--data-binary"), QString::fromUtf8(body)} + extra);
    }

    quint16 port_ = 0;
};

TEST_P(HTTPServerTest, GetGivesTheNoticePageAndNothingElse)
{
    Starte();
    const QByteArray seite = StringUtils::ErsetzeText(HTTPConnection::FehlerSeite()).toUtf8();
    ASSERT_EQ(seite.size(), 182); // the download edition's name
    for (const char* methode : {"GET", "get"}) {
        SCOPED_TRACE(methode);
        const CurlErgebnis r =
            Curl({QStringLiteral("-X"), QLatin1String(methode), QStringLiteral("http://127.0.0.1:%1/x").arg(port_)});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.ausgabe, "HTTP/1.1 200 N/A\r\nContent-Length: 182\r\n\r\n" + seite);
    }
}

TEST_P(HTTPServerTest, PostAnswersTheDispatchersReply)
{
    Starte();
    for (const char* befehl : {"TesteVerbindung", "testeverbindung", "TESTEVERBINDUNG"}) {
        SCOPED_TRACE(befehl);
        Synchronisieren::EingearbeitetDatum = QDateTime();
        Synchronisieren::LetztSyncParameter.clear();
        const CurlErgebnis r = CurlPost(Umschlag(befehl));
        EXPECT_EQ(r.ausgabe, Antwort("<ZVX><VerbindungOK></ZVX>"));
        EXPECT_EQ(Synchronisieren::EingearbeitetDatum, Jetzt());
    }
    // The length counts bytes: a creator's name with a two-byte character.
    Ersteller(QStringLiteral("E1"), QStringLiteral("Jörg"), At(2025, 3, 1, 0, 0, 0));
    CurlPost(Umschlag("GlobalReset", "1"));
    const CurlErgebnis r = CurlPost(Umschlag("GetErsteller"));
    const QByteArray body = "<ZVX>E1<Spalte>J\xc3\xb6rg<Spalte>" +
                            Synchronisieren::Date2SQLDate(At(2025, 3, 1, 0, 0, 0)).toUtf8() + "</ZVX>";
    EXPECT_EQ(r.ausgabe, Antwort(body));
}

TEST_P(HTTPServerTest, PostsWithoutACommandAreRefused)
{
    Starte();
    const QByteArray faelle[] = {
        Umschlag("GetDokumente"),
        "<ZVX></ZVX>",
        "<ZVX><TesteVerbindung></TesteVerbindung>",
        "</ZVX><ZVX><TesteVerbindung></TesteVerbindung>",
    };
    for (const QByteArray& body : faelle) {
        SCOPED_TRACE(body.toStdString());
        EXPECT_EQ(CurlPost(body).ausgabe, Antwort("<Fehler>"));
    }
    EXPECT_FALSE(Synchronisieren::EingearbeitetDatum.isValid());
}

TEST_P(HTTPServerTest, TheEnvelopeIsSoughtInTheHeadersToo)
{
    Starte();
    Klient k(port_);
    k.Sende(
        "POST / HTTP/1.1\r\nX-Note: <ZVX><TesteVerbindung></TesteVerbindung></ZVX>\r\nContent-Length: 3\r\n\r\nabc");
    EXPECT_EQ(k.Lies(Antwort("<ZVX><VerbindungOK></ZVX>").size()), Antwort("<ZVX><VerbindungOK></ZVX>"));
}

TEST_P(HTTPServerTest, OtherMethodsGetNoBytesUntilTheIdleTimeCloses)
{
    HTTPConnection::LeerlaufMs = 400;
    Starte();
    for (const char* anfrage : {"HEAD / HTTP/1.1\r\n\r\n", "PUT / HTTP/1.1\r\nContent-Length: 2\r\n\r\nab",
                                "OPTIONS * HTTP/1.1\r\n\r\n", " GET / HTTP/1.1\r\n\r\n"}) {
        SCOPED_TRACE(anfrage);
        Klient k(port_);
        k.Sende(anfrage);
        Laufe(150);
        EXPECT_TRUE(k.Empfangen().isEmpty());
        EXPECT_TRUE(k.Verbunden());
        EXPECT_TRUE(k.WarteAufEnde(3000));
        EXPECT_TRUE(k.Empfangen().isEmpty());
    }
    // A connection that keeps bringing requests is not idle.
    Klient k(port_);
    for (int i = 0; i < 4; ++i) {
        k.Sende("HEAD / HTTP/1.1\r\n\r\n");
        Laufe(150);
        EXPECT_TRUE(k.Verbunden()) << i;
    }
}

TEST_P(HTTPServerTest, RepeatedRequestsAreAnsweredFromTheCache)
{
    Starte();
    EXPECT_EQ(CurlPost(Loeschung).ausgabe, Antwort("<ZVX><SetGeloeschtOK></ZVX>"));
    EXPECT_EQ(CurlPost(Loeschung).ausgabe, Antwort("<ZVX><SetGeloeschtOK></ZVX>"));
    EXPECT_EQ(Count("Geloescht"), 1);
    // The cache holds one entry: A, B, A dispatches A again.
    CurlPost(Umschlag("TesteVerbindung"));
    CurlPost(Loeschung);
    EXPECT_EQ(Count("Geloescht"), 2);
    // Only the same bytes are a repetition: the command in capitals is
    // another request.
    CurlPost(QByteArray(Loeschung).replace("SetGeloescht", "SETGELOESCHT"));
    EXPECT_EQ(Count("Geloescht"), 3);
    CurlPost(Loeschung);
    EXPECT_EQ(Count("Geloescht"), 4);
    // A start of the server empties the cache.
    Synchronisieren::SyncServerRestart(true);
    CurlPost(Loeschung);
    EXPECT_EQ(Count("Geloescht"), 5);
}

// Values that hold the dialect's markup go out with the Get commands and,
// sent back as they came, come back exactly, every row with them. (The
// phone's own "&#60;" and "&#62;" are read as the signs: see the rows' tests.)
TEST_P(HTTPServerTest, ValuesHoldingTheDialectsMarkupTravelExactly)
{
    Starte();
    FuelleMitWerten(MarkupWerte());
    const QStringList vorher = Austausch();
    const QStringList vorherLog = Loeschungen();
    CurlPost(Umschlag("GlobalReset", "1"));
    std::vector<std::pair<QByteArray, QByteArray>> zeilen;
    for (const char* tabelle : {"Ersteller", "Kategorien", "Projekte", "Geloescht"}) {
        const QByteArray antwort = CurlPost(Umschlag("Get" + QByteArray(tabelle))).ausgabe;
        const qsizetype kopf = antwort.indexOf("\r\n\r\n") + 4;
        ASSERT_EQ(antwort.sliced(kopf, 5), "<ZVX>");
        ASSERT_TRUE(antwort.endsWith("</ZVX>"));
        zeilen.emplace_back(tabelle, antwort.sliced(kopf + 5, antwort.size() - kopf - 11));
    }
    LeereTabellen();
    for (const auto& [tabelle, text] : zeilen)
        EXPECT_EQ(CurlPost(Umschlag("Set" + tabelle, text)).ausgabe, Antwort("<ZVX><Set" + tabelle + "OK></ZVX>"));
    EXPECT_EQ(Austausch(), vorher);
    EXPECT_EQ(Loeschungen(), vorherLog);
}

// A name corrected in its letter case only is a change of its own: it is
// stored, not answered as a repetition of the request before.
TEST_P(HTTPServerTest, ARequestThatDiffersInLetterCaseOnlyIsApplied)
{
    Starte();
    for (const char* name : {"abc", "ABC", "abc"}) {
        SCOPED_TRACE(name);
        const QByteArray zeile = "E1<Spalte>" + QByteArray(name) + "<Spalte>2025-03-01 10:00:00 +0000";
        EXPECT_EQ(CurlPost(Umschlag("SetErsteller", zeile)).ausgabe, Antwort("<ZVX><SetErstellerOK></ZVX>"));
        EXPECT_EQ(Row("Ersteller", QStringLiteral("E1")).Text(QStringLiteral("Name")), QLatin1String(name));
    }
}

// A request's bytes that are no valid UTF-8 are stored as decoding them
// always stored them: each broken byte as U+FFFD.
TEST_P(HTTPServerTest, BrokenUtf8IsMendedAsItAlwaysWas)
{
    Starte();
    const QByteArray name = "a\xFF\xE2\x84<b\xC3";
    Klient k(port_);
    k.Sende(Post(Umschlag("SetErsteller", "E1<Spalte>" + name + "<Spalte>2025-03-01 10:00:00 +0000")));
    EXPECT_EQ(k.Lies(Antwort("<ZVX><SetErstellerOK></ZVX>").size()), Antwort("<ZVX><SetErstellerOK></ZVX>"));
    EXPECT_EQ(Row("Ersteller", QStringLiteral("E1")).Text(QStringLiteral("Name")), QString::fromUtf8(name));
}

TEST_P(HTTPServerTest, ALargeUploadInPiecesIsAppliedWhole)
{
    Starte();
    QByteArray zeilen;
    const QByteArray text(1000, 'x');
    const int anzahl = 5000;
    for (int i = 0; i < anzahl; ++i) {
        if (i)
            zeilen += "<Zeile>";
        zeilen += "P" + QByteArray::number(i) +
                  "<Spalte>1<Spalte>E1<Spalte>2024-01-10 12:00:00 +0000<Spalte>1970-01-01 00:00:00 "
                  "+0000<Spalte>1970-01-01 00:00:00 +0000<Spalte>1970-01-01 00:00:00 +0000<Spalte>1970-01-01 "
                  "00:00:00 +0000<Spalte>10000<Spalte>11000<Spalte>-undefined-<Spalte>-undefined-<Spalte>-"
                  "undefined-<Spalte>" +
                  text + "<Spalte>Title " + QByteArray::number(i) + "<Spalte>2024-01-10 12:00:00 +0000";
    }
    const QByteArray body = Umschlag("SetProjekte", zeilen);
    ASSERT_GT(body.size(), 5 * 1000 * 1000);
    QTemporaryDir ordner;
    QFile datei(ordner.filePath(QStringLiteral("upload")));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    datei.write(body);
    datei.close();

    // curl asks for "100 Continue" before a body this large.
    const CurlErgebnis r = Curl({QStringLiteral("--data-binary"), QLatin1Char('@') + datei.fileName(),
                                 QStringLiteral("--limit-rate"), QStringLiteral("20M")});
    EXPECT_EQ(r.ausgabe, "HTTP/1.1 100 Continue\r\n\r\n" + Antwort("<ZVX><SetProjekteOK></ZVX>"));
    EXPECT_EQ(Count("Projekte"), anzahl);
    EXPECT_EQ(Row("Projekte", QStringLiteral("P4999")).Text(QStringLiteral("Textfeld")), QString::fromLatin1(text));
}

TEST_P(HTTPServerTest, RequestsInPiecesAndSeveralAtOnce)
{
    Starte();
    const QByteArray a = Post(Umschlag("TesteVerbindung"));
    const QByteArray b = Post(Umschlag("GetGeloescht"));
    const QByteArray erwartet = Antwort("<ZVX><VerbindungOK></ZVX>") + Antwort("<ZVX></ZVX>");

    Klient stueckweise(port_);
    for (const char c : a + b) {
        stueckweise.Sende(QByteArray(1, c));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(stueckweise.Lies(erwartet.size()), erwartet);

    Synchronisieren::LetztSyncParameter.clear();
    Klient zusammen(port_);
    zusammen.Sende(a + b + "GET / HTTP/1.1\r\n\r\n");
    const QByteArray seite = Antwort(StringUtils::ErsetzeText(HTTPConnection::FehlerSeite()).toUtf8());
    EXPECT_EQ(zusammen.Lies(erwartet.size() + seite.size()), erwartet + seite);
}

TEST_P(HTTPServerTest, BrowsersCannotPost)
{
    Starte();
    for (const char* kopf : {"Origin: http://evil.example", "Sec-Fetch-Site: cross-site", "sec-fetch-mode: cors"}) {
        SCOPED_TRACE(kopf);
        const CurlErgebnis r = CurlPost(Loeschung, {QStringLiteral("-H"), QLatin1String(kopf)});
        EXPECT_EQ(r.ausgabe, Antwort("<Fehler>"));
    }
    EXPECT_EQ(Count("Geloescht"), 0);
    // Not remembered: the same request from the app is carried out.
    CurlPost(Loeschung);
    EXPECT_EQ(Count("Geloescht"), 1);
    // The notice page stays for browsers.
    const CurlErgebnis r = Curl({QStringLiteral("-H"), QStringLiteral("Origin: http://evil.example")});
    EXPECT_TRUE(r.ausgabe.startsWith("HTTP/1.1 200 N/A\r\nContent-Length: 182\r\n\r\n"));
}

TEST_P(HTTPServerTest, BrokenFramingIsRefusedAndClosed)
{
    Starte();
    const QByteArray faelle[] = {
        "POST / HTTP/1.1\r\nContent-Length: 268435457\r\n\r\n",
        "POST / HTTP/1.1\r\n\r\n" + Umschlag("TesteVerbindung"),
        "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n0\r\n\r\n",
        "POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n",
        "POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
        "GET / HTTP/1.1\r\nX-Long: " + QByteArray(HTTPAnfragen::KopfGrenze, 'a') + "\r\n\r\n",
        "GET / HTTP/1.1\r\nX-Long: " + QByteArray(HTTPAnfragen::KopfGrenze, 'a'), // no end in sight
    };
    for (const QByteArray& anfrage : faelle) {
        SCOPED_TRACE(anfrage.left(60).toStdString());
        Klient k(port_);
        k.Sende(anfrage);
        EXPECT_TRUE(k.WarteAufEnde());
        EXPECT_EQ(k.Empfangen(), Antwort("<Fehler>"));
    }
    EXPECT_FALSE(Synchronisieren::EingearbeitetDatum.isValid());
    // A header of exactly the cap passes.
    Klient k(port_);
    const QByteArray kopf = "GET / HTTP/1.1\r\nX: ";
    k.Sende(kopf + QByteArray(HTTPAnfragen::KopfGrenze - kopf.size() - 4, 'a') + "\r\n\r\n");
    EXPECT_TRUE(k.Lies(20).startsWith("HTTP/1.1 200 N/A"));
}

TEST_P(HTTPServerTest, RequestsWaitWhileTheDatabaseIsBusy)
{
    Starte();
    for (const bool transaktion : {false, true}) {
        SCOPED_TRACE(transaktion ? "open transaction" : "busy flag");
        Synchronisieren::LetztSyncParameter.clear();
        const int vorher = Count("Geloescht");
        Klient k(port_);
        {
            std::optional<DatenbankBeschaeftigt> beschaeftigt;
            std::optional<fw::Transaction> offen;
            if (transaktion)
                offen.emplace(Db());
            else
                beschaeftigt.emplace();
            k.Sende(Post(Loeschung));
            Laufe(300);
            EXPECT_TRUE(k.Empfangen().isEmpty());
            EXPECT_EQ(Count("Geloescht"), vorher);
            if (offen)
                offen->Commit();
        }
        EXPECT_EQ(k.Lies(Antwort("<ZVX><SetGeloeschtOK></ZVX>").size()), Antwort("<ZVX><SetGeloeschtOK></ZVX>"));
        EXPECT_EQ(Count("Geloescht"), vorher + 1);
    }
}

// However slowly its bytes trickle in, a request's header must be whole a
// fixed time after its first byte, and its body within a time that grows
// with its declared length; a peer that keeps to them is served.
TEST_P(HTTPServerTest, SlowRequestsAreClosedAtTheirDeadline)
{
    HTTPConnection::KopfFristMs = 1000;
    HTTPConnection::MindestRate = 1000; // a body of 500 bytes has 500 ms more
    Starte();
    const QByteArray kopf =
        "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 500\r\nX-Pad: " + QByteArray(200, 'p') + "\r\n\r\n";
    struct Fall {
        const char* why;
        QByteArray vorab;   // sent at once
        QByteArray tropfen; // then one byte every 20 ms
        int fristMs;        // the deadline from the first byte
    };
    const Fall faelle[] = {
        {"a header byte by byte", {}, kopf, 1000},
        {"a body byte by byte", kopf, QByteArray(500, 'b'), 1500},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.why);
        Klient k(port_);
        QElapsedTimer uhr;
        uhr.start();
        k.Sende(f.vorab);
        qsizetype gesendet = 0;
        for (; gesendet < f.tropfen.size() && k.Verbunden(); ++gesendet) {
            k.Sende(f.tropfen.mid(gesendet, 1));
            Laufe(20);
        }
        EXPECT_FALSE(k.Verbunden());
        EXPECT_LT(gesendet, f.tropfen.size());
        // Not before its time, and not long after (the machine may be busy).
        EXPECT_GE(uhr.elapsed(), f.fristMs - 100);
        EXPECT_LT(uhr.elapsed(), f.fristMs + 2000);
        EXPECT_TRUE(k.Empfangen().isEmpty());
    }
    // In pieces, but in time.
    const QByteArray anfrage = Post(Umschlag("TesteVerbindung"));
    Klient k(port_);
    for (const QByteArray& stueck : {anfrage.left(20), anfrage.mid(20, 60), anfrage.mid(80)}) {
        k.Sende(stueck);
        Laufe(100);
    }
    EXPECT_EQ(k.Lies(Antwort("<ZVX><VerbindungOK></ZVX>").size()), Antwort("<ZVX><VerbindungOK></ZVX>"));
}

// One peer cannot take every place: beyond its own cap a connection is
// refused, while another peer is served as the first one's
// connections trickle in their headers; a place given up is free again.
TEST_P(HTTPServerTest, OnePeerCannotTakeEveryPlace)
{
    HTTPServer::GroessteZahlProPeer = 2;
    Starte();
    const QHostAddress anderer(QStringLiteral("127.0.0.2"));
    std::optional<Klient> a(std::in_place, port_);
    Klient b(port_);
    ASSERT_TRUE(Warte([] { return iPhoneServer->ActiveConnections() == 2; }));
    Klient c(port_);
    EXPECT_TRUE(c.WarteAufEnde(3000));
    const QByteArray antwort = Antwort("<ZVX><VerbindungOK></ZVX>");
    for (int i = 0; i < 3; ++i) {
        a->Sende("P");
        b.Sende("O");
        Klient k(port_, anderer);
        k.Sende(Post(Umschlag("TesteVerbindung")));
        EXPECT_EQ(k.Lies(antwort.size()), antwort) << i;
    }
    EXPECT_TRUE(a->Verbunden());
    EXPECT_TRUE(b.Verbunden());
    a.reset();
    ASSERT_TRUE(Warte([] { return iPhoneServer->ActiveConnections() == 1; }));
    Klient d(port_);
    d.Sende(Post(Umschlag("TesteVerbindung")));
    EXPECT_EQ(d.Lies(antwort.size()), antwort);
}

TEST_P(HTTPServerTest, APeerThatReconnectsAtOnceCannotKeepTheServerBusyRefusingIt)
{
    HTTPServer::GroessteZahlProPeer = 1;
    HTTPServer::HalteMs = 300;
    Starte();
    const QHostAddress anderer(QStringLiteral("127.0.0.2"));
    const QByteArray anfrage = Post(Umschlag("TesteVerbindung"));
    const QByteArray antwort = Antwort("<ZVX><VerbindungOK></ZVX>");
    Klient platz(port_, anderer);
    ASSERT_TRUE(Warte([] { return iPhoneServer->ActiveConnections() == 1; }));

    // A refused connection gets no byte and is closed after the hold.
    {
        Klient k(port_, anderer);
        QElapsedTimer uhr;
        uhr.start();
        k.Sende(anfrage);
        ASSERT_TRUE(k.WarteAufEnde(5000));
        EXPECT_GE(uhr.elapsed(), 250);
        EXPECT_TRUE(k.Empfangen().isEmpty());
    }

    // Eight connections of that peer, each opened again as soon as it is
    // closed, for 1.2 s; meanwhile another client is served.
    Klient normal(port_);
    normal.Sende(anfrage);
    std::vector<int> flut(8, -1);
    int abgewiesen = 0;
    QElapsedTimer uhr;
    uhr.start();
    while (uhr.elapsed() < 1200) {
        for (int& fd : flut) {
            QByteArray empfangen;
            if (fd < 0) {
                fd = Verbinde(port_, "127.0.0.2");
                ASSERT_GE(fd, 0);
            } else if (!Empfange(fd, empfangen)) {
                close(fd);
                fd = -1;
                ++abgewiesen;
            }
            EXPECT_TRUE(empfangen.isEmpty());
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    for (int fd : flut)
        if (fd >= 0)
            close(fd);
    // Closed at once, each would have been refused thousands of times.
    EXPECT_LE(abgewiesen, int(flut.size()) * (1200 / 300 + 1));
    EXPECT_EQ(normal.Lies(antwort.size(), 2000), antwort);
    EXPECT_TRUE(platz.Verbunden());
}

TEST_P(HTTPServerTest, AcceptingStartsAgainOnceDescriptorsAreFree)
{
    Starte();
    const int klient = Verbinde(port_, "127.0.0.1");
    ASSERT_GE(klient, 0);
    const QByteArray anfrage = Post(Umschlag("TesteVerbindung"));
    const QByteArray antwort = Antwort("<ZVX><VerbindungOK></ZVX>");

    // Every descriptor this process may have is taken: the server cannot
    // accept the connection, and Qt stops accepting.
    struct Belegt {
        rlimit alt{};
        std::vector<int> fds;
        explicit Belegt(int frei)
        {
            getrlimit(RLIMIT_NOFILE, &alt);
            rlimit eng = alt;
            eng.rlim_cur = rlim_t(frei + 64);
            setrlimit(RLIMIT_NOFILE, &eng);
            for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
                fds.push_back(fd);
        }
        ~Belegt() { Frei(); }
        void Frei()
        {
            for (int fd : fds)
                close(fd);
            fds.clear();
            setrlimit(RLIMIT_NOFILE, &alt);
        }
    };
    const int frei = fcntl(klient, F_DUPFD_CLOEXEC, 0); // the lowest free one
    close(frei);
    Belegt belegt(frei);
    ASSERT_EQ(errno, EMFILE);
    ASSERT_EQ(send(klient, anfrage.constData(), size_t(anfrage.size()), MSG_NOSIGNAL), anfrage.size());
    Laufe(300);
    QByteArray empfangen;
    EXPECT_TRUE(Empfange(klient, empfangen));
    EXPECT_TRUE(empfangen.isEmpty());

    belegt.Frei();
    EXPECT_TRUE(Warte([&] { return Empfange(klient, empfangen) && empfangen.size() >= antwort.size(); }, 5000));
    EXPECT_EQ(empfangen, antwort);
    close(klient);
}

// Held refusals let go: all at once when the server stops listening, and
// one beyond the cap on held refusals at once.
TEST_P(HTTPServerTest, HeldRefusalsEndWhenTheServerStopsOrBeyondTheirCap)
{
    HTTPServer::GroessteZahlProPeer = 1;
    HTTPServer::HalteMs = 5000;
    Starte();
    const QHostAddress anderer(QStringLiteral("127.0.0.2"));
    Klient platz(port_, anderer);
    ASSERT_TRUE(Warte([] { return iPhoneServer->ActiveConnections() == 1; }));

    HTTPServer::GroessteZahlGehalten = 1;
    Klient gehalten(port_, anderer);
    Laufe(200);
    Klient darueber(port_, anderer);
    QElapsedTimer uhr;
    uhr.start();
    EXPECT_TRUE(darueber.WarteAufEnde(2000));
    EXPECT_TRUE(gehalten.Verbunden());

    iPhoneServer->StopListening();
    EXPECT_TRUE(gehalten.WarteAufEnde(2000));
    EXPECT_LT(uhr.elapsed(), 4000);
}

// A peer that sends requests and never reads the answers is read no further
// and meets the limits: it cannot make the server hold its answers without
// end, nor keep open a refusal that it does not take.
TEST_P(HTTPServerTest, APeerThatDoesNotReadItsAnswersIsClosed)
{
    HTTPConnection::LeerlaufMs = 500;
    HTTPConnection::KopfFristMs = 500;
    Starte();
    QByteArray gets;
    for (int i = 0; i < 2000; ++i)
        gets += "GET / HTTP/1.1\r\n\r\n";
    struct Fall {
        const char* why;
        QByteArray danach; // sent once after the requests; none: requests without end
    };
    const Fall faelle[] = {
        {"requests without end", {}},
        {"requests, then a header past its cap",
         "GET / HTTP/1.1\r\nX-Pad: " + QByteArray(HTTPAnfragen::KopfGrenze, 'p')},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.why);
        const int fd = Verbinde(port_, "127.0.0.1", 1024);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(Warte([] { return iPhoneServer->ActiveConnections() == 1; }));
        QByteArray rest = gets + f.danach;
        QElapsedTimer uhr;
        uhr.start();
        // Sends as long as the system takes the bytes; never reads.
        Warte(
            [&] {
                if (rest.isEmpty() && f.danach.isEmpty())
                    rest = gets;
                const ssize_t n = send(fd, rest.constData(), size_t(rest.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    rest.remove(0, n);
                return iPhoneServer->ActiveConnections() == 0;
            },
            5000);
        EXPECT_EQ(iPhoneServer->ActiveConnections(), 0);
        EXPECT_LT(uhr.elapsed(), 5000);
        close(fd);
    }
}

// While a request waits for the database, its connection reads no more than
// the header of the request behind it: one that breaks the header cap
// closes the connection with nothing written and nothing done, and a large
// body behind a waiting request stays unread until the answer is written.
TEST_P(HTTPServerTest, AWaitingConnectionHoldsToTheCaps)
{
    Starte();
    {
        Klient k(port_);
        DatenbankBeschaeftigt beschaeftigt;
        k.Sende(Post(Loeschung) + "GET / HTTP/1.1\r\nX-Long: " + QByteArray(HTTPAnfragen::KopfGrenze, 'a'));
        EXPECT_TRUE(k.WarteAufEnde());
        EXPECT_TRUE(k.Empfangen().isEmpty());
    }
    Laufe(300); // the database is free: a request left waiting would be served now
    EXPECT_EQ(Count("Geloescht"), 0);
    EXPECT_EQ(HTTPConnection::Gehalten(), 0);

    Klient k(port_);
    const QByteArray erste = Post(Loeschung);
    const QByteArray zweite = Post(Umschlag("TesteVerbindung", QByteArray(4 << 20, 'x')));
    {
        DatenbankBeschaeftigt beschaeftigt;
        k.Sende(erste + zweite);
        Laufe(500);
        EXPECT_LE(HTTPConnection::Gehalten(), erste.size() + HTTPAnfragen::KopfGrenze);
        EXPECT_TRUE(k.Empfangen().isEmpty());
    }
    const QByteArray erwartet = Antwort("<ZVX><SetGeloeschtOK></ZVX>") + Antwort("<ZVX><VerbindungOK></ZVX>");
    EXPECT_EQ(k.Lies(erwartet.size()), erwartet);
    EXPECT_EQ(Count("Geloescht"), 1);
}

// The bytes of all requests held have one cap: a connection whose bytes
// would pass it is answered "<Fehler>" and closed while the others go on, and
// a request as large as the cap allows still completes.
TEST_P(HTTPServerTest, AllRequestsTogetherHaveOneCap)
{
    Starte();
    auto anfrage = [](const char* id) {
        return Post(Umschlag("SetErsteller", QByteArray(id) + "<Spalte>" + QByteArray(30000, 'n') +
                                                 "<Spalte>2025-03-01 10:00:00 +0000"));
    };
    const QByteArray ok = Antwort("<ZVX><SetErstellerOK></ZVX>");
    const QByteArray a = anfrage("A");
    HTTPConnection::GesamtGrenze = a.size() + a.size() / 2;
    Klient ka(port_);
    ka.Sende(a.left(a.size() - 10));
    ASSERT_TRUE(Warte([&] { return HTTPConnection::Gehalten() == a.size() - 10; }));
    Klient kb(port_);
    kb.Sende(anfrage("B"));
    EXPECT_TRUE(kb.WarteAufEnde());
    EXPECT_EQ(kb.Empfangen(), Antwort("<Fehler>"));
    ka.Sende(a.right(10));
    EXPECT_EQ(ka.Lies(ok.size()), ok);
    EXPECT_EQ(Row("Ersteller", QStringLiteral("A")).Text(QStringLiteral("Name")).size(), 30000);
    EXPECT_EQ(Count("Ersteller"), 1);

    for (const auto& [id, zuviel] : {std::pair{"C", 0}, std::pair{"D", 1}}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(Warte([] { return HTTPConnection::Gehalten() == 0; }));
        const QByteArray r = anfrage(id);
        HTTPConnection::GesamtGrenze = r.size() - zuviel;
        Klient k(port_);
        k.Sende(r);
        if (zuviel == 0) {
            EXPECT_EQ(k.Lies(ok.size()), ok);
        } else {
            EXPECT_TRUE(k.WarteAufEnde());
            EXPECT_EQ(k.Empfangen(), Antwort("<Fehler>"));
        }
        const int gespeichert =
            Db().SQLSelect(QStringLiteral("select ID from Ersteller where ID = ?"), {QLatin1String(id)}).RecordCount();
        EXPECT_EQ(gespeichert, zuviel == 0 ? 1 : 0);
    }
}

TEST_P(HTTPServerTest, ConnectionsBeyondTheLimitAreClosed)
{
    HTTPServer::GroessteZahl = 2;
    Starte();
    Klient a(port_);
    Klient b(port_);
    ASSERT_TRUE(Warte([] { return iPhoneServer->ActiveConnections() == 2; }));
    Klient c(port_);
    EXPECT_TRUE(c.WarteAufEnde());
    a.Sende("GET / HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(a.Lies(20).startsWith("HTTP/1.1 200 N/A"));
}

TEST_P(HTTPServerTest, StartingAndStopping)
{
    Synchronisieren::SyncServerRestart(false);
    EXPECT_EQ(iPhoneServer, nullptr);
    Starte();
    Synchronisieren::SyncServerRestart(false);
    EXPECT_FALSE(iPhoneServer->isListening());
    Klient k(port_);
    EXPECT_FALSE(k.Verbunden());
    EXPECT_TRUE(Programm().Seam().messages.isEmpty());
}

TEST_P(HTTPServerTest, PortsThatCannotBeUsed)
{
    // In use: Qt's error code goes into the message and the server stays stopped.
    QTcpServer belegt;
    ASSERT_TRUE(belegt.listen(QHostAddress::Any, port_));
    Synchronisieren::SyncServerRestart(true);
    EXPECT_FALSE(iPhoneServer->isListening());
    EXPECT_EQ(Programm().Seam().messages,
              QStringList{StringUtils::ErsetzeText(HTTPServer::ResFehler(),
                                                   QString::number(int(QAbstractSocket::AddressInUseError)))});
    belegt.close();

    // The leading number of the setting, its fraction cut off.
    Programm().Seam().messages.clear();
    Programm().VorEin().SetPort(QString::number(port_) + QStringLiteral(".9"));
    Starte();
    EXPECT_TRUE(Programm().Seam().messages.isEmpty());

    // Texts that give no port a phone could find are refused with a message.
    for (const char* text : {"", "abc", "0", "65536", "-80"}) {
        SCOPED_TRACE(text);
        Programm().Seam().messages.clear();
        Programm().VorEin().SetPort(QLatin1String(text));
        Synchronisieren::SyncServerRestart(true);
        EXPECT_FALSE(iPhoneServer->isListening());
        EXPECT_EQ(Programm().Seam().messages, QStringList{HTTPServer::ResPortUngueltig()});
    }
}

ZOLVO_BEIDE_DATENBANKEN(HTTPServerTest);

TEST(HTTPServerPorts, LeadingNumberOfTheSetting)
{
    const std::pair<const char*, std::optional<quint16>> faelle[] = {
        {"8080", 8080},        {"8080.9", 8080},
        {" 8080", 8080},       {"+8080", 8080},
        {"8080abc", 8080},     {"1", 1},
        {"65535", 65535},      {"65536", std::nullopt},
        {"0", std::nullopt},   {"", std::nullopt},
        {"abc", std::nullopt}, {".5", std::nullopt},
        {"-1", std::nullopt},  {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, port] : faelle)
        EXPECT_EQ(HTTPServer::PortAusText(QLatin1String(text)), port) << text;
}

TEST(HTTPServerPeers, OnlyTheLocalNetwork)
{
    const std::pair<const char*, bool> faelle[] = {
        {"127.0.0.1", true},        {"127.255.255.254", true}, {"::1", true},
        {"10.0.0.1", true},         {"10.255.255.255", true},  {"172.16.0.0", true},
        {"172.31.255.255", true},   {"172.15.255.255", false}, {"172.32.0.0", false},
        {"192.168.0.1", true},      {"192.168.255.255", true}, {"192.169.0.1", false},
        {"169.254.1.2", true},      {"169.255.0.1", false},    {"fc00::1", true},
        {"fdff:ffff::1", true},     {"fe80::1", true},         {"fe80::1%eth0", true},
        {"febf::1", true},          {"fec0::1", false},        {"::ffff:192.168.1.20", true},
        {"::ffff:127.0.0.1", true}, {"::ffff:8.8.8.8", false}, {"8.8.8.8", false},
        {"11.0.0.1", false},        {"100.64.0.1", false},     {"0.0.0.0", false},
        {"2001:db8::1", false},     {"2a00:1450::1", false},   {"::", false},
    };
    for (const auto& [text, erlaubt] : faelle)
        EXPECT_EQ(HTTPServer::PeerErlaubt(QHostAddress(QLatin1String(text))), erlaubt) << text;
}

} // namespace
} // namespace synctest
