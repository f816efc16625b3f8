#include "sync/Synchronisieren.h"

#include "db/DBInterface.h"
#include "db/Festschreibung.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/StringUtils.h"
#include "foundation/WertText.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "platform/text/Characters.h"
#include "platform/text/Hash.h"
#include "ui_common/Aktualisierung.h"

#include "sync/SyncIntern.h"

#include <algorithm>

namespace Synchronisieren {

bool GlobalReset = false;
QDateTime LetztAbgleich;
QDateTime EingearbeitetDatum;
Anfragekennung LetztSyncParameter;
QByteArray LetztSyncRueck;

Anfragekennung Anfragekennung::Von(QByteArrayView request)
{
    return {fw::Sha256(request)};
}

void Zuruecksetzen()
{
    GlobalReset = false;
    LetztAbgleich = QDateTime();
    EingearbeitetDatum = QDateTime();
    LetztSyncParameter.clear();
    LetztSyncRueck.clear();
    intern::ServerEntfernen();
}

// ---------------------------------------------------------------- dispatcher

namespace {

struct Befehl {
    const char* name;
    QString (*ausfuehren)(QByteArrayView parameter); // none for a Set
    bool zeilen = false;                             // its parameter is rows of values
    bool schreibt = false;                           // it writes, in a transaction of its own
    // The record IDs it takes, counted from its parameter; none when empty.
    qsizetype (*idsVorab)(QByteArrayView parameter) = nullptr;
    // A Set: the section of an exchange file its rows are (in
    // intern::AbschnittNamen), cut before its unit of work begins.
    int abschnitt = -1;
};

QString TesteVerbindung(QByteArrayView)
{
    EingearbeitetDatum = Hilfsroutinen::GetDatumHeute();
    return QStringLiteral("<ZVX><VerbindungOK></ZVX>");
}

QString SetAktualisieren(QByteArrayView)
{
    // The purge is a unit of work of its own; the main list is rebuilt
    // after it, outside any transaction: the list brings every entry it
    // shows down from the server, and inside a transaction the server would
    // count that time, on a slow link minutes, as the transaction left
    // idle. A list that cannot be rebuilt fails the command; the purge,
    // which the next command would do again, stays.
    const Festschreibung::Ausgang ausgang = Festschreibung::Arbeitseinheit(intern::Datenbank(), BereinigeGeloescht);
    if (ausgang.fehler)
        throw *ausgang.fehler;
    GlobaleDaten::KategorienPuffer.clear();
    Aktualisierung::Melde(Aktualisierung::Anlass::Hauptliste);
    return QStringLiteral("<ZVX><SetAktualisierenOK></ZVX>");
}

// The dispatcher's table, in the order the names are compared.
const Befehl Befehle[] = {
    {"TesteVerbindung", TesteVerbindung},
    {"GlobalReset", intern::SetGlobalReset},
    {"AbgleichZeit", intern::SetAbgleichZeit},
    {"GetErsteller", [](QByteArrayView) { return GetErsteller(true); }},
    {"SetErsteller", nullptr, true, true, nullptr, 0},
    {"GetKategorien", [](QByteArrayView) { return GetKategorien(true); }},
    {"SetKategorien", nullptr, true, true, nullptr, 1},
    {"GetProjekte", [](QByteArrayView) { return GetProjekte(true); }},
    {"SetProjekte", nullptr, true, true, nullptr, 2},
    {"GetGeloescht", [](QByteArrayView) { return GetGeloescht(true); }},
    {"SetGeloescht", nullptr, true, true, intern::GeloeschtAnzahl, 3},
    // Its purge runs as a unit of work of its own, the list's rebuild after it.
    {"SetAktualisieren", SetAktualisieren},
};

// The command of that name, letter case ignored; none for any other name.
const Befehl* FindeBefehl(QByteArrayView name)
{
    // No command is named by more than 16 characters, none of them longer
    // than 3 bytes (the Kelvin sign for a k): a longer name, perhaps all of a
    // large request, is not decoded.
    if (name.size() > 48)
        return nullptr;
    // The usual name is ASCII and compared as it stands; one with other
    // characters is compared as text, where the long s and the Kelvin sign
    // match an s and a k.
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
    const QString text = ascii ? QString() : QString::fromUtf8(name);
    for (const Befehl& b : Befehle)
        if (ascii ? name.compare(b.name, Qt::CaseInsensitive) == 0
                  : text.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

struct Zustand {
    bool globalReset;
    QDateTime letztAbgleich;
    QDateTime eingearbeitetDatum;
};

void Protokolliere(const Befehl& befehl, const QString& grund)
{
    Debug::SchreibeDebug(QStringLiteral("Synchronisation: %1 failed: %2").arg(QLatin1String(befehl.name), grund));
}

void Protokolliere(const Befehl& befehl, const fw::DatabaseError& e)
{
    // The statement is bound, so its text holds no value. PostgreSQL's own
    // messages can quote the value they refused: only its SQLSTATE goes to
    // the log.
    QString grund = e.SqlState().isEmpty() ? e.Message() : QStringLiteral("SQLSTATE ") + e.SqlState();
    grund = QStringLiteral("database error %1 (%2)").arg(e.Code()).arg(grund);
    if (!e.Statement().isEmpty())
        grund += QStringLiteral(" in: ") + e.Statement();
    Protokolliere(befehl, grund);
}

// The longest value of a row text as it came, in bytes: what stands between
// two separators (found as the rows are cut), before the first or after the
// last.
qsizetype LaengsterWert(QByteArrayView zeilen)
{
    qsizetype laengster = 0;
    qsizetype anfang = 0;
    for (qsizetype pos = zeilen.indexOf('<'); pos >= 0; pos = zeilen.indexOf('<', pos + 1)) {
        qsizetype laenge = intern::MarkeBei(zeilen, pos, ZeilenTrenner);
        if (laenge < 0)
            laenge = intern::MarkeBei(zeilen, pos, SpaltenTrenner);
        if (laenge < 0)
            continue;
        laengster = std::max(laengster, pos - anfang);
        anfang = pos + laenge;
        pos = anfang - 1;
    }
    return std::max(laengster, zeilen.size() - anfang);
}

} // namespace

QString intern::Synchronisiere(QByteArrayView befehlText)
{
    QByteArrayView name;
    QByteArrayView parameter;
    TeileParamter(befehlText, name, parameter);
    const Befehl* befehl = FindeBefehl(name);
    if (!befehl)
        return QLatin1String(Fehler);

    const fw::Connection* db = GlobaleDaten::Datenbank.get();
    if (db && db->InTransaction()) {
        Protokolliere(*befehl, QStringLiteral("the database is busy with another operation"));
        return QLatin1String(Fehler);
    }
    if (befehl->zeilen && LaengsterWert(parameter) > GroessterWert) {
        Protokolliere(*befehl,
                      QStringLiteral("a value is larger than the %1 bytes one value may hold").arg(GroessterWert));
        return QLatin1String(Fehler);
    }

    const Zustand vorher{GlobalReset, LetztAbgleich, EingearbeitetDatum};
    try {
        // A Set's rows are cut before its unit of work begins: cutting a
        // large request is the program's own work, which the server would
        // count as the transaction left idle.
        const std::shared_ptr<const intern::Geschnitten> geschnitten =
            befehl->abschnitt >= 0 ? intern::Schneide(std::size_t(befehl->abschnitt), parameter) : nullptr;
        // A command that met another installation's transaction in a
        // deadlock runs again from the start.
        QString antwort;
        const auto lauf = [&] {
            GlobalReset = vorher.globalReset;
            LetztAbgleich = vorher.letztAbgleich;
            EingearbeitetDatum = vorher.eingearbeitetDatum;
            antwort = geschnitten ? intern::Wende(*geschnitten, std::size_t(befehl->abschnitt))
                                  : befehl->ausfuehren(parameter);
        };
        // A command that writes is a unit of work: its commit receipt
        // settles a commit whose answer never came, ending the session the
        // command left on a path broken half-open, which would otherwise
        // hold its rows against every next write for hours. Its work joins
        // the unit's transaction. The answer stays as the phone has always
        // had it: a commit that went unheard is answered as failed, whatever
        // the server says of it. A command given no rows writes nothing, and
        // the reads and the answers without a database run as they are:
        // no statement and no transaction is added to them.
        if (befehl->schreibt && !(befehl->zeilen && parameter.isEmpty())) {
            const Festschreibung::Ausgang ausgang =
                Festschreibung::Arbeitseinheit(intern::Datenbank(), lauf, [&]() -> qsizetype {
                    return befehl->idsVorab ? befehl->idsVorab(parameter) : 0;
                });
            if (!ausgang.fehler)
                return antwort;
            Protokolliere(*befehl, *ausgang.fehler);
        } else {
            DBInterface::DBWiederholt(lauf);
            return antwort;
        }
    } catch (const SyncFehler& e) {
        Protokolliere(*befehl, QString::fromUtf8(e.what()));
    } catch (const fw::DatabaseError& e) {
        Protokolliere(*befehl, e);
    }
    // The command's own transaction has been rolled back (by the connection
    // for a refused statement, by its guard otherwise).
    GlobalReset = vorher.globalReset;
    LetztAbgleich = vorher.letztAbgleich;
    EingearbeitetDatum = vorher.eingearbeitetDatum;
    return QLatin1String(Fehler);
}

void intern::TeileParamter(QByteArrayView befehl, QByteArrayView& name, QByteArrayView& parameter)
{
    // Positions count characters, not bytes: a character of several bytes
    // counts once, as the peer counts it.
    name = {};
    parameter = {};
    const qsizetype ende = befehl.indexOf('>');
    qsizetype p = 0; // position of the first ">", in characters, from 1
    if (ende > 0) {
        qsizetype erstes = 1;
        while (erstes < ende && fw::IsUtf8Continuation(befehl[erstes]))
            ++erstes;
        name = befehl.sliced(erstes, ende - erstes);
    }
    if (ende >= 0)
        p = std::count_if(befehl.begin(), befehl.begin() + ende, [](char c) { return !fw::IsUtf8Continuation(c); }) + 1;
    const QByteArrayView rest = befehl.sliced(ende + 1);
    // The closing tag matching the opening one is p + 1 characters long.
    qsizetype schnitt = rest.size();
    for (qsizetype n = 0; n < p + 1; ++n) {
        if (schnitt <= 0)
            return;
        schnitt = fw::Utf8CharacterStart(rest, schnitt - 1);
    }
    parameter = rest.first(schnitt);
}

intern::Abschnitt intern::GetTeilInhalt(QByteArrayView text, QByteArrayView name)
{
    const QByteArray auf = '<' + name.toByteArray() + '>';
    const QByteArray zu = "</" + name.toByteArray() + '>';
    Abschnitt abschnitt;
    const Fund a = FindeMarke(text, auf);
    if (a.pos < 0)
        return abschnitt;
    abschnitt.beginnt = true;
    abschnitt.anfang = a.pos;
    const qsizetype anfang = a.pos + a.laenge;
    const Fund ende = FindeMarke(text, zu);
    if (ende.pos >= anfang) {
        abschnitt.vollstaendig = true;
        abschnitt.inhalt = text.sliced(anfang, ende.pos - anfang);
        abschnitt.ende = ende.pos + ende.laenge;
    }
    return abschnitt;
}

QString intern::SetGlobalReset(QByteArrayView parameter)
{
    GlobalReset = parameter == "1";
    return QStringLiteral("<ZVX><GlobalResetOK></ZVX>");
}

QString intern::SetAbgleichZeit(QByteArrayView parameter)
{
    const QDateTime basis = SQLDate2Date(parameter);
    // A baseline that the local clocks skip (the phone's clock did not)
    // reads as the moment they jump to, but it stands for a moment around
    // the jump: it counts from the last second before the gap, so that no
    // change saved after it is lost.
    QDate tag;
    QTime zeit;
    const bool uebersprungen = Wanduhr(parameter, tag, zeit) && (basis.date() != tag || basis.time() != zeit);
    LetztAbgleich = uebersprungen ? basis.addSecs(-1) : basis;
    return QStringLiteral("<ZVX><AbgleichZeitOK></ZVX>");
}

// ---------------------------------------------------------------- codecs

namespace {

int TageImMonat(qint64 jahr, qint64 monat)
{
    static const int tage[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool schaltjahr = (jahr % 4 == 0 && jahr % 100 != 0) || jahr % 400 == 0;
    return monat == 2 && schaltjahr ? 29 : tage[monat - 1];
}

void Zwei(QChar*& out, int wert)
{
    *out++ = QLatin1Char(char('0' + wert / 10));
    *out++ = QLatin1Char(char('0' + wert % 10));
}

} // namespace

QString Date2SQLDate(const QDateTime& datum)
{
    // A wall-clock time the clocks skip makes an invalid date-time that still
    // holds its date and time: they are written as they are.
    return intern::DatumText(datum.date(), datum.time());
}

QString intern::DatumText(const QDate& tag, const QTime& zeit)
{
    if (!Hilfsroutinen::IstDatum(tag))
        return QLatin1String(KeinDatum);
    if (tag.year() > 9999)
        return tag.toString(QStringLiteral("yyyy-MM-dd ")) + zeit.toString(QStringLiteral("HH:mm:ss +0000"));
    // Written by hand: this runs six times for every entry sent.
    QString text(25, Qt::Uninitialized);
    QChar* out = text.data();
    Zwei(out, tag.year() / 100);
    Zwei(out, tag.year() % 100);
    *out++ = QLatin1Char('-');
    Zwei(out, tag.month());
    *out++ = QLatin1Char('-');
    Zwei(out, tag.day());
    *out++ = QLatin1Char(' ');
    Zwei(out, zeit.hour());
    *out++ = QLatin1Char(':');
    Zwei(out, zeit.minute());
    *out++ = QLatin1Char(':');
    Zwei(out, zeit.second());
    for (const char c : {' ', '+', '0', '0', '0', '0'})
        *out++ = QLatin1Char(c);
    return text;
}

namespace {

// The wall-clock date and time of a trimmed exchange date text; only its
// first 19 characters are read. False for the no-date text.
bool WanduhrAus(QStringView getrimmt, QDate& datum, QTime& uhrzeit)
{
    // Fields by character position, as the peer writes them.
    // The usual text has digits in every field: those are read in place.
    // Every field is followed by a digit of the next, so no character of
    // two UTF-16 units can stand before one and shift the positions.
    auto ziffern = [&](qsizetype von, qsizetype laenge) { return WertText::Ziffern(getrimmt, von, laenge); };
    qint64 jahr = ziffern(0, 4), monat = ziffern(5, 2), tag = ziffern(8, 2), stunde = ziffern(11, 2),
           minute = ziffern(14, 2), sekunde = ziffern(17, 2);
    if (jahr >= 0 && monat >= 0 && tag >= 0 && stunde >= 0 && minute >= 0 && sekunde >= 0) {
        if (getrimmt.left(10) == QLatin1String("1970-01-01"))
            return false;
    } else {
        const QList<uint> zeichen = getrimmt.toUcs4();
        auto teil = [&](qsizetype von, qsizetype laenge) {
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(zeichen.constData()) +
                                         std::min(von, zeichen.size()),
                                     std::clamp<qsizetype>(zeichen.size() - von, 0, laenge));
        };
        if (teil(0, 10) == QLatin1String("1970-01-01"))
            return false;
        jahr = WertText::Ganzzahl(teil(0, 4));
        monat = WertText::Ganzzahl(teil(5, 2));
        tag = WertText::Ganzzahl(teil(8, 2));
        stunde = WertText::Ganzzahl(teil(11, 2));
        minute = WertText::Ganzzahl(teil(14, 2));
        sekunde = WertText::Ganzzahl(teil(17, 2));
    }
    if (monat < 1 || monat > 12)
        throw SyncFehler("Month out of range");
    // Four digits travel: a year beyond them (an exponent in the field) is
    // refused like one before year 1.
    if (jahr < 1 || jahr > 9999)
        throw SyncFehler("Year out of range");
    if (tag < 1 || tag > TageImMonat(jahr, monat))
        throw SyncFehler("Day out of range");
    if (stunde < 0 || stunde > 23)
        throw SyncFehler("Hour out of range");
    if (minute < 0 || minute > 59)
        throw SyncFehler("Minute out of range");
    if (sekunde < 0 || sekunde > 59)
        throw SyncFehler("Second out of range");
    datum = QDate(int(jahr), int(monat), int(tag));
    uhrzeit = QTime(int(stunde), int(minute), int(sekunde));
    return true;
}

// The character that begins at pos of valid UTF-8 text, and its length.
char32_t ZeichenAn(QByteArrayView text, qsizetype pos, qsizetype& laenge)
{
    const uchar erstes = uchar(text[pos]);
    laenge = 1;
    if (erstes < 0x80)
        return erstes;
    char32_t zeichen = erstes & (erstes >= 0xF0 ? 0x07 : erstes >= 0xE0 ? 0x0F : 0x1F);
    for (; pos + laenge < text.size() && fw::IsUtf8Continuation(text[pos + laenge]); ++laenge)
        zeichen = (zeichen << 6) | (uchar(text[pos + laenge]) & 0x3F);
    return zeichen;
}

} // namespace

bool intern::Wanduhr(QByteArrayView text, QDate& datum, QTime& uhrzeit)
{
    // Trimmed as a QString is trimmed, then only the characters WanduhrAus
    // reads are decoded.
    qsizetype anfang = 0;
    qsizetype laenge = 0;
    while (anfang < text.size() && QChar::isSpace(ZeichenAn(text, anfang, laenge)))
        anfang += laenge;
    qsizetype ende = text.size();
    while (ende > anfang) {
        const qsizetype letztes = fw::Utf8CharacterStart(text, ende - 1, anfang);
        if (!QChar::isSpace(ZeichenAn(text, letztes, laenge)))
            break;
        ende = letztes;
    }
    qsizetype schnitt = anfang;
    for (int n = 0; n < 19 && schnitt < ende; ++n) {
        ZeichenAn(text, schnitt, laenge);
        schnitt += laenge;
    }
    return WanduhrAus(QString::fromUtf8(text.sliced(anfang, schnitt - anfang)), datum, uhrzeit);
}

QDateTime intern::SQLDate2Date(QByteArrayView text)
{
    QDate tag;
    QTime zeit;
    if (!Wanduhr(text, tag, zeit))
        return Hilfsroutinen::GetDatumUngueltig();
    return LokaleZeit(tag, zeit);
}

QString SQLKategorie2Kategorie(const QString& wert)
{
    return wert.compare(QLatin1String(KeineKategorie), Qt::CaseInsensitive) == 0 ? QString() : wert;
}

QString Kategorie2SQLKategorie(const QString& wert)
{
    return wert.isEmpty() ? QString::fromLatin1(KeineKategorie) : wert;
}

// ---------------------------------------------------------------- shared helpers

namespace intern {

namespace {

// The letters a QString comparison matches beyond ASCII: the long s and the
// Kelvin sign, whose case folding is an ASCII letter.
constexpr char16_t LangesS = u'\u017F';
constexpr char16_t Kelvin = u'\u212A';

// How many units at i of the text stand for the tag's character m (a letter
// in either case, else m itself); 0 when none do.
qsizetype Passt(QByteArrayView text, qsizetype i, char m)
{
    const bool buchstabe = (m | 0x20) >= 'a' && (m | 0x20) <= 'z';
    if (buchstabe ? (text[i] | 0x20) == (m | 0x20) : text[i] == m)
        return 1;
    if ((m | 0x20) == 's' && text.sliced(i).startsWith("\xC5\xBF"))
        return 2;
    if ((m | 0x20) == 'k' && text.sliced(i).startsWith("\xE2\x84\xAA"))
        return 3;
    return 0;
}

qsizetype Passt(QStringView text, qsizetype i, char m)
{
    const char16_t c = text[i].unicode();
    const bool buchstabe = (m | 0x20) >= 'a' && (m | 0x20) <= 'z';
    if (buchstabe ? c < 0x80 && (c | 0x20) == (m | 0x20) : c == char16_t(m))
        return 1;
    return ((m | 0x20) == 's' && c == LangesS) || ((m | 0x20) == 'k' && c == Kelvin) ? 1 : 0;
}

template <typename Sicht> qsizetype MarkeIn(Sicht text, qsizetype pos, QByteArrayView marke)
{
    qsizetype i = pos;
    for (const char m : marke) {
        const qsizetype n = i < text.size() ? Passt(text, i, m) : 0;
        if (n == 0)
            return -1;
        i += n;
    }
    return i - pos;
}

} // namespace

qsizetype MarkeBei(QByteArrayView text, qsizetype pos, QByteArrayView marke)
{
    return MarkeIn(text, pos, marke);
}

qsizetype MarkeBei(QStringView text, qsizetype pos, QByteArrayView marke)
{
    return MarkeIn(text, pos, marke);
}

Fund FindeMarke(QByteArrayView text, QByteArrayView marke, qsizetype ab)
{
    Q_ASSERT(marke.size() > 1 && marke[0] == '<');
    for (qsizetype pos = text.indexOf('<', ab); pos >= 0; pos = text.indexOf('<', pos + 1))
        if (const qsizetype laenge = MarkeBei(text, pos, marke); laenge > 0)
            return {pos, laenge};
    return {};
}

namespace {

// Every tag a reader of the dialect searches for (see SyncIntern.h), made
// once.
const QList<QByteArray>& DialektMarken()
{
    static const QList<QByteArray> marken = [] {
        QList<QByteArray> m{ZeilenTrenner, SpaltenTrenner, UmschlagAnfang, UmschlagEnde, KomplettMarke};
        for (const char* name : AbschnittNamen)
            m << '<' + QByteArray(name) + '>' << "</" + QByteArray(name) + '>';
        // The command GlobalReset opens with the marker.
        for (const Befehl& b : Befehle)
            for (const QByteArray& marke : {'<' + QByteArray(b.name) + '>', "</" + QByteArray(b.name) + '>'})
                if (!m.contains(marke))
                    m << marke;
        return m;
    }();
    return marken;
}

// Whether one of the dialect's tags begins at pos of the value.
bool BeginntMarke(QStringView wert, qsizetype pos)
{
    // Every tag has a letter or "/" after its "<": most other "<" are
    // passed over at once.
    if (pos + 1 >= wert.size())
        return false;
    const char16_t c = wert[pos + 1].unicode();
    if (!((c | 0x20) >= u'a' && (c | 0x20) <= u'z') && c != u'/' && c != LangesS && c != Kelvin)
        return false;
    const QList<QByteArray>& marken = DialektMarken();
    return std::any_of(marken.begin(), marken.end(),
                       [&](const QByteArray& marke) { return MarkeBei(wert, pos, marke) > 0; });
}

// Whether the column's reader takes the "&" at pos for the start of a
// reference.
bool BeginntReferenz(QStringView wert, qsizetype pos, Wertform form)
{
    const QStringView rest = wert.sliced(pos);
    if (form == Wertform::Text)
        return StringUtils::BeginntMitReferenz(rest);
    return rest.startsWith(u"&#38;") || rest.startsWith(u"&#60;");
}

const QByteArray Ampersand = QByteArrayLiteral("&#38;");

} // namespace

void Maskiere(QString& text, QStringView wert, Wertform form)
{
    // Most values hold neither character: found by the fast single-character
    // search, and appended whole.
    qsizetype kleiner = wert.indexOf(u'<');
    qsizetype und = wert.indexOf(u'&');
    qsizetype kopiert = 0;
    while (kleiner >= 0 || und >= 0) {
        const bool istKleiner = und < 0 || (kleiner >= 0 && kleiner < und);
        const qsizetype pos = istKleiner ? kleiner : und;
        if (istKleiner ? BeginntMarke(wert, pos) : BeginntReferenz(wert, pos, form)) {
            text += wert.sliced(kopiert, pos - kopiert);
            text += istKleiner ? QLatin1String("&#60;") : QLatin1String(Ampersand);
            kopiert = pos + 1;
        }
        (istKleiner ? kleiner : und) = wert.indexOf(istKleiner ? u'<' : u'&', pos + 1);
    }
    text += wert.sliced(kopiert);
}

QByteArray DemaskiereText(const QByteArray& utf8)
{
    // The pieces between two "&#38;" are un-escaped each on its own, so the
    // "&" never joins what follows into a reference. (The table's other
    // references give characters that no reference holds.)
    qsizetype pos = StringUtils::FindeReferenz(utf8, Ampersand);
    if (pos < 0)
        return StringUtils::ConvertFromXMLUtf8(utf8);
    QByteArray text;
    text.reserve(utf8.size());
    qsizetype von = 0;
    for (; pos >= 0; von = pos + Ampersand.size(), pos = StringUtils::FindeReferenz(utf8, Ampersand, von)) {
        text += StringUtils::ConvertFromXMLUtf8(utf8.sliced(von, pos - von));
        text += '&';
    }
    text += StringUtils::ConvertFromXMLUtf8(utf8.sliced(von));
    return text;
}

QByteArray Demaskiere(const QByteArray& utf8)
{
    qsizetype pos = StringUtils::FindeReferenz(utf8, "&#");
    if (pos < 0)
        return utf8;
    QByteArray text;
    text.reserve(utf8.size());
    qsizetype von = 0;
    while (pos >= 0) {
        const QByteArrayView rest = QByteArrayView(utf8).sliced(pos);
        const char zeichen = rest.startsWith(Ampersand) ? '&' : rest.startsWith("&#60;") ? '<' : '\0';
        if (!zeichen) {
            pos = StringUtils::FindeReferenz(utf8, "&#", pos + 1);
            continue;
        }
        text += QByteArrayView(utf8).sliced(von, pos - von);
        text += zeichen;
        von = pos + Ampersand.size(); // both references are five bytes long
        pos = StringUtils::FindeReferenz(utf8, "&#", von);
    }
    text += QByteArrayView(utf8).sliced(von);
    return text;
}

QDateTime LokaleZeit(const QDate& tag, const QTime& zeit)
{
    QDateTime lokal(tag, zeit);
    if (lokal.isValid() || !tag.isValid())
        return lokal;
    // The clocks skip this wall-clock time (they spring forward over it): it
    // is read as the first moment after the gap, the moment the clocks jump.
    // That is the first instant whose wall-clock time is not before it.
    const qint64 gesucht = QDateTime(tag, zeit, Qt::UTC).toSecsSinceEpoch();
    auto wanduhr = [](qint64 sekunde) {
        const QDateTime l = QDateTime::fromSecsSinceEpoch(sekunde, Qt::LocalTime);
        return QDateTime(l.date(), l.time(), Qt::UTC).toSecsSinceEpoch();
    };
    // No zone is more than 14 hours off UTC, nor skips more than a day.
    qint64 vorher = gesucht - 40 * 3600;
    qint64 nachher = gesucht + 40 * 3600;
    while (nachher - vorher > 1) {
        const qint64 mitte = vorher + (nachher - vorher) / 2;
        if (wanduhr(mitte) >= gesucht)
            nachher = mitte;
        else
            vorher = mitte;
    }
    return QDateTime::fromSecsSinceEpoch(nachher, Qt::LocalTime);
}

namespace {

// The offset from UTC of local time at an instant (seconds since 1970).
int Versatz(qint64 sekunde)
{
    return QDateTime::fromSecsSinceEpoch(sekunde, Qt::LocalTime).offsetFromUtc();
}

// The earliest and the latest instant whose local wall-clock time is
// `wanduhr` (the seconds since 1970 of a UTC clock that shows it): one
// instant, or two where the clocks repeat the time. False where they skip
// it. No zone is more than 14 hours off UTC, nor changes its offset twice
// within a day: the offsets 15 hours either side are all that can apply.
bool Lesungen(qint64 wanduhr, qint64& frueh, qint64& spaet)
{
    const int vorher = Versatz(wanduhr - 15 * 3600);
    const int nachher = Versatz(wanduhr + 15 * 3600);
    bool gefunden = false;
    for (const int versatz : {vorher, nachher}) {
        const qint64 kandidat = wanduhr - versatz;
        if (kandidat + Versatz(kandidat) != wanduhr)
            continue;
        frueh = gefunden ? std::min(frueh, kandidat) : kandidat;
        spaet = gefunden ? std::max(spaet, kandidat) : kandidat;
        gefunden = true;
        if (vorher == nachher) // most days: no change of offset near them
            break;
    }
    return gefunden;
}

} // namespace

qint64 Wanduhrsekunden(const QDate& tag, const QTime& zeit)
{
    return QDateTime(tag, QTime(zeit.hour(), zeit.minute(), zeit.second()), Qt::UTC).toSecsSinceEpoch();
}

QDateTime Aenderungszeitpunkt(const QDate& tag, const QTime& zeit)
{
    qint64 frueh = 0;
    qint64 spaet = 0;
    if (Hilfsroutinen::IstDatum(tag) && Lesungen(Wanduhrsekunden(tag, zeit), frueh, spaet))
        return QDateTime::fromSecsSinceEpoch(spaet, Qt::LocalTime).addMSecs(zeit.msec());
    return LokaleZeit(tag, zeit);
}

QDateTime Basiszeitpunkt(const QDateTime& basis)
{
    if (!basis.isValid())
        return basis;
    const QDateTime lokal = basis.toLocalTime();
    qint64 frueh = 0;
    qint64 spaet = 0;
    if (!Hilfsroutinen::IstDatum(lokal.date()) ||
        !Lesungen(Wanduhrsekunden(lokal.date(), lokal.time()), frueh, spaet) || frueh == spaet)
        return basis;
    // The clocks fall back between the two readings, at the first instant
    // with the later offset; the repeated span's first pass began as long
    // before that as the repeat lasts.
    const int vorher = Versatz(frueh);
    qint64 davor = frueh;
    qint64 wechsel = spaet;
    while (wechsel - davor > 1) {
        const qint64 mitte = davor + (wechsel - davor) / 2;
        (Versatz(mitte) == vorher ? davor : wechsel) = mitte;
    }
    return QDateTime::fromSecsSinceEpoch(wechsel - (spaet - frueh), Qt::LocalTime);
}

QDateTime Sekunde(const QDateTime& zeitpunkt)
{
    // The milliseconds past the second are the same in any zone: they are
    // read off the local time as it stands. A moment on its second (the
    // phone's baselines, which have no fraction) is its own start, and no
    // local time is made for it: each one made has the C library look at the
    // zone's file again, on every request.
    const int bruchteil = zeitpunkt.isValid() ? zeitpunkt.time().msec() : 0;
    return bruchteil == 0 ? zeitpunkt : zeitpunkt.addMSecs(-bruchteil);
}

fw::Connection& Datenbank()
{
    if (!GlobaleDaten::Datenbank)
        throw fw::DatabaseError(-1, QStringLiteral("No database is open"));
    return *GlobaleDaten::Datenbank;
}

} // namespace intern

} // namespace Synchronisieren
