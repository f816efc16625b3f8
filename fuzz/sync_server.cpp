// libFuzzer target for the sync server's request reader: any bytes, cut into
// pieces of the sizes the first bytes choose, go into the reader as a
// connection delivers them; every complete request is answered as the
// connection answers it, a POST through the dispatcher on a database of the
// program's own schema. Besides not crashing, leaking or hanging: every reply
// is the status line, a Content-Length that counts the body's bytes and the
// body; no request leaves a transaction open; the reader never holds more
// than a header and a body's cap. And what the server reads in a request's
// bytes is what reading its decoded text gives: where the dialect's tags
// stand, and the date at its start (its blanks trimmed as a QString trims
// them). The input's first 16 bytes after the first, as an IPv6 address and
// their first 4 as an IPv4 address, go to the server's naming of peers and
// their groups: the address of a peer or group stands for itself, and an
// address of the local network never shares its group with one from outside.
// The input is then a value too: written into every text column of the four
// tables, sent by the server's Get replies and given back to its Set commands
// as it came, it must come back exactly; and a peer that keeps the values as
// they came must read it as stored, but for the dialect's tags and the
// references its readers decode.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZOLVO_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_sync_server
//   build-fuzz/fuzz_sync_server -max_total_time=600 -dict=fuzz/sync_server.dict corpus/ fuzz/corpus/sync_server

#include "sync_fuzz_db.h"

#include "platform/text/Characters.h"
#include "sync/HTTPAnfragen.h"
#include "sync/HTTPConnection.h"
#include "sync/HTTPServer.h"
#include "sync/SyncIntern.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstring>
#include <optional>

namespace {

void Fail(const char* what, const QByteArray& reply)
{
    std::fprintf(stderr, "sync_server: %s: %s\n", what, reply.left(200).constData());
    std::abort();
}

void PruefeAntwort(const QByteArray& reply)
{
    const QByteArray kopf = "HTTP/1.1 200 N/A\r\nContent-Length: ";
    if (!reply.startsWith(kopf))
        Fail("status line", reply);
    const qsizetype ende = reply.indexOf("\r\n\r\n");
    if (ende < 0)
        Fail("no empty line", reply);
    bool ok = false;
    const qsizetype laenge = reply.mid(kopf.size(), ende - kopf.size()).toLongLong(&ok);
    if (!ok || laenge != reply.size() - ende - 4)
        Fail("Content-Length", reply);
}

// The date read from the bytes, or the check that refused it.
std::pair<std::optional<QDateTime>, QByteArray> Datum(QByteArrayView text)
{
    try {
        return {Synchronisieren::intern::SQLDate2Date(text), QByteArray()};
    } catch (const Synchronisieren::SyncFehler& e) {
        return {std::nullopt, e.what()};
    }
}

// The tags found in the bytes stand where a case-blind search of the decoded
// text finds them, and the date read from the bytes is the one read from the
// text trimmed as a QString (or both are refused alike).
void PruefeUtf8Lesen(const QByteArray& bytes)
{
    using namespace Synchronisieren;
    const QByteArray utf8 = fw::ValidUtf8(bytes);
    const QString text = QString::fromUtf8(utf8);
    for (const char* marke : {"<Spalte>", "<Zeile>", "<ZVX>", "</ZVX>"}) {
        const qsizetype pos = text.indexOf(QLatin1String(marke), 0, Qt::CaseInsensitive);
        const intern::Fund fund = intern::FindeMarke(utf8, QByteArrayView(marke));
        const bool gleich = pos < 0 ? fund.pos < 0
                                    : fund.pos == text.left(pos).toUtf8().size() &&
                                          fund.laenge == text.mid(pos, qsizetype(std::strlen(marke))).toUtf8().size();
        if (!gleich)
            Fail("a tag found elsewhere in the bytes", utf8);
    }
    const QByteArray anfang = utf8.left(64);
    const QString anfangText = QString::fromUtf8(anfang);
    if (anfangText.toUtf8() != anfang)
        return; // cut in a character
    if (Datum(anfang) != Datum(anfangText.trimmed().toUtf8()))
        Fail("a date read otherwise from the bytes", anfang);
}

// One command of the mobile app through the connection's answer, and the
// reply's body.
QByteArray Post(const QByteArray& befehl, const QByteArray& parameter = {})
{
    const QByteArray body = "<ZVX><" + befehl + ">" + parameter + "</" + befehl + "></ZVX>";
    HTTPAnfragen::Anfrage anfrage;
    anfrage.methode = "POST";
    anfrage.text = "POST / HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    const std::optional<QByteArray> reply = HTTPConnection::Antwort(anfrage);
    if (!reply)
        Fail("no reply to a POST", befehl);
    PruefeAntwort(*reply);
    return reply->sliced(reply->indexOf("\r\n\r\n") + 4);
}

// The value out through the server's Get replies and back through its Set
// commands; read as it came from the replies, it is as stored but for the
// dialect's tags and the references its readers decode.
void Rundreise(const QByteArray& bytes)
{
    const QString wert = syncfuzz::Wert(bytes);
    syncfuzz::SchreibeWert(wert);
    const QList<QStringList> vorher = syncfuzz::Austausch();
    Post("GlobalReset", "1");
    QByteArray zeilen[std::size(syncfuzz::Tabellen)];
    QString texte[std::size(syncfuzz::Tabellen)];
    for (std::size_t i = 0; i < std::size(syncfuzz::Tabellen); ++i) {
        const QByteArray body = Post("Get" + QByteArray(syncfuzz::Tabellen[i]));
        if (!body.startsWith("<ZVX>") || !body.endsWith("</ZVX>"))
            Fail("rows not sent", body);
        zeilen[i] = body.sliced(5, body.size() - 11);
        texte[i] = QString::fromUtf8(zeilen[i]);
    }
    if (!syncfuzz::WieGesendetEmpfangen(wert, texte, true))
        Fail("a value read as it came differs from what was stored", wert.toUtf8());
    syncfuzz::LeereTabellen();
    for (std::size_t i = 0; i < std::size(syncfuzz::Tabellen); ++i) {
        const QByteArray name = "Set" + QByteArray(syncfuzz::Tabellen[i]);
        if (Post(name, zeilen[i]) != "<ZVX><" + name + "OK></ZVX>")
            Fail("rows not applied", name);
    }
    if (syncfuzz::Austausch() != vorher)
        Fail("a value changed on its way out and back", wert.toUtf8());
}

void PruefePeer(const QHostAddress& adresse)
{
    const QHostAddress peer = HTTPServer::Peer(adresse);
    const QHostAddress gruppe = HTTPServer::Gruppe(adresse);
    if (HTTPServer::Peer(peer) != peer || HTTPServer::Gruppe(gruppe) != gruppe || HTTPServer::Gruppe(peer) != gruppe)
        Fail("a peer's or a group's address stands for another", adresse.toString().toUtf8());
    if (HTTPServer::PeerErlaubt(peer) != HTTPServer::PeerErlaubt(adresse) ||
        HTTPServer::PeerErlaubt(gruppe) != HTTPServer::PeerErlaubt(adresse))
        Fail("a peer or its group joins the local network and the outside", adresse.toString().toUtf8());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "fuzz_sync_server";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv); // lives for the whole run
    syncfuzz::LegeDatenbankAn("sync_server");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte: the pieces' size (1 to 64 bytes; 0 takes all at once).
    const size_t stueck = data[0] % 65;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t n = size - 1;
    if (n >= 16) {
        Q_IPV6ADDR ip6;
        std::memcpy(ip6.c, bytes, 16);
        PruefePeer(QHostAddress(ip6));
        quint32 ip4 = 0;
        std::memcpy(&ip4, bytes, 4);
        PruefePeer(QHostAddress(ip4));
    }

    HTTPAnfragen leser;
    for (size_t pos = 0; pos < n || pos == 0;) {
        const size_t laenge = stueck == 0 ? n : std::min(stueck, n - pos);
        leser.Anfuegen(QByteArray(bytes + pos, qsizetype(laenge)));
        pos += laenge;
        bool weiter = true;
        while (weiter) {
            HTTPAnfragen::Anfrage anfrage;
            switch (leser.Naechste(anfrage)) {
            case HTTPAnfragen::Stand::Warten:
                weiter = false;
                break;
            case HTTPAnfragen::Stand::Weiter:
                break;
            case HTTPAnfragen::Stand::Abweisen:
                weiter = false;
                pos = n; // the connection is closed
                break;
            case HTTPAnfragen::Stand::Anfrage:
                if (const std::optional<QByteArray> reply = HTTPConnection::Antwort(anfrage))
                    PruefeAntwort(*reply);
                PruefeUtf8Lesen(anfrage.text);
                if (GlobaleDaten::Datenbank->InTransaction())
                    Fail("transaction left open", anfrage.text);
                break;
            }
        }
        if (leser.Gepuffert() > HTTPAnfragen::KopfGrenze + HTTPAnfragen::InhaltGrenze)
            Fail("buffer beyond the caps", QByteArray());
        if (n == 0)
            break;
    }
    syncfuzz::SetzeZurueck();
    Rundreise(QByteArray(bytes, qsizetype(n)));
    syncfuzz::SetzeZurueck();
    return 0;
}
