#include "sync/HTTPAnfragen.h"

#include <QIODevice>

#include <algorithm>

namespace {

const QByteArray KopfEnde = QByteArrayLiteral("\r\n\r\n");

bool GleichOhneFall(QByteArrayView a, const char* b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A Content-Length value: decimal digits only, not more than fit.
bool LiesLaenge(QByteArrayView wert, qint64& laenge)
{
    if (wert.isEmpty() || wert.size() > 18)
        return false;
    qint64 n = 0;
    for (const char c : wert) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    laenge = n;
    return true;
}

} // namespace

void HTTPAnfragen::Platz(qsizetype dazu)
{
    const qsizetype noetig = puffer_.size() + dazu;
    if (noetig <= puffer_.capacity())
        return;
    // The buffer doubles, but never beyond the request whose header has been
    // read: a body is held in one block of its own size, not in one of up to
    // twice that.
    qsizetype ziel = std::max(noetig, 2 * puffer_.capacity());
    if (kopfLaenge_ > 0)
        ziel = std::min(ziel, std::max<qsizetype>(noetig, kopfLaenge_ + inhaltLaenge_));
    puffer_.reserve(ziel);
}

void HTTPAnfragen::Anfuegen(QByteArrayView bytes)
{
    if (abgewiesen_)
        return;
    Platz(bytes.size());
    puffer_.append(bytes);
}

qint64 HTTPAnfragen::Lies(QIODevice& quelle, qint64 hoechstens)
{
    if (abgewiesen_ || hoechstens <= 0)
        return 0;
    Platz(hoechstens);
    const qsizetype vorher = puffer_.size();
    puffer_.resize(vorher + hoechstens);
    const qint64 gelesen = quelle.read(puffer_.data() + vorher, hoechstens);
    puffer_.resize(vorher + std::max<qint64>(0, gelesen));
    return gelesen;
}

HTTPAnfragen::Stand HTTPAnfragen::Kopf()
{
    if (abgewiesen_)
        return Stand::Abweisen;
    if (kopfLaenge_ == 0 && !LiesKopf())
        return abgewiesen_ ? Stand::Abweisen : Stand::Warten;
    return Stand::Anfrage;
}

HTTPAnfragen::Stand HTTPAnfragen::Naechste(Anfrage& anfrage)
{
    if (Kopf() != Stand::Anfrage)
        return abgewiesen_ ? Stand::Abweisen : Stand::Warten;

    const qint64 gesamt = kopfLaenge_ + inhaltLaenge_;
    if (puffer_.size() < gesamt) {
        if (weiterErbeten_ && !weiterGemeldet_) {
            weiterGemeldet_ = true;
            return Stand::Weiter;
        }
        return Stand::Warten;
    }
    // The request keeps the buffer; what follows it (the start of the next
    // request, usually nothing) moves to a new one.
    anfrage.text = std::move(puffer_);
    puffer_ = anfrage.text.sliced(gesamt);
    anfrage.text.truncate(gesamt);
    anfrage.methode = methode_;
    anfrage.browser = browser_;
    kopfLaenge_ = 0;
    inhaltLaenge_ = 0;
    gesucht_ = 0;
    weiterErbeten_ = false;
    weiterGemeldet_ = false;
    browser_ = false;
    methode_.clear();
    return Stand::Anfrage;
}

bool HTTPAnfragen::LiesKopf()
{
    // Only the bytes not searched before are searched (less the three that
    // may begin the end mark), so a header in many pieces costs no more than
    // one in one piece.
    const qsizetype ende = puffer_.indexOf(KopfEnde, std::max<qsizetype>(0, gesucht_ - 3));
    if (ende < 0) {
        gesucht_ = puffer_.size();
        if (puffer_.size() >= KopfGrenze)
            abgewiesen_ = true;
        return false;
    }
    const qsizetype laenge = ende + KopfEnde.size();
    if (laenge > KopfGrenze) {
        abgewiesen_ = true;
        return false;
    }

    // Read where it stands: a header costs no copy of its lines.
    const QByteArrayView kopf = QByteArrayView(puffer_).first(ende);
    qsizetype zeilenEnde = kopf.indexOf('\n');
    // The first line up to its carriage return, the method up to its first blank.
    QByteArrayView ersteZeile = zeilenEnde >= 0 ? kopf.first(zeilenEnde) : kopf;
    const qsizetype cr = ersteZeile.indexOf('\r');
    if (cr >= 0)
        ersteZeile.truncate(cr);
    const qsizetype blank = ersteZeile.indexOf(' ');
    const QByteArrayView methode = blank >= 0 ? ersteZeile.first(blank) : ersteZeile;

    bool laengeGesehen = false;
    bool laengeFalsch = false;
    bool gestueckelt = false;
    qint64 inhalt = 0;
    bool weiter = false;
    bool browser = false;
    while (zeilenEnde >= 0) {
        const qsizetype anfang = zeilenEnde + 1;
        zeilenEnde = kopf.indexOf('\n', anfang);
        const QByteArrayView zeile = kopf.sliced(anfang, (zeilenEnde >= 0 ? zeilenEnde : kopf.size()) - anfang);
        const qsizetype doppelpunkt = zeile.indexOf(':');
        if (doppelpunkt < 0)
            continue;
        const QByteArrayView name = zeile.first(doppelpunkt).trimmed();
        const QByteArrayView wert = zeile.sliced(doppelpunkt + 1).trimmed();
        if (GleichOhneFall(name, "Content-Length")) {
            qint64 n = 0;
            // Two lengths that differ would let the peer and this reader cut
            // the stream apart differently.
            if (!LiesLaenge(wert, n) || (laengeGesehen && n != inhalt))
                laengeFalsch = true;
            laengeGesehen = true;
            inhalt = n;
        } else if (GleichOhneFall(name, "Transfer-Encoding")) {
            gestueckelt = true;
        } else if (GleichOhneFall(name, "Expect")) {
            weiter = GleichOhneFall(wert, "100-continue");
        } else if (GleichOhneFall(name, "Origin") ||
                   (name.size() >= 10 && GleichOhneFall(name.first(10), "sec-fetch-"))) {
            browser = true;
        }
    }

    const bool post = GleichOhneFall(methode, "POST");
    if (laengeFalsch || (post && (!laengeGesehen || gestueckelt)) || inhalt > InhaltGrenze) {
        abgewiesen_ = true;
        return false;
    }
    kopfLaenge_ = laenge;
    inhaltLaenge_ = inhalt;
    methode_ = methode.toByteArray();
    weiterErbeten_ = weiter && post;
    browser_ = browser;
    return true;
}
