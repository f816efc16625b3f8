// The direct synchronisation server over real sockets on 127.0.0.1: what a
// client gets back byte for byte, how requests are framed and limited, which
// peers and requests are refused, and when requests wait.
#include "HTTPKlient.h"
#include "SyncFixture.h"

#include "db/Voreinstellungen.h"
#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/StringUtils.h"
#include "platform/application/Application.h"
#include "platform/database/Transaction.h"
#include "platform/network/Sockets.h"
#include "support/TimeZoneScope.h"
#include "sync/HTTPConnection.h"
#include "sync/HTTPServer.h"
#include "sync/HTTPServerForTests.h"
#include "sync/Synchronisieren.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace synctest {
namespace {

using Synchronisieren::iPhoneServer;

// The server's limits and stand-ins as this test sets them.
HTTPServerForTests& Grenzen()
{
    return HTTPServerForTests::werte;
}

// Run while each request is being served, where a test sets it.
std::function<void()> g_beimBedienen;
void BeimBedienen(std::function<void()> tun)
{
    g_beimBedienen = std::move(tun);
    Grenzen().antwort = [](const HTTPAnfragen::Anfrage& anfrage) {
        if (g_beimBedienen)
            g_beimBedienen();
        return HTTPConnection::Antwort(anfrage);
    };
}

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

// The processor time this thread has used, in milliseconds: unlike the
// clock, it does not run while other programs of a busy machine run.
qint64 RechenzeitMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A network of this thread's own, for addresses that loopback does not
// have: its loopback carries the IPv6 addresses given (of a /64 of the
// network, link-local ones). Sockets made meanwhile stay in it; the thread
// is back in the machine's network when this ends. Making one needs root.
class EigenesNetz {
public:
    explicit EigenesNetz(const QStringList& adressen)
    {
        alt_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (alt_ < 0 || unshare(CLONE_NEWNET) != 0)
            return;
        // The processes started now are in it too.
        bereit_ = QProcess::execute(QStringLiteral("ip"), {"link", "set", "lo", "up"}) == 0;
        for (const QString& adresse : adressen)
            bereit_ = bereit_ && QProcess::execute(QStringLiteral("ip"),
                                                   {"-6", "addr", "add", adresse, "dev", "lo", "nodad"}) == 0;
    }
    ~EigenesNetz()
    {
        if (alt_ < 0)
            return;
        setns(alt_, CLONE_NEWNET);
        close(alt_);
    }
    EigenesNetz(const EigenesNetz&) = delete;
    EigenesNetz& operator=(const EigenesNetz&) = delete;
    bool Bereit() const { return bereit_; }

private:
    int alt_ = -1;
    bool bereit_ = false;
};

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
        // The clients come from addresses of 127.0.0.0/8, each standing for
        // a host of the network.
        Grenzen().loopbackEineGruppe = false;
    }
    void TearDown() override
    {
        HTTPServerForTests::werte = {};
        g_beimBedienen = nullptr;
        SyncTest::TearDown();
    }

    void Starte()
    {
        Synchronisieren::SyncServerRestart(true);
        ASSERT_NE(iPhoneServer, nullptr);
        ASSERT_TRUE(iPhoneServer->isListening());
        ASSERT_EQ(iPhoneServer->serverPort(), port_);
    }

    // Creators of 100,000 characters each, and every row sent: the answer to
    // GetErsteller as it goes out, some 100 KB for each.
    QByteArray GrosseAntwort(int ersteller = 1)
    {
        for (int i = 1; i <= ersteller; ++i)
            Ersteller(QStringLiteral("E%1").arg(i), QString(100000, QLatin1Char('n')), At(2025, 3, 1));
        CurlPost(Umschlag("GlobalReset", "1"));
        const QByteArray antwort = CurlPost(Umschlag("GetErsteller")).ausgabe;
        EXPECT_GT(antwort.size(), ersteller * 100000);
        return antwort;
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
    Grenzen().leerlaufMs = 400;
    Starte();
    for (const char* anfrage : {"HEAD / HTTP/1.1\r\n\r\n", "PUT / HTTP/1.1\r\nContent-Length: 2\r\n\r\nab",
                                "OPTIONS * HTTP/1.1\r\n\r\n", " GET / HTTP/1.1\r\n\r\n"}) {
        SCOPED_TRACE(anfrage);
        QElapsedTimer uhr;
        uhr.start();
        Klient k(port_);
        k.Sende(anfrage);
        // Closed once the idle time has run from the request, not before.
        EXPECT_TRUE(k.WarteAufEnde());
        EXPECT_GE(uhr.elapsed(), Grenzen().leerlaufMs - 100);
        EXPECT_TRUE(k.Empfangen().isEmpty());
    }
    // A connection that keeps bringing requests is not idle: one every
    // 100 ms, a tenth of the idle time, for half as long again as it.
    Grenzen().leerlaufMs = 1000;
    Schritte schritte;
    Klient k(port_);
    for (int i = 0; i < 15; ++i) {
        schritte.Schritt();
        k.Sende("HEAD / HTTP/1.1\r\n\r\n");
        Laufe(100);
    }
    schritte.Schritt();
    // Each request is served by the end of the pause after the next one.
    if (!k.Verbunden() && schritte.Laengste(2) >= Grenzen().leerlaufMs)
        GTEST_SKIP() << "too slow a machine to keep the requests within the idle time";
    EXPECT_TRUE(k.Verbunden());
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

// A command that failed is not repeated: after an outage (here the table it
// writes gone for a while), the phone's identical retry is served.
TEST_P(HTTPServerTest, TheRetryOfACommandThatFailedIsServed)
{
    Starte();
    Db().SQLExecute(QStringLiteral("alter table Geloescht rename to Weg"));
    EXPECT_EQ(CurlPost(Loeschung).ausgabe, Antwort("<Fehler>"));
    Db().SQLExecute(QStringLiteral("alter table Weg rename to Geloescht"));
    EXPECT_EQ(CurlPost(Loeschung).ausgabe, Antwort("<ZVX><SetGeloeschtOK></ZVX>"));
    EXPECT_EQ(Count("Geloescht"), 1);
    // Once it succeeded, it is repeated from the cache as before.
    EXPECT_EQ(CurlPost(Loeschung).ausgabe, Antwort("<ZVX><SetGeloeschtOK></ZVX>"));
    EXPECT_EQ(Count("Geloescht"), 1);
}

// Through the Get commands a value goes out as it is stored, unless it holds
// a tag of the dialect or a reference its reader decodes: those go out as
// references. A peer that keeps what it receives as it came reads every
// other value exactly; sent back as they came, the rows come back exactly,
// every one of them. (The phone's own "&#60;" and "&#62;" are read as the
// signs: see the rows' tests.)
TEST_P(HTTPServerTest, ValuesGoOutAsStoredButForTheDialectsTagsAndReferencesAndComeBackExactly)
{
    Starte();
    const QList<Wertfall> faelle = Wertfaelle();
    FuelleMitWerten(faelle);
    const QStringList vorher = Austausch();
    const QStringList vorherLog = Loeschungen();
    CurlPost(Umschlag("GlobalReset", "1"));
    std::vector<std::pair<QByteArray, QByteArray>> zeilen;
    for (const char* tabelle : {"Ersteller", "Kategorien", "Projekte", "Geloescht"}) {
        const QByteArray antwort = CurlPost(Umschlag("Get" + QByteArray(tabelle))).ausgabe;
        const qsizetype kopf = antwort.indexOf("\r\n\r\n") + 4;
        ASSERT_EQ(antwort.sliced(kopf, 5), "<ZVX>");
        ASSERT_TRUE(antwort.endsWith("</ZVX>"));
        // The envelope ends where a peer looks for its end: nowhere earlier.
        ASSERT_EQ(QString::fromUtf8(antwort).indexOf(QStringLiteral("</ZVX>"), 0, Qt::CaseInsensitive),
                  QString::fromUtf8(antwort).size() - 6);
        zeilen.emplace_back(tabelle, antwort.sliced(kopf + 5, antwort.size() - kopf - 11));
    }
    PruefeWieEmpfangen(faelle, QString::fromUtf8(zeilen[0].second), QString::fromUtf8(zeilen[1].second),
                       QString::fromUtf8(zeilen[2].second), QString::fromUtf8(zeilen[3].second));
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

// Change dates and the phone's baseline hold whole seconds: a change saved
// in the baseline's second goes out, and after a baseline that the local
// clocks skip, every change from the last second before their gap on. A
// server database keeps days: every change of the baseline's day goes.
TEST_P(HTTPServerTest, AChangeFromTheBaselinesSecondOnIsSent)
{
    testsupport::TimeZoneScope berlin("Europe/Berlin");
    Starte();
    struct Fall {
        const char* abgleich;
        QDateTime geaendert;
        bool gesendet;
    };
    const Fall faelle[] = {
        {"2025-03-15 10:20:00 +0000", QDateTime(QDate(2025, 3, 15), QTime(10, 20, 0, 900)), true},
        {"2025-03-15 10:20:00 +0000", At(2025, 3, 15, 10, 19, 59), false},
        // The clocks skip from 02:00 to 03:00.
        {"2025-03-30 02:30:00 +0000", At(2025, 3, 30, 3, 0, 0), true},
        {"2025-03-30 02:30:00 +0000", At(2025, 3, 30, 1, 59, 59), true},
        {"2025-03-30 02:30:00 +0000", At(2025, 3, 30, 1, 59, 58), false},
    };
    // The phone, from another host of the network.
    auto post = [this](const QByteArray& befehl, const QByteArray& parameter = {}) {
        return CurlPost(Umschlag(befehl, parameter), {QStringLiteral("--interface"), QStringLiteral("127.0.0.2")})
            .ausgabe;
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.abgleich + (QLatin1Char(' ') + f.geaendert.toString(Qt::ISODateWithMs)).toStdString());
        LeereTabellen();
        Eintrag e;
        e.id = QStringLiteral("P1");
        e.geaendert = f.geaendert;
        Projekt(e);
        ASSERT_EQ(post("TesteVerbindung"), Antwort("<ZVX><VerbindungOK></ZVX>"));
        ASSERT_EQ(post("GlobalReset", "0"), Antwort("<ZVX><GlobalResetOK></ZVX>"));
        ASSERT_EQ(post("AbgleichZeit", f.abgleich), Antwort("<ZVX><AbgleichZeitOK></ZVX>"));
        const QByteArray antwort = post("GetProjekte");
        ASSERT_TRUE(antwort.endsWith("</ZVX>"));
        EXPECT_EQ(antwort.contains("<ZVX>P1<Spalte>"), f.gesendet || IsServer());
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

// Requests held for the database are served host by host in turn once it
// is free: the many of one host do not go before another host's one.
TEST_P(HTTPServerTest, HeldRequestsAreServedHostByHostInTurn)
{
    Starte();
    static QList<QByteArray> reihenfolge;
    reihenfolge.clear();
    Grenzen().antwort = [](const HTTPAnfragen::Anfrage& anfrage) {
        reihenfolge << anfrage.text.mid(anfrage.text.indexOf("X-Wer: ") + 7, 4);
        return HTTPConnection::Antwort(anfrage);
    };
    const QByteArray ok = Antwort("<ZVX><VerbindungOK></ZVX>");
    std::vector<std::unique_ptr<Klient>> flut;
    Klient telefon(port_, QHostAddress(QStringLiteral("127.0.0.3")));
    {
        DatenbankBeschaeftigt beschaeftigt;
        for (int i = 0; i < 12; ++i) {
            flut.push_back(std::make_unique<Klient>(port_, QHostAddress(QStringLiteral("127.0.0.2"))));
            flut.back()->Sende(Post(Umschlag("TesteVerbindung"), "X-Wer: flut\r\n"));
        }
        Laufe(200);
        telefon.Sende(Post(Umschlag("TesteVerbindung"), "X-Wer: tele\r\n"));
        Laufe(200);
        EXPECT_TRUE(reihenfolge.isEmpty());
    }
    EXPECT_EQ(telefon.Lies(ok.size()), ok);
    for (const auto& k : flut)
        EXPECT_EQ(k->Lies(ok.size()), ok);
    ASSERT_EQ(reihenfolge.size(), 13);
    EXPECT_LE(reihenfolge.indexOf("tele"), 1) << reihenfolge.join(' ').toStdString();
}

// However slowly its bytes trickle in, a request's header must be whole a
// fixed time after its first byte, and its body within a time that grows
// with its declared length; a peer that keeps to them is served.
TEST_P(HTTPServerTest, SlowRequestsAreClosedAtTheirDeadline)
{
    Grenzen().kopfFristMs = 1000;
    Grenzen().mindestRate = 1000; // a body of 500 bytes has 500 ms more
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
        // Not before its time, and not long after: counted in the bytes that
        // came meanwhile, each at least 20 ms after the last, the server
        // closing at its next look at the deadlines (every quarter of the
        // header time) once it has passed. A busy machine sends fewer, never
        // more; a deadline half as long again would let more through.
        EXPECT_GE(uhr.elapsed(), f.fristMs - 100);
        EXPECT_LT(gesendet, f.fristMs * 3 / 2 / 20);
        EXPECT_TRUE(k.Empfangen().isEmpty());
    }
    // In pieces, but in time: the pieces 100 ms apart, the header time the
    // program's own.
    Grenzen().kopfFristMs = HTTPConnection::KopfFristMs;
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
    Grenzen().groessteZahlProPeer = 2;
    Starte();
    const QHostAddress anderer(QStringLiteral("127.0.0.2"));
    std::optional<Klient> a(std::in_place, port_);
    Klient b(port_);
    ASSERT_TRUE(Warte([] { return iPhoneServer->ActiveConnections() == 2; }));
    // Refused: held for the hold time (a second), then closed.
    Klient c(port_);
    EXPECT_TRUE(c.WarteAufEnde());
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
    Grenzen().groessteZahlProPeer = 1;
    Grenzen().halteMs = 300;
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
    EXPECT_EQ(normal.Lies(antwort.size()), antwort);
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
    // Accepting pauses and is tried again a while later, not at once and
    // again and again: the event loop waits meanwhile. Counted in the turns
    // of the loop: some three tries in 300 ms take a turn or two each
    // (mostly eight in all); trying again at every turn turns it some
    // hundred thousand times. A busy machine turns it less, never more.
    int runden = 0;
    const QMetaObject::Connection zaehler =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++runden; });
    QEventLoop schleife;
    QTimer::singleShot(300, &schleife, &QEventLoop::quit);
    schleife.exec();
    QObject::disconnect(zaehler);
    EXPECT_LT(runden, 100);
    QByteArray empfangen;
    EXPECT_TRUE(Empfange(klient, empfangen));
    EXPECT_TRUE(empfangen.isEmpty());

    belegt.Frei();
    EXPECT_TRUE(Warte([&] { return Empfange(klient, empfangen) && empfangen.size() >= antwort.size(); }, 5000));
    EXPECT_EQ(empfangen, antwort);
    close(klient);
}

// Held refusals let go: all at once when the server stops listening, and
// one beyond the cap on held refusals at once. They are held for a minute:
// one that ends within the test's waits was let go, not held to its end.
TEST_P(HTTPServerTest, HeldRefusalsEndWhenTheServerStopsOrBeyondTheirCap)
{
    Grenzen().groessteZahlProPeer = 1;
    Grenzen().halteMs = 60000;
    Starte();
    const QHostAddress anderer(QStringLiteral("127.0.0.2"));
    Klient platz(port_, anderer);
    ASSERT_TRUE(Warte([] { return iPhoneServer->ActiveConnections() == 1; }));

    Grenzen().groessteZahlGehalten = 1;
    Klient gehalten(port_, anderer);
    Laufe(200);
    Klient darueber(port_, anderer);
    EXPECT_TRUE(darueber.WarteAufEnde());
    EXPECT_TRUE(gehalten.Verbunden());

    iPhoneServer->StopListening();
    EXPECT_TRUE(gehalten.WarteAufEnde());
}

// A peer that sends requests and never reads the answers is read no further
// and is closed once it takes nothing for the progress time; a refusal that
// waits behind answers it does not take is cut off. (The idle time is the
// program's: half a minute, far beyond the waits here.)
TEST_P(HTTPServerTest, APeerThatDoesNotReadItsAnswersIsClosed)
{
    Grenzen().fortschrittMs = 500;
    Grenzen().kopfFristMs = 500;
    Starte();
    const QByteArray gets = QByteArray("GET / HTTP/1.1\r\n\r\n").repeated(16);
    auto sende = [](int fd, QByteArray& rest) {
        const ssize_t n = send(fd, rest.constData(), size_t(rest.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            rest.remove(0, n);
    };

    // Requests without end, sent as long as the system takes them.
    {
        const int fd = Verbinde(port_, "127.0.0.2", 1024);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(Warte([] { return iPhoneServer->ActiveConnections() == 1; }));
        QByteArray rest;
        EXPECT_TRUE(Warte([&] {
            if (rest.isEmpty())
                rest = gets;
            sende(fd, rest);
            return iPhoneServer->ActiveConnections() == 0;
        }));
        close(fd);
    }

    // Requests until their answers wait in the program (the peer's small
    // buffer and the system's are full), then a header past its cap: the
    // refusal waits behind the answers, and is cut off after the header time.
    const int fd = Verbinde(port_, "127.0.0.2", 1024);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Warte([] { return iPhoneServer->ActiveConnections() == 1; }));
    ASSERT_TRUE(Warte([&] {
        QByteArray rest = gets;
        while (!rest.isEmpty())
            sende(fd, rest);
        Laufe(20);
        return HTTPConnection::Unterwegs() > 0;
    }));
    EXPECT_LT(HTTPConnection::Unterwegs(), HTTPConnection::SocketPuffer);
    QByteArray rest = "GET / HTTP/1.1\r\nX-Pad: " + QByteArray(HTTPAnfragen::KopfGrenze, 'p');
    QElapsedTimer uhr;
    uhr.start();
    EXPECT_TRUE(Warte([&] {
        sende(fd, rest);
        return iPhoneServer->ActiveConnections() == 0;
    }));
    EXPECT_GE(uhr.elapsed(), 400);
    EXPECT_EQ(HTTPConnection::Unterwegs(), 0);
    close(fd);
}

// A large answer that its peer takes slowly but steadily goes out whole,
// however far past the idle time that takes; then the idle time runs. One
// taken at a trickle, even above the least progress, must be taken in the
// time its size takes at the least rate.
TEST_P(HTTPServerTest, AnAnswerTakenSlowlyGoesOutWholeInTheTimeItsSizeTakes)
{
    Grenzen().leerlaufMs = 400;
    Grenzen().fortschrittMs = 4000; // ten times the trickle's pause
    Grenzen().kopfFristMs = 500;
    Grenzen().mindestRate = 256 * 1024; // 1.5 MB: some 6 s
    Starte();
    for (int i = 0; i < 30; ++i)
        Ersteller(QStringLiteral("E%1").arg(i), QString(50000, QLatin1Char('n')), At(2025, 3, 1));
    CurlPost(Umschlag("GlobalReset", "1"));
    const QByteArray erwartet = CurlPost(Umschlag("GetErsteller")).ausgabe;
    ASSERT_GT(erwartet.size(), 1500000);
    const QByteArray anfrage = Post(Umschlag("GetErsteller"));
    struct Fall {
        const char* why;
        int alleMs; // 64 KB read so often
        bool ganz;
    };
    const Fall faelle[] = {
        {"steadily, five times the least rate: some 1.2 s", 50, true},
        {"at a trickle, below the least rate: some 10 s", 400, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.why);
        const int fd = Verbinde(port_, "127.0.0.2", 64 * 1024);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(Warte([] { return iPhoneServer->ActiveConnections() == 1; }));
        ASSERT_EQ(send(fd, anfrage.constData(), size_t(anfrage.size()), MSG_NOSIGNAL), anfrage.size());
        // Read until all has come or the connection has ended, on a
        // schedule of the clock: never more than it gives by now, and what
        // a busy machine fell behind with taken as soon as it runs again, so
        // that the rate is the schedule's, as the server's deadlines count.
        QByteArray empfangen;
        QElapsedTimer uhr;
        uhr.start();
        bool offen = true;
        const bool fertig = Warte(
            [&] {
                const qint64 faellig = (uhr.elapsed() / f.alleMs + 1) * 64 * 1024;
                while (offen && empfangen.size() < std::min<qint64>(faellig, erwartet.size())) {
                    char puffer[64 * 1024];
                    const ssize_t n = recv(
                        fd, puffer, size_t(std::min<qint64>(sizeof puffer, faellig - empfangen.size())), MSG_DONTWAIT);
                    if (n <= 0) {
                        offen = n < 0 && errno == EAGAIN;
                        break;
                    }
                    empfangen.append(puffer, n);
                }
                return empfangen.size() >= erwartet.size() || !offen;
            },
            15000);
        EXPECT_TRUE(fertig) << "the answer neither came whole nor ended within 15 s";
        if (f.ganz) {
            EXPECT_EQ(empfangen.size(), erwartet.size());
            EXPECT_TRUE(empfangen == erwartet);
            EXPECT_GT(uhr.elapsed(), 1000);
        } else {
            EXPECT_FALSE(offen);
            EXPECT_LT(empfangen.size(), erwartet.size());
            EXPECT_GT(uhr.elapsed(), 4000);
        }
        EXPECT_TRUE(Warte([] { return iPhoneServer->ActiveConnections() == 0; }));
        close(fd);
    }
}

// The heap in use by this process now, as the system counts it, in bytes.
qint64 Speicher()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& zeile : status.readAll().split('\n'))
        if (zeile.startsWith("VmRSS:"))
            return zeile.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Connections that pipeline requests with large answers and never read them
// get no more answers built than they may hold: each at most its socket's
// bound and one answer, one peer's together at most half the cap on all
// answers and one answer. Another peer is served meanwhile, and they are
// closed when they take nothing for the progress time.
TEST_P(HTTPServerTest, AnswersNobodyReadsAreBounded)
{
    Grenzen().fortschrittMs = 600;
    Starte();
    // An answer of some 100 KB, and a request for it of 90 bytes.
    const QByteArray anfrage = Post(Umschlag("GetErsteller"));
    const qint64 antwort = GrosseAntwort().size();
    const QByteArray anfragen = anfrage.repeated(300); // 30 MB of answers
    constexpr int Verbindungen = 6;

    struct Fall {
        const char* why;
        qint64 antwortGrenze;
        qint64 hoechstens; // answers held unsent at most
    };
    const Fall faelle[] = {
        {"each connection's bound", Grenzen().antwortGrenze, Verbindungen * (HTTPConnection::SocketPuffer + antwort)},
        {"the peer's half of all answers", 4 * antwort, 2 * antwort + antwort},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.why);
        Grenzen().antwortGrenze = f.antwortGrenze;
        const qint64 vorher = Speicher();
        std::vector<int> flut;
        for (int i = 0; i < Verbindungen; ++i) {
            flut.push_back(Verbinde(port_, "127.0.0.2", 4096));
            ASSERT_GE(flut.back(), 0);
        }
        ASSERT_TRUE(Warte([&] { return iPhoneServer->ActiveConnections() == Verbindungen; }));
        for (int fd : flut)
            ASSERT_EQ(send(fd, anfragen.constData(), size_t(anfragen.size()), MSG_NOSIGNAL), anfragen.size());
        qint64 unterwegs = 0;
        qint64 speicher = 0;
        auto miss = [&] {
            unterwegs = std::max(unterwegs, HTTPConnection::Unterwegs());
            speicher = std::max(speicher, Speicher() - vorher);
        };
        // The other peer comes once the flood's answers are under way.
        EXPECT_TRUE(Warte(
            [&] {
                miss();
                return HTTPConnection::Unterwegs() > 0;
            },
            60000))
            << "no answer of the flood came under way";
        Klient k(port_, QHostAddress(QStringLiteral("127.0.0.3")));
        k.Sende(Post(Umschlag("TesteVerbindung")));
        const QByteArray ok = Antwort("<ZVX><VerbindungOK></ZVX>");
        EXPECT_TRUE(Warte([&] {
            miss();
            return k.Empfangen().size() >= ok.size();
        }));
        EXPECT_EQ(k.Empfangen(), ok);
        EXPECT_TRUE(Warte(
            [&] {
                miss();
                return iPhoneServer->ActiveConnections() == 1;
            },
            10000));
        std::printf("[          ] %s: answers held unsent at most %.1f MB (of %.1f MB asked for), the process "
                    "grew by %.1f MB at most\n",
                    f.why, double(unterwegs) / 1e6,
                    double(Verbindungen) * double(anfragen.size()) / double(anfrage.size()) * double(antwort) / 1e6,
                    double(speicher) / 1e6);
        EXPECT_GT(unterwegs, 0);
        EXPECT_LE(unterwegs, f.hoechstens);
        EXPECT_LT(speicher, 64 * 1024 * 1024);
        for (int fd : flut)
            close(fd);
    }
}

// Slow readers of two hosts holding the total of unsent answers hold back
// no other host: one with no answer under way is served at once, in the room
// that what they hold beyond their shares makes, and the rest of their
// answers stay. Their own requests wait for their share, each only until its
// deadline; and when more such hosts come, the first ones' answers beyond
// their shrinking shares give way.
TEST_P(HTTPServerTest, SlowReadersOfTwoHostsAtTheAnswerTotalHoldBackNoOther)
{
    Grenzen().kopfFristMs = 2000;
    Grenzen().mindestRate = 8 * 1024; // the answers going out have some 17 s
    Grenzen().fortschrittMs = 60000;
    Starte();
    const QByteArray anfrage = Post(Umschlag("GetErsteller"));
    const QByteArray erwartet = GrosseAntwort();
    Grenzen().antwortGrenze = 8 * erwartet.size();
    // Six connections from each host, with a small receive buffer, ask for
    // answers and read none.
    std::vector<int> flut;
    for (const char* von : {"127.0.0.2", "127.0.0.3"})
        for (int i = 0; i < 6; ++i) {
            flut.push_back(Verbinde(port_, von, 4096));
            ASSERT_GE(flut.back(), 0);
        }
    ASSERT_TRUE(Warte([&] { return iPhoneServer->ActiveConnections() == int(flut.size()); }));
    const QByteArray anfragen = anfrage.repeated(20);
    for (int fd : flut)
        ASSERT_EQ(send(fd, anfragen.constData(), size_t(anfragen.size()), MSG_NOSIGNAL), anfragen.size());
    ASSERT_TRUE(Warte([&] { return HTTPConnection::Unterwegs() >= Grenzen().antwortGrenze; }));
    QElapsedTimer uhr;
    uhr.start();
    int bedient = 0;
    int gefragt = 0;
    qint64 beimErsten = -1; // the answers unsent when the first was served
    while (uhr.elapsed() < 4000) {
        ++gefragt;
        Klient k(port_, QHostAddress(QStringLiteral("127.0.0.4")));
        k.Sende(anfrage);
        // Served at once, or not at all: held for room, it would be closed at
        // the end of its header time.
        bedient += Warte([&] { return k.Empfangen().size() >= erwartet.size() || !k.Verbunden(); }) &&
                   k.Empfangen() == erwartet;
        if (beimErsten < 0)
            beimErsten = HTTPConnection::Unterwegs();
        EXPECT_TRUE(k.Empfangen() == erwartet) << gefragt;
        Laufe(50);
    }
    // Closed or reset by the server; what they hold is left unread.
    const auto zu = std::count_if(flut.begin(), flut.end(), [](int fd) {
        pollfd p{fd, POLLRDHUP, 0};
        return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
    });
    std::printf("[          ] the other host was served %d of %d times, the first with %.2f MB of answers unsent "
                "(the total %.2f MB); %d of %d slow readers closed\n",
                bedient, gefragt, double(beimErsten) / 1e6, double(Grenzen().antwortGrenze) / 1e6, int(zu),
                int(flut.size()));
    EXPECT_EQ(bedient, gefragt);
    EXPECT_GE(beimErsten, Grenzen().antwortGrenze / 2);
    EXPECT_GT(zu, 0);
    EXPECT_LT(zu, int(flut.size()));
    // Two more such hosts, one after the other: the shares shrink, and what
    // the first ones hold beyond theirs gives way, so that the total is kept.
    for (const char* von : {"127.0.0.5", "127.0.0.6"}) {
        for (int i = 0; i < 6; ++i) {
            flut.push_back(Verbinde(port_, von, 4096));
            ASSERT_GE(flut.back(), 0);
            ASSERT_EQ(send(flut.back(), anfragen.constData(), size_t(anfragen.size()), MSG_NOSIGNAL), anfragen.size());
        }
        Laufe(500);
    }
    Laufe(500);
    EXPECT_LE(HTTPConnection::Unterwegs(), Grenzen().antwortGrenze + 2 * erwartet.size());
    for (int fd : flut)
        close(fd);
}

// The answers not taken yet stay within their total and one answer (the one
// built while the total was not yet reached), however many hosts ask and do
// not read: here 30, each with two connections, against a total of six
// answers. A host with nothing under way waits for room, and room is made
// at once from what the others hold beyond their shares: another host is
// served every time meanwhile.
TEST_P(HTTPServerTest, UnsentAnswersStayWithinTheirTotalWhateverTheNumberOfHosts)
{
    Starte();
    const QByteArray anfrage = Post(Umschlag("GetErsteller"));
    const QByteArray erwartet = GrosseAntwort();
    Grenzen().antwortGrenze = 6 * erwartet.size();
    // The most the answers not taken yet come to: before each answer is
    // built, and with it as it goes out.
    static qint64 hoechstens;
    hoechstens = 0;
    Grenzen().antwort = [](const HTTPAnfragen::Anfrage& a) {
        std::optional<QByteArray> antwort = HTTPConnection::Antwort(a);
        hoechstens = std::max(hoechstens, HTTPConnection::Unterwegs() + (antwort ? antwort->size() : 0));
        return antwort;
    };
    std::vector<int> flut;
    const QByteArray anfragen = anfrage.repeated(20);
    for (int host = 0; host < 30; ++host) {
        const QByteArray von = "127.0.1." + QByteArray::number(host + 1);
        for (int i = 0; i < 2; ++i) {
            flut.push_back(Verbinde(port_, von.constData(), 4096));
            ASSERT_GE(flut.back(), 0);
        }
    }
    ASSERT_TRUE(Warte([&] { return iPhoneServer->ActiveConnections() == int(flut.size()); }));
    for (int fd : flut)
        ASSERT_EQ(send(fd, anfragen.constData(), size_t(anfragen.size()), MSG_NOSIGNAL), anfragen.size());
    int bedient = 0;
    int gefragt = 0;
    QElapsedTimer uhr;
    uhr.start();
    while (uhr.elapsed() < 3000) {
        ++gefragt;
        Klient k(port_, QHostAddress(QStringLiteral("127.0.0.4")));
        k.Sende(anfrage);
        bedient += Warte([&] {
                       hoechstens = std::max(hoechstens, HTTPConnection::Unterwegs());
                       return k.Empfangen().size() >= erwartet.size() || !k.Verbunden();
                   }) &&
                   k.Empfangen() == erwartet;
        EXPECT_TRUE(k.Empfangen() == erwartet) << gefragt;
    }
    std::printf("[          ] 60 connections of 30 hosts that do not read: answers unsent at most %.2f MB (the total "
                "%.2f MB, one answer %.2f MB); another host served %d of %d times\n",
                double(hoechstens) / 1e6, double(Grenzen().antwortGrenze) / 1e6, double(erwartet.size()) / 1e6, bedient,
                gefragt);
    EXPECT_EQ(bedient, gefragt);
    EXPECT_LE(hoechstens, Grenzen().antwortGrenze + erwartet.size());
    for (int fd : flut)
        close(fd);
}

// Whether the server has closed (or reset) a raw connection; what it holds
// is left unread.
bool Geschlossen(int fd)
{
    pollfd p{fd, POLLRDHUP, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

// Reads what has come on a raw connection until it has read bis bytes in
// all (gelesen); false once the server has closed it.
bool LiesBis(int fd, qint64& gelesen, qint64 bis)
{
    char puffer[64 * 1024];
    while (gelesen < bis) {
        const ssize_t n = recv(fd, puffer, size_t(std::min<qint64>(sizeof puffer, bis - gelesen)), MSG_DONTWAIT);
        if (n <= 0)
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        gelesen += n;
    }
    return true;
}

// Hosts that read their answers at once to the last bytes and stay there
// (here one after the other, each from an address of its own): the memory
// the unsent answers take stays within their limit, the one answer built
// while the total was below it, and the piece of each answer begun, not one
// whole answer on each connection that holds a little of it unsent.
TEST_P(HTTPServerTest, AnswersReadToTheirLastBytesTakeNoMoreMemoryThanTheirLimit)
{
    Grenzen().fortschrittMs = 60000; // they stay while it is measured
    Starte();
    const QByteArray anfrage = Post(Umschlag("GetErsteller"));
    const qint64 antwort = GrosseAntwort(10).size(); // some 1 MB
    Grenzen().antwortGrenze = 2 * antwort;
    constexpr qint64 Rest = 384 * 1024; // left unread of each answer
    constexpr int Hosts = 24;
    const qint64 vorher = testsupport::BelegterSpeicher();
    qint64 spitze = 0;
    int gewichen = 0;
    std::vector<int> flut;
    for (int host = 0; host < Hosts; ++host) {
        const QByteArray von = "127.0.2." + QByteArray::number(host + 1);
        flut.push_back(Verbinde(port_, von.constData(), 64 * 1024));
        ASSERT_GE(flut.back(), 0);
        ASSERT_EQ(send(flut.back(), anfrage.constData(), size_t(anfrage.size()), MSG_NOSIGNAL), anfrage.size());
        qint64 gelesen = 0;
        bool offen = true;
        EXPECT_TRUE(Warte([&] {
            spitze = std::max(spitze, testsupport::BelegterSpeicher() - vorher);
            offen = LiesBis(flut.back(), gelesen, antwort - Rest);
            return gelesen == antwort - Rest || !offen;
        })) << host;
        // Others give way to each new host, down to their last answer.
        gewichen = int(std::count_if(flut.begin(), flut.end(), Geschlossen));
    }
    Laufe(200);
    const qint64 belegt = testsupport::BelegterSpeicher() - vorher;
    const qint64 hoechstens = Grenzen().antwortGrenze + antwort + Hosts * (fw::StreamSocket::WritePiece + 16 * 1024);
    std::printf("[          ] %d hosts at their answers' last %lld KB (%d gave way): answers unsent %.2f MB (the "
                "limit %.2f MB), the heap %.2f MB above the start (at most %.2f MB meanwhile, the bound %.2f MB)\n",
                Hosts, Rest / 1024, gewichen, double(HTTPConnection::Unterwegs()) / 1e6,
                double(Grenzen().antwortGrenze) / 1e6, double(belegt) / 1e6, double(spitze) / 1e6,
                double(hoechstens) / 1e6);
    EXPECT_GE(HTTPConnection::Unterwegs(), Grenzen().antwortGrenze / 2);
    EXPECT_LE(belegt, hoechstens);
    for (int fd : flut)
        close(fd);
}

// A host whose answers gave way to make room for another takes no room
// itself for as long as an idle connection stays: its next request waits,
// and the others' answers stay; then room is made for it too. Hosts that
// take no answers would otherwise throw each other's away in turn, the
// processor building answers for nothing.
TEST_P(HTTPServerTest, AHostThatGaveWayTakesNoRoomForTheIdleTime)
{
    Grenzen().leerlaufMs = 2000;
    Grenzen().fortschrittMs = 60000; // none of them reads
    Starte();
    const QByteArray anfrage = Post(Umschlag("GetErsteller"));
    const qint64 antwort = GrosseAntwort(10).size(); // some 1 MB
    Grenzen().antwortGrenze = 2 * antwort;
    auto frage = [&](const char* von) {
        const int fd = Verbinde(port_, von, 4096);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(send(fd, anfrage.constData(), size_t(anfrage.size()), MSG_NOSIGNAL), anfrage.size());
        return fd;
    };
    // Three hosts, one connection each, take an answer each: the third
    // takes the total past its limit.
    const char* const hosts[] = {"127.0.3.1", "127.0.3.2", "127.0.3.3", "127.0.3.4"};
    std::vector<int> fds;
    for (int i = 0; i < 3; ++i) {
        fds.push_back(frage(hosts[i]));
        ASSERT_TRUE(Warte([&] { return HTTPConnection::Unterwegs() > i * antwort + antwort / 2; })) << i;
    }
    // A fourth asks: the answer of one of them gives way. Its host's idle
    // time runs from then, later than the clock's start.
    QElapsedTimer uhr;
    uhr.start();
    fds.push_back(frage(hosts[3]));
    int wich = -1;
    ASSERT_TRUE(Warte([&] {
        for (int i = 0; i < 3; ++i)
            if (Geschlossen(fds[size_t(i)]))
                wich = i;
        return wich >= 0 && HTTPConnection::Unterwegs() > 2 * antwort + antwort / 2;
    }));
    // That host asks again at once: its request waits, held by the server,
    // which looks again every 20 ms, and every other answer stays.
    close(fds[size_t(wich)]);
    fds[size_t(wich)] = frage(hosts[wich]);
    auto angekommen = [&] {
        char byte;
        return recv(fds[size_t(wich)], &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    };
    ASSERT_TRUE(Warte([&] { return HTTPConnection::Gehalten() == anfrage.size() || angekommen(); }));
    Laufe(100);
    const bool gewartet = !angekommen();
    const auto gewichen = std::count_if(fds.begin(), fds.end(), Geschlossen);
    // Seen before the idle time ran out (some 100 ms in), or nothing seen.
    if (uhr.elapsed() >= Grenzen().leerlaufMs)
        GTEST_SKIP() << "too slow a machine to see the wait within the idle time";
    EXPECT_TRUE(gewartet);
    EXPECT_EQ(gewichen, 0);
    // Once the idle time has passed, room is made for it, and another
    // answer gives way.
    EXPECT_TRUE(Warte(angekommen));
    EXPECT_GE(uhr.elapsed(), Grenzen().leerlaufMs - 100);
    EXPECT_EQ(std::count_if(fds.begin(), fds.end(), Geschlossen), 1);
    for (int fd : fds)
        close(fd);
}

// A peer may end its sending once it has sent its requests: the ones
// complete by then are answered whole, however slowly it takes them, the
// one it began is dropped, and the connection closes once all has gone.
TEST_P(HTTPServerTest, AHalfClosedConnectionReceivesItsWholeAnswer)
{
    Starte();
    for (int i = 0; i < 30; ++i)
        Ersteller(QStringLiteral("E%1").arg(i), QString(50000, QLatin1Char('n')), At(2025, 3, 1));
    CurlPost(Umschlag("GlobalReset", "1"));
    const QByteArray gross = CurlPost(Umschlag("GetErsteller")).ausgabe;
    ASSERT_GT(gross.size(), 1500000);
    const QByteArray ok = Antwort("<ZVX><VerbindungOK></ZVX>");
    struct Fall {
        const char* why;
        QByteArray senden;
        QByteArray erwartet;
    };
    const Fall faelle[] = {
        {"one request", Post(Umschlag("GetErsteller")), gross},
        {"two and one begun",
         Post(Umschlag("TesteVerbindung")) + Post(Umschlag("GetErsteller")) +
             "POST / HTTP/1.1\r\nContent-Length: 50\r\n\r\n<ZVX>",
         ok + gross},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.why);
        const int fd = Verbinde(port_, "127.0.0.2", 4096);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(Warte([] { return iPhoneServer->ActiveConnections() == 1; }));
        ASSERT_EQ(send(fd, f.senden.constData(), size_t(f.senden.size()), MSG_NOSIGNAL), f.senden.size());
        ASSERT_EQ(shutdown(fd, SHUT_WR), 0);
        QByteArray empfangen;
        EXPECT_TRUE(Warte([&] { return !Empfange(fd, empfangen); }, 20000));
        EXPECT_EQ(empfangen.size(), f.erwartet.size());
        EXPECT_TRUE(empfangen == f.erwartet);
        EXPECT_TRUE(Warte([] { return iPhoneServer->ActiveConnections() == 0; }));
        EXPECT_EQ(HTTPConnection::Gehalten(), 0);
        close(fd);
    }
}

// However many requests are waiting, one turn of the event loop serves them
// for a few milliseconds only, so that the windows stay responsive; a normal
// client is served meanwhile.
TEST_P(HTTPServerTest, ManyPipelinedRequestsLeaveTheEventLoopFree)
{
    Starte();
    const QByteArray gets = QByteArray("GET / HTTP/1.1\r\n\r\n").repeated(3600); // 64 KB each
    // Requests answered with nothing fill no buffer of answers: nothing but
    // the turn's end keeps the loop from serving all that wait of them.
    const QByteArray heads = QByteArray("HEAD / HTTP/1.1\r\n\r\n").repeated(14000); // 266 KB each
    std::vector<int> flut;
    std::vector<QByteArray> rest;
    for (int i = 0; i < 48; ++i) {
        flut.push_back(Verbinde(port_, i >= 32 ? "127.0.0.5" : i % 2 ? "127.0.0.2" : "127.0.0.3"));
        ASSERT_GE(flut.back(), 0);
        rest.push_back(i >= 32 ? heads : gets);
    }
    ASSERT_TRUE(Warte([&] { return iPhoneServer->ActiveConnections() == int(flut.size()); }));

    // The most requests one turn of the loop served (a turn begins as the
    // loop wakes), and the longest time the loop worked without running
    // the timer.
    int inDerRunde = 0;
    int meiste = 0;
    BeimBedienen([&] { ++inDerRunde; });
    const QMetaObject::Connection runden =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] {
            meiste = std::max(meiste, inDerRunde);
            inDerRunde = 0;
        });
    qint64 letzter = RechenzeitMs();
    qint64 laengste = 0;
    QTimer takt;
    QObject::connect(&takt, &QTimer::timeout, [&] {
        laengste = std::max(laengste, RechenzeitMs() - letzter);
        letzter = RechenzeitMs();
    });
    takt.start(1);
    Klient k(port_, QHostAddress(QStringLiteral("127.0.0.4")));
    const QByteArray ok = Antwort("<ZVX><VerbindungOK></ZVX>");
    k.Sende(Post(Umschlag("TesteVerbindung")));
    // Sent as the system takes it for a second and a half; the answers are
    // never read.
    static_cast<void>(Warte(
        [&] {
            for (size_t i = 0; i < flut.size(); ++i) {
                const ssize_t n = send(flut[i], rest[i].constData(), size_t(rest[i].size()), MSG_NOSIGNAL);
                if (n > 0)
                    rest[i].remove(0, n);
            }
            return false;
        },
        1500));
    takt.stop();
    QObject::disconnect(runden);
    std::printf("[          ] one turn of the event loop served %d requests at most and worked %lld ms at most\n",
                meiste, static_cast<long long>(laengste));
    // A turn serves a connection at most AnfragenJeRunde in a row wherever
    // it serves it (on its bytes, its answers taken, from the queue of the
    // next turn, from the waiting ones), and less once it has served for
    // RundeMs: here some 1,500 requests, fewer on a busy machine, never
    // more. A turn without its end served some 85,000 at once.
    EXPECT_LE(meiste, 4 * HTTPConnection::AnfragenJeRunde * int(flut.size() + 1));
    EXPECT_EQ(k.Lies(ok.size()), ok);
    for (int fd : flut)
        close(fd);
}

// A body that stops coming loses its place and its bytes at the progress
// deadline, long before the deadline of its declared length; one that keeps
// coming is served.
TEST_P(HTTPServerTest, StalledBodiesAreClosedAtTheProgressDeadline)
{
    Grenzen().fortschrittMs = 500;
    // The deadline of a declared length a minute and more: a connection
    // closed within the test's wait was closed for its progress.
    Grenzen().kopfFristMs = 60000;
    Starte();
    const QByteArray anfang = "POST / HTTP/1.1\r\nContent-Length: ";
    const QByteArray teil = Umschlag("TesteVerbindung", QByteArray(40000, 'x')).left(40000);
    const QByteArray faelle[] = {
        anfang + "268435456\r\n\r\n",      // announces 256 MB and sends nothing
        anfang + "1000000\r\n\r\n" + teil, // stalls after 40 KB
    };
    for (const QByteArray& anfrage : faelle) {
        SCOPED_TRACE(anfrage.left(50).toStdString());
        Klient k(port_);
        QElapsedTimer uhr;
        uhr.start();
        k.Sende(anfrage);
        ASSERT_TRUE(Warte([&] { return HTTPConnection::Gehalten() == anfrage.size(); }));
        EXPECT_TRUE(k.WarteAufEnde());
        EXPECT_GE(uhr.elapsed(), 400);
        EXPECT_EQ(HTTPConnection::Gehalten(), 0);
        EXPECT_TRUE(k.Empfangen().isEmpty());
    }
    // A body that brings enough in each window is served, however long it
    // takes: a piece every 100 ms, a twentieth of the progress time, for
    // longer than it.
    Grenzen().fortschrittMs = 2000;
    const QByteArray body = Umschlag("TesteVerbindung", QByteArray(410000, 'x'));
    const QByteArray anfrage = Post(body);
    Schritte schritte;
    Klient k(port_);
    for (qsizetype i = 0; i < anfrage.size(); i += HTTPConnection::MindestFortschritt + 1000) {
        schritte.Schritt();
        k.Sende(anfrage.mid(i, HTTPConnection::MindestFortschritt + 1000));
        Laufe(100);
    }
    schritte.Schritt();
    const QByteArray ok = Antwort("<ZVX><VerbindungOK></ZVX>");
    const QByteArray empfangen = k.Lies(ok.size());
    // Each piece is read by the end of the pause after the next one.
    if (empfangen != ok && schritte.Laengste(2) >= Grenzen().fortschrittMs)
        GTEST_SKIP() << "too slow a machine to send each piece within the progress time";
    EXPECT_EQ(empfangen, ok);
}

// The cap on connections counts one address: sixteen idle connections of
// one address leave room for another address of its group (all of
// loopback, an IPv6 /64, a link-local network on one interface), and when
// every place is taken, the address of the group holding the most gives way
// to it.
TEST_P(HTTPServerTest, IdleConnectionsOfOneAddressLeaveRoomForItsNeighbours)
{
    Grenzen().loopbackEineGruppe = true;
    Grenzen().halteMs = 200;
    const QByteArray ok = Antwort("<ZVX><VerbindungOK></ZVX>");
    auto pruefe = [&](const QHostAddress& eine, const QHostAddress& andere) {
        Starte();
        std::vector<std::unique_ptr<Klient>> stumm;
        for (int i = 0; i < Grenzen().groessteZahlProPeer; ++i)
            stumm.push_back(std::make_unique<Klient>(port_, eine));
        ASSERT_TRUE(Warte([&] { return iPhoneServer->ActiveConnections() == int(stumm.size()); }));
        {
            Klient k(port_, eine);
            k.Sende(Post(Umschlag("TesteVerbindung")));
            EXPECT_TRUE(k.WarteAufEnde(3000));
            EXPECT_TRUE(k.Empfangen().isEmpty());
        }
        for (const int plaetze : {Grenzen().groessteZahl, int(stumm.size())}) {
            SCOPED_TRACE(plaetze);
            Grenzen().groessteZahl = plaetze;
            Klient k(port_, andere);
            k.Sende(Post(Umschlag("TesteVerbindung")));
            EXPECT_EQ(k.Lies(ok.size()), ok);
        }
        const auto offen = std::count_if(stumm.begin(), stumm.end(), [](const auto& k) {
            k->Empfangen();
            return k->Verbunden();
        });
        EXPECT_EQ(offen, int(stumm.size()) - 1);
        Grenzen().groessteZahl = HTTPServer::GroessteZahl;
    };
    {
        SCOPED_TRACE("loopback");
        pruefe(QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QStringLiteral("127.0.0.3")));
    }
    EigenesNetz netz({QStringLiteral("fd00:82::2/64"), QStringLiteral("fd00:82::3/64"), QStringLiteral("fe80::2/64"),
                      QStringLiteral("fe80::3/64")});
    if (!netz.Bereit()) {
        std::printf("[          ] no network of the test's own (it needs root): the IPv6 part is left out\n");
        return;
    }
    {
        SCOPED_TRACE("a /64");
        pruefe(QHostAddress(QStringLiteral("fd00:82::2")), QHostAddress(QStringLiteral("fd00:82::3")));
    }
    {
        SCOPED_TRACE("link-local");
        pruefe(QHostAddress(QStringLiteral("fe80::2%lo")), QHostAddress(QStringLiteral("fe80::3%lo")));
    }
}

// One peer holds at most half of the cap on all requests (and a header):
// while its unfinished bodies take that, another peer is still served.
TEST_P(HTTPServerTest, OnePeerHoldsNoMoreThanItsShareOfAllRequests)
{
    Grenzen().gesamtGrenze = 160 * 1024; // one peer: 80 KB and a header
    Starte();
    const QByteArray teil =
        "POST / HTTP/1.1\r\nContent-Length: 50000\r\n\r\n" + QByteArray(40 * 1024, 'x'); // of 50,000 bytes
    std::vector<std::unique_ptr<Klient>> flut;
    for (int i = 0; i < 2; ++i) {
        flut.push_back(std::make_unique<Klient>(port_, QHostAddress(QStringLiteral("127.0.0.2"))));
        flut.back()->Sende(teil);
        ASSERT_TRUE(Warte([&] { return HTTPConnection::Gehalten() == (i + 1) * teil.size(); }));
    }
    // A third would pass the peer's share: refused.
    Klient dritte(port_, QHostAddress(QStringLiteral("127.0.0.2")));
    dritte.Sende(teil);
    EXPECT_TRUE(dritte.WarteAufEnde());
    EXPECT_EQ(dritte.Empfangen(), Antwort("<Fehler>"));
    // Another peer's request of 50 KB finds room.
    Klient k(port_, QHostAddress(QStringLiteral("127.0.0.3")));
    k.Sende(Post(Umschlag("TesteVerbindung", QByteArray(50000, 'x'))));
    EXPECT_EQ(k.Lies(Antwort("<ZVX><VerbindungOK></ZVX>").size()), Antwort("<ZVX><VerbindungOK></ZVX>"));
    for (const auto& f : flut)
        EXPECT_TRUE(f->Verbunden());
}

// When every place is taken, a new connection from a host holding fewer
// takes the place of one of the host holding the most, however busy those
// are; a connection of that host itself takes only a place of its own
// host's still for a while, and so never the phone's idle one.
TEST_P(HTTPServerTest, EveryPlaceTakenByBusyConnectionsLeavesRoomForAnotherHost)
{
    Grenzen().groessteZahl = 6;
    Grenzen().halteMs = 200;
    Starte();
    const QHostAddress flut(QStringLiteral("127.0.0.2"));
    const QHostAddress telefon(QStringLiteral("127.0.0.3"));
    const QByteArray ok = Antwort("<ZVX><VerbindungOK></ZVX>");
    // Each sends a GET and reads its answer every 100 ms, and is opened
    // again at once when it has been closed.
    std::vector<std::unique_ptr<Klient>> belegt;
    for (int i = 0; i < 6; ++i)
        belegt.push_back(std::make_unique<Klient>(port_, flut));
    ASSERT_TRUE(Warte([] { return iPhoneServer->ActiveConnections() == 6; }));
    auto treibe = [&] {
        for (auto& k : belegt) {
            k->Empfangen();
            if (!k->Verbunden())
                k = std::make_unique<Klient>(port_, flut);
            else
                k->Sende("GET / HTTP/1.1\r\n\r\n");
        }
    };
    Klient bleibt(port_, telefon);
    bleibt.Sende(Post(Umschlag("TesteVerbindung")));
    EXPECT_EQ(bleibt.Lies(ok.size()), ok);
    int bedient = 0;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        for (int j = 0; j < 3; ++j) {
            treibe();
            Laufe(100);
        }
        Klient k(port_, telefon);
        k.Sende(Post(Umschlag("TesteVerbindung")));
        bedient += k.Lies(ok.size(), 3000) == ok;
    }
    EXPECT_EQ(bedient, 8);
    bleibt.Sende(Post(Umschlag("TesteVerbindung")));
    EXPECT_EQ(bleibt.Lies(2 * ok.size()), ok + ok);
}

// Every place taken by busy connections of the phone's own group (many
// addresses, two connections each, a request every 100 ms, opened again at
// once when closed): the phone, which keeps its connection between its
// requests, is not the one to give way for being still since its last
// answer; the connections of addresses holding more places go first.
TEST_P(HTTPServerTest, APhoneKeepingItsConnectionAmongBusyNeighboursOfItsGroupIsServedEveryTime)
{
    Grenzen().loopbackEineGruppe = true;
    Grenzen().groessteZahl = 40;
    Grenzen().stillstandMs = 200;
    Grenzen().halteMs = 200;
    Starte();
    const QByteArray ok = Antwort("<ZVX><VerbindungOK></ZVX>");
    std::vector<std::pair<QHostAddress, std::unique_ptr<Klient>>> belegt;
    for (int adresse = 0; adresse < 25; ++adresse)
        for (int i = 0; i < 2; ++i) {
            const QHostAddress von(QStringLiteral("127.0.2.%1").arg(adresse + 1));
            belegt.emplace_back(von, std::make_unique<Klient>(port_, von));
        }
    auto treibe = [&] {
        for (auto& [von, k] : belegt) {
            k->Empfangen();
            if (!k->Verbunden())
                k = std::make_unique<Klient>(port_, von);
            else
                k->Sende("GET / HTTP/1.1\r\n\r\n");
        }
    };
    treibe();
    Klient telefon(port_, QHostAddress(QStringLiteral("127.0.0.3")));
    int bedient = 0;
    for (int i = 0; i < 8; ++i) {
        telefon.Sende(Post(Umschlag("TesteVerbindung")));
        bedient += telefon.Lies((bedient + 1) * ok.size(), 3000) == ok.repeated(bedient + 1);
        if (!telefon.Verbunden())
            break;
        for (int j = 0; j < 4; ++j) { // 400 ms: twice as long as a connection may be still
            treibe();
            Laufe(100);
        }
    }
    std::printf("[          ] the phone was served %d of 8 times on its one connection\n", bedient);
    EXPECT_EQ(bedient, 8);
    EXPECT_TRUE(telefon.Verbunden());
}

// Every place taken, a new connection from a third address of the group:
// the address holding the most gives way, also where its connections have
// been answered and wait still, and not a neighbour's one connection whose
// request has been coming for longer (a phone on a slow link).
TEST_P(HTTPServerTest, TheAddressHoldingTheMostGivesWayBeforeABusyNeighbourOfItsGroup)
{
    Grenzen().loopbackEineGruppe = true;
    Grenzen().groessteZahl = 5;
    Grenzen().stillstandMs = 100;
    Grenzen().halteMs = 200;
    Starte();
    const QByteArray ok = Antwort("<ZVX><VerbindungOK></ZVX>");
    const QByteArray anfrage = Post(Umschlag("TesteVerbindung"));
    Klient telefon(port_, QHostAddress(QStringLiteral("127.0.0.3")));
    telefon.Sende(anfrage.first(10));
    Laufe(200);
    const QHostAddress viele(QStringLiteral("127.0.2.1"));
    std::vector<std::unique_ptr<Klient>> beantwortet;
    for (int i = 0; i < 4; ++i) {
        beantwortet.push_back(std::make_unique<Klient>(port_, viele));
        beantwortet.back()->Sende("GET / HTTP/1.1\r\n\r\n");
    }
    ASSERT_TRUE(Warte([&] {
        return std::all_of(beantwortet.begin(), beantwortet.end(),
                           [](const auto& k) { return k->Empfangen().size() > 0; });
    }));
    Laufe(300);
    Klient neu(port_, QHostAddress(QStringLiteral("127.0.2.2")));
    Laufe(200);
    telefon.Sende(anfrage.sliced(10));
    EXPECT_EQ(telefon.Lies(ok.size(), 3000), ok);
    const auto offen = std::count_if(beantwortet.begin(), beantwortet.end(), [](const auto& k) {
        k->Empfangen();
        return k->Verbunden();
    });
    EXPECT_EQ(offen, 3);
}

// Serving a request that throws, or that runs the event loop while its
// connection ends: the connection is left in order, meets its deadline and
// goes, and the next client is served.
TEST_P(HTTPServerTest, WhatHappensWhileARequestIsServedLeavesTheConnectionInOrder)
{
    // Its deadline is the idle time; a connection left in the middle of a
    // request would meet the header time at the soonest: a minute.
    Grenzen().leerlaufMs = 400;
    Grenzen().kopfFristMs = 60000;
    Starte();
    QStringList fehler;
    fw::Application::SetUnhandledErrorHandler([&](const std::exception*, const QString& m) { fehler << m; });
    struct Fall {
        const char* why;
        std::function<void(int fd)> beimBedienen;
        int fehler;
    };
    const Fall faelle[] = {
        {"an exception", [](int) { throw std::runtime_error("while serving"); }, 1},
        {"the event loop runs while the client goes",
         [](int fd) {
             close(fd);
             Laufe(200);
         },
         0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.why);
        fehler.clear();
        const int fd = Verbinde(port_, "127.0.0.2");
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(Warte([] { return iPhoneServer->ActiveConnections() == 1; }));
        bool einmal = true;
        BeimBedienen([&] {
            if (std::exchange(einmal, false))
                f.beimBedienen(fd);
        });
        const QByteArray anfrage = Post(Umschlag("TesteVerbindung"));
        ASSERT_EQ(send(fd, anfrage.constData(), size_t(anfrage.size()), MSG_NOSIGNAL), anfrage.size());
        QElapsedTimer uhr;
        uhr.start();
        EXPECT_TRUE(Warte([] { return iPhoneServer->ActiveConnections() == 0; }));
        EXPECT_EQ(fehler.size(), f.fehler);
        EXPECT_EQ(HTTPConnection::Gehalten(), 0);
        if (f.fehler == 0)
            EXPECT_GE(uhr.elapsed(), 200);
        else
            close(fd);
        Klient k(port_);
        k.Sende(Post(Umschlag("TesteVerbindung")));
        EXPECT_EQ(k.Lies(Antwort("<ZVX><VerbindungOK></ZVX>").size()), Antwort("<ZVX><VerbindungOK></ZVX>"));
    }
    fw::Application::SetUnhandledErrorHandler(nullptr);
}

// Switching direct synchronisation off ends the connections: an open one
// serves no further request, one whose request is being served answers it
// first, and one whose request waits for the database answers nothing.
TEST_P(HTTPServerTest, StoppingEndsTheOpenConnections)
{
    // The server's own deadlines a minute: a connection that ends within
    // the waits here was ended by the stop.
    Grenzen().leerlaufMs = 60000;
    Grenzen().kopfFristMs = 60000;
    Starte();
    const QByteArray ok = Antwort("<ZVX><SetGeloeschtOK></ZVX>");
    // Open, its first request answered.
    {
        Klient k(port_);
        k.Sende(Post(Loeschung));
        EXPECT_EQ(k.Lies(ok.size()), ok);
        Synchronisieren::SyncServerRestart(false);
        k.Sende(Post(Umschlag("TesteVerbindung")));
        EXPECT_TRUE(k.WarteAufEnde());
        EXPECT_EQ(k.Empfangen(), ok);
    }
    // Its request being served as the server stops.
    Starte();
    Synchronisieren::LetztSyncParameter.clear();
    {
        BeimBedienen([] { Synchronisieren::SyncServerRestart(false); });
        Klient k(port_);
        k.Sende(Post(Loeschung) + Post(Umschlag("TesteVerbindung")));
        EXPECT_TRUE(k.WarteAufEnde());
        EXPECT_EQ(k.Empfangen(), ok);
        BeimBedienen(nullptr);
    }
    // Its request waiting for the database.
    Starte();
    Synchronisieren::LetztSyncParameter.clear();
    {
        Klient k(port_);
        DatenbankBeschaeftigt beschaeftigt;
        k.Sende(Post(Loeschung));
        Laufe(100);
        Synchronisieren::SyncServerRestart(false);
        EXPECT_TRUE(k.WarteAufEnde());
        EXPECT_TRUE(k.Empfangen().isEmpty());
    }
    Laufe(100);
    EXPECT_EQ(Count("Geloescht"), 2);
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
    Grenzen().gesamtGrenze = a.size() + a.size() / 2;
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
        Grenzen().gesamtGrenze = r.size() - zuviel;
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
    Grenzen().groessteZahl = 2;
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

// A turn of the event loop ends when the loop waits: a request that comes
// after a quiet spell is served at once, not held for a later turn because
// the clock of a turn long past still runs.
TEST(HTTPServerTurn, EndsWhenTheEventLoopWaits)
{
    HTTPServer server;
    HTTPConnection::NeueRunde();
    EXPECT_FALSE(HTTPConnection::RundeVorbei()); // the turn's first request starts its clock
    QThread::msleep(HTTPConnection::RundeMs + 5);
    ASSERT_TRUE(HTTPConnection::RundeVorbei());

    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec(); // waits for the timer
    EXPECT_FALSE(HTTPConnection::RundeVorbei());
    HTTPConnection::NeueRunde();
}

// The server takes a few connections a turn of the event loop, however many
// wait: the ends of connections, which the sockets' turn takes in, are seen
// as fast as new ones come.
TEST(HTTPServerTurn, AcceptsAFewConnectionsATurn)
{
    HTTPServerForTests::werte.loopbackEineGruppe = false;
    HTTPServer server;
    ASSERT_TRUE(server.Listen(FreierPort()));
    std::vector<int> wartend;
    for (int i = 0; i < 3 * HTTPServer::AnnahmenJeRunde; ++i) {
        const QByteArray von = "127.0.0." + QByteArray::number(2 + i % 4);
        wartend.push_back(Verbinde(server.serverPort(), von.constData()));
        ASSERT_GE(wartend.back(), 0);
    }
    // The system has completed them all: the listening socket's queue holds
    // them (the system gives that count as a listening socket's
    // unacknowledged ones). The event loop does not run meanwhile, so that
    // the server takes none yet.
    auto inDerWarteschlange = [&] {
        tcp_info info{};
        socklen_t laenge = sizeof info;
        getsockopt(int(server.socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &laenge);
        return size_t(info.tcpi_unacked);
    };
    QElapsedTimer uhr;
    uhr.start();
    while (inDerWarteschlange() < wartend.size() && uhr.elapsed() < 10000)
        QThread::msleep(1);
    ASSERT_EQ(inDerWarteschlange(), wartend.size());
    for (int i = 0; i < 100 && server.ActiveConnections() == 0; ++i)
        QCoreApplication::processEvents();
    EXPECT_GT(server.ActiveConnections(), 0);
    EXPECT_LE(server.ActiveConnections(), HTTPServer::AnnahmenJeRunde);
    EXPECT_TRUE(Warte([&] { return server.ActiveConnections() == int(wartend.size()); }));
    for (int fd : wartend)
        close(fd);
    EXPECT_TRUE(Warte([&] { return server.ActiveConnections() == 0; }));
    HTTPServerForTests::werte = {};
}

// The processor time a process has used so far, in milliseconds.
qint64 ProzessRechenzeitMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command's name, which ends with the last ")".
    const QByteArray zeile = stat.readAll();
    const QList<QByteArray> felder = zeile.mid(zeile.lastIndexOf(')') + 2).split(' ');
    return (felder.value(11).toLongLong() + felder.value(12).toLongLong()) * 1000 / sysconf(_SC_CLK_TCK);
}

// The server alone in this test program started again, its descriptors
// limited by the test: it listens on a port of its own, says which, and
// serves until its input ends; asked, it says how often its event loop has
// turned.
void ServerAllein()
{
    testsupport::ProgramScope programm(testsupport::Datenbank::Angelegt);
    Grenzen().loopbackEineGruppe = false;
    HTTPServer server;
    ASSERT_TRUE(server.Listen(0));
    std::printf("port %d\n", int(server.serverPort()));
    std::fflush(stdout);
    QEventLoop schleife;
    // The turns of its event loop, said and counted anew on a "z" read.
    long runden = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &schleife,
                     [&] { ++runden; });
    QSocketNotifier eingabe(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&eingabe, &QSocketNotifier::activated, [&] {
        char c;
        if (read(STDIN_FILENO, &c, 1) <= 0) {
            schleife.quit();
        } else if (c == 'z') {
            std::printf("turns %ld\n", runden);
            std::fflush(stdout);
            runden = 0;
        }
    });
    schleife.exec();
    HTTPServerForTests::werte = {};
}

// With few descriptors (a hard limit of 256, set in the server's own
// process), a flood of connections from 100 hosts, each held open and opened
// again as soon as it is closed, takes the places there are room for and no
// more: the server does not run out of descriptors, keeps accepting, serves
// a phone every time and takes little processor time meanwhile. The same
// runs under the sanitizers without a report.
TEST(HTTPServerDescriptors, FewDescriptorsServeThePhoneWithoutSpinning)
{
    if (qEnvironmentVariableIsSet("ZOLVO_SERVER_ALLEIN")) {
        ServerAllein();
        return;
    }
    fw::EnsureDescriptorLimit(4096); // the flood's own
    QProcess server;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("ZOLVO_SERVER_ALLEIN"), QStringLiteral("1"));
    server.setProcessEnvironment(umgebung);
    server.setChildProcessModifier([] {
        const rlimit wenige{256, 256};
        setrlimit(RLIMIT_NOFILE, &wenige);
    });
    server.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=HTTPServerDescriptors.FewDescriptorsServeThePhoneWithoutSpinning")});
    QByteArray ausgabe;
    quint16 port = 0;
    ASSERT_TRUE(Warte([&] {
        ausgabe += server.readAllStandardOutput();
        const qsizetype p = ausgabe.indexOf("port ");
        if (p >= 0 && ausgabe.indexOf('\n', p) > p)
            port = quint16(ausgabe.mid(p + 5, ausgabe.indexOf('\n', p) - p - 5).toInt());
        return port != 0 || server.state() == QProcess::NotRunning;
    }));
    ASSERT_NE(port, 0) << server.readAllStandardError().toStdString();

    std::vector<std::pair<QByteArray, int>> flut;
    for (int host = 0; host < 100; ++host)
        for (int i = 0; i < 4; ++i)
            flut.emplace_back("127.0.3." + QByteArray::number(host + 1), -1);
    auto treibe = [&] {
        for (auto& [von, fd] : flut) {
            QByteArray empfangen;
            if (fd >= 0 && !Empfange(fd, empfangen)) {
                close(fd);
                fd = -1;
            }
            if (fd < 0)
                fd = Verbinde(port, von.constData());
        }
    };
    for (int i = 0; i < 20; ++i) {
        treibe();
        Laufe(50);
    }
    const qint64 rechenzeit = ProzessRechenzeitMs(server.processId());
    server.write("z");
    QElapsedTimer uhr;
    uhr.start();
    const QByteArray ok = Antwort("<ZVX><VerbindungOK></ZVX>");
    int bedient = 0;
    for (int i = 0; i < 10; ++i) {
        Klient telefon(port, QHostAddress(QStringLiteral("127.0.0.5")));
        telefon.Sende(Post(Umschlag("TesteVerbindung")));
        const bool geantwortet = Warte([&] {
            treibe();
            return telefon.Empfangen().size() >= ok.size() || !telefon.Verbunden();
        });
        bedient += geantwortet && telefon.Empfangen() == ok;
        for (int j = 0; j < 3; ++j) {
            treibe();
            Laufe(50);
        }
    }
    const qint64 verbraucht = ProzessRechenzeitMs(server.processId()) - rechenzeit;
    const qint64 dauer = uhr.elapsed();
    server.write("z");
    EXPECT_TRUE(Warte([&] {
        ausgabe += server.readAllStandardOutput();
        return ausgabe.count("turns ") == 2 && ausgabe.endsWith('\n');
    }));
    const qint64 runden = ausgabe.mid(ausgabe.lastIndexOf("turns ") + 6).trimmed().toLongLong();
    for (auto& [von, fd] : flut)
        if (fd >= 0)
            close(fd);
    server.closeWriteChannel();
    const bool beendet = server.waitForFinished(30000);
    const QByteArray fehler = server.readAllStandardError();
    std::printf("[          ] with 256 descriptors and 400 connections of 100 hosts: the phone served %d of 10 "
                "times; the server's event loop turned %lld times, it used %lld ms of processor time in %lld ms\n",
                bedient, static_cast<long long>(runden), static_cast<long long>(verbraucht),
                static_cast<long long>(dauer));
    EXPECT_EQ(bedient, 10);
    // Its loop turns as the flood's connections come and go: two to six
    // thousand times here, fewer on a busy machine, never more. One that
    // never waits turns as fast as it can: accepting again at once what it
    // cannot accept, millions of times in as long; looking at every
    // connection's deadline at once again, 290,000 times, and 75,000 beside
    // eight busy processes.
    EXPECT_LT(runden, 25000);
    EXPECT_TRUE(beendet);
    EXPECT_EQ(server.exitCode(), 0) << fehler.toStdString();
    EXPECT_FALSE(fehler.contains("Sanitizer") || fehler.contains("runtime error")) << fehler.toStdString();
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

// The peer of an address is that address (an IPv4-mapped one as IPv4, the
// scope kept); its group is all of loopback, its /64 with its scope, an IPv4
// address itself; each address of loopback for itself where the tests turn
// that off.
TEST(HTTPServerPeers, PeersAndTheirGroups)
{
    const std::tuple<const char*, const char*, const char*, bool> faelle[] = {
        {"127.0.0.2", "127.0.0.2", "127.0.0.1", true},
        {"127.255.255.254", "127.255.255.254", "127.0.0.1", true},
        {"::1", "::1", "127.0.0.1", true},
        {"::ffff:127.0.0.9", "127.0.0.9", "127.0.0.1", true},
        {"127.0.0.2", "127.0.0.2", "127.0.0.2", false},
        {"::ffff:127.0.0.9", "127.0.0.9", "127.0.0.9", false},
        {"::1", "::1", "::1", false},
        {"fd00::2", "fd00::2", "fd00::", true},
        {"fd00::ffff:1:2:3", "fd00::ffff:1:2:3", "fd00::", true},
        {"fd00:0:0:1::2", "fd00:0:0:1::2", "fd00:0:0:1::", true},
        {"fe80::fc:ff:fe00:1%eth0", "fe80::fc:ff:fe00:1%eth0", "fe80::%eth0", true},
        {"fe80::1%eth1", "fe80::1%eth1", "fe80::%eth1", true},
        {"fe80::1", "fe80::1", "fe80::", true},
        {"::3d00:0:0:0", "::3d00:0:0:0", "::", true},
        {"::", "::", "::", true},
        {"192.168.1.2", "192.168.1.2", "192.168.1.2", true},
        {"::ffff:192.168.1.2", "192.168.1.2", "192.168.1.2", true},
    };
    for (const auto& [adresse, peer, gruppe, loopbackEineGruppe] : faelle) {
        SCOPED_TRACE(adresse);
        HTTPServerForTests::werte.loopbackEineGruppe = loopbackEineGruppe;
        const QHostAddress a{QLatin1String(adresse)};
        // Compared as text: QHostAddress does not compare scopes.
        EXPECT_EQ(HTTPServer::Peer(a).toString(), QHostAddress(QLatin1String(peer)).toString());
        EXPECT_EQ(HTTPServer::Gruppe(a).toString(), QHostAddress(QLatin1String(gruppe)).toString());
    }
    HTTPServerForTests::werte = {};
}

} // namespace
} // namespace synctest
