#include "sync/HTTPConnection.h"

#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/Texts.h"
#include "sync/Synchronisieren.h"

#include <QTcpSocket>

namespace {

// A request being served: another one must wait until it is answered.
bool g_bedient = false;

struct BedienScope {
    BedienScope() { g_bedient = true; }
    ~BedienScope() { g_bedient = false; }
};

const QByteArray Weiter = QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n");

} // namespace

int HTTPConnection::LeerlaufMs = 30000;

ZOLVO_TEXT(HTTPConnection, FehlerSeite_,
           "Wenn Sie diese Seite sehen, haben Sie versucht mit einem Browser auf den Server von ^P zuzugreifen. "
           "\r\rEin Zugriff ist nur mittels der iOS Applikation vorgesehen.\r\r\r\r\r\r\r\r\r\r\r\r\r\r")

QString HTTPConnection::FehlerSeite()
{
    return FehlerSeite_();
}

HTTPConnection::HTTPConnection(QTcpSocket* socket, QObject* parent) : QObject(parent), socket_(socket)
{
    socket_->setParent(this);
    leerlauf_.setSingleShot(true);
    leerlauf_.setInterval(LeerlaufMs);
    connect(&leerlauf_, &QTimer::timeout, this, &HTTPConnection::Schliessen);
    connect(socket_, &QTcpSocket::readyRead, this, &HTTPConnection::DataAvailable);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        geschlossen_ = true;
        leerlauf_.stop();
        deleteLater();
    });
    leerlauf_.start();
    // Bytes that came with the connection, before the signal was connected.
    if (socket_->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HTTPConnection::DataAvailable, Qt::QueuedConnection);
}

HTTPConnection::~HTTPConnection() = default;

bool HTTPConnection::DarfBedienen()
{
    if (g_bedient || DatenbankBeschaeftigt::Aktiv())
        return false;
    const fw::Connection* db = GlobaleDaten::Datenbank.get();
    return !(db && db->InTransaction());
}

void HTTPConnection::DataAvailable()
{
    const QByteArray bytes = socket_->readAll();
    if (geschlossen_)
        return;
    leser_.Anfuegen(bytes);
    leerlauf_.start();
    Bediene();
}

void HTTPConnection::Bediene()
{
    while (!geschlossen_) {
        if (!wartet_) {
            HTTPAnfragen::Anfrage anfrage;
            switch (leser_.Naechste(anfrage)) {
            case HTTPAnfragen::Stand::Warten:
                return;
            case HTTPAnfragen::Stand::Weiter:
                Schreibe(Weiter);
                continue;
            case HTTPAnfragen::Stand::Abweisen:
                Abweisen();
                return;
            case HTTPAnfragen::Stand::Anfrage:
                offen_ = std::move(anfrage);
                break;
            }
        }
        if (!DarfBedienen()) {
            // The request stays; the server calls again once the database
            // is free. Waiting for it is no idleness of the peer.
            wartet_ = true;
            leerlauf_.stop();
            emit WartetAufDatenbank(this);
            return;
        }
        wartet_ = false;
        const HTTPAnfragen::Anfrage anfrage = std::move(offen_);
        offen_ = {};
        ProcessHeaders(anfrage);
        if (!geschlossen_)
            leerlauf_.start();
    }
}

void HTTPConnection::ProcessHeaders(const HTTPAnfragen::Anfrage& anfrage)
{
    std::optional<QByteArray> antwort;
    {
        BedienScope bedient;
        antwort = Antwort(anfrage);
    }
    if (antwort)
        Schreibe(*antwort);
}

std::optional<QByteArray> HTTPConnection::Antwort(const HTTPAnfragen::Anfrage& anfrage)
{
    if (anfrage.methode.compare("GET", Qt::CaseInsensitive) == 0)
        return Antwortbytes(StringUtils::ErsetzeText(FehlerSeite()).toUtf8());
    if (anfrage.methode.compare("POST", Qt::CaseInsensitive) == 0) {
        // A browser's POST is refused before anything is read: a web page
        // must not reach the database through the user's own browser.
        if (anfrage.browser)
            return Antwortbytes(QByteArray(Synchronisieren::Fehler));
        return Antwortbytes(BearbeiteParamter(anfrage.text).toUtf8());
    }
    return std::nullopt;
}

QString HTTPConnection::BearbeiteParamter(const QByteArray& request)
{
    using namespace Synchronisieren;
    if (request.size() <= 11)
        return QLatin1String(Fehler);
    const QString text = QString::fromUtf8(request);
    if (text.compare(LetztSyncParameter, Qt::CaseInsensitive) == 0)
        return LetztSyncRueck;
    LetztSyncParameter = text;

    const qsizetype anfang = text.indexOf(QLatin1String(UmschlagAnfang), 0, Qt::CaseInsensitive);
    const qsizetype ende = text.indexOf(QLatin1String(UmschlagEnde), 0, Qt::CaseInsensitive);
    if (anfang >= 0 && ende >= 0) {
        const qsizetype von = anfang + qsizetype(sizeof(UmschlagAnfang) - 1);
        // An end tag before the start tag's end leaves no command.
        if (ende > von) {
            LetztSyncRueck = Synchronisiere(text.mid(von, ende - von));
            return LetztSyncRueck;
        }
    }
    LetztSyncRueck = QLatin1String(Fehler);
    return LetztSyncRueck;
}

QByteArray HTTPConnection::Antwortbytes(const QByteArray& body)
{
    QByteArray out = QByteArrayLiteral("HTTP/1.1 200 N/A");
    out += GetCRLF();
    out += "Content-Length: " + QByteArray::number(body.size());
    out += GetCRLF();
    out += GetCRLF();
    out += body;
    return out;
}

void HTTPConnection::Schreibe(const QByteArray& bytes)
{
    socket_->write(bytes);
}

void HTTPConnection::Schliessen()
{
    geschlossen_ = true;
    leerlauf_.stop();
    socket_->abort();
    deleteLater();
}

void HTTPConnection::Abweisen()
{
    // The rest of the stream cannot be cut into requests: the refusal goes
    // out and the connection is closed once it has been written; whatever the
    // peer still sends is not read.
    geschlossen_ = true;
    leerlauf_.stop();
    Schreibe(Antwortbytes(QByteArray(Synchronisieren::Fehler)));
    socket_->disconnectFromHost();
}
