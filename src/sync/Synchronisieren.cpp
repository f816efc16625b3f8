#include "sync/Synchronisieren.h"

#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/WertText.h"
#include "platform/Database.h"
#include "platform/Transaction.h"
#include "ui_common/Aktualisierung.h"

#include "sync/SyncIntern.h"

namespace Synchronisieren {

bool GlobalReset = false;
QDateTime LetztAbgleich;
QDateTime EingearbeitetDatum;
QString LetztSyncParameter;
QString LetztSyncRueck;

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
    QString (*ausfuehren)(const QString& parameter);
};

QString TesteVerbindung(const QString&)
{
    EingearbeitetDatum = Hilfsroutinen::GetDatumHeute();
    return QStringLiteral("<ZVX><VerbindungOK></ZVX>");
}

QString SetAktualisieren(const QString&)
{
    // One transaction, so that a main list that cannot be rebuilt leaves the
    // deletion log as it was, like every other failed command.
    fw::Transaction transaktion(intern::Datenbank());
    BereinigeGeloescht();
    GlobaleDaten::KategorienPuffer.clear();
    Aktualisierung::Melde(Aktualisierung::Anlass::Hauptliste);
    transaktion.Commit();
    return QStringLiteral("<ZVX><SetAktualisierenOK></ZVX>");
}

// The dispatcher's table, in the order the names are compared.
const Befehl Befehle[] = {
    {"TesteVerbindung", TesteVerbindung}, {"GlobalReset", SetGlobalReset},
    {"AbgleichZeit", SetAbgleichZeit},    {"GetErsteller", [](const QString&) { return GetErsteller(true); }},
    {"SetErsteller", SetErsteller},       {"GetKategorien", [](const QString&) { return GetKategorien(true); }},
    {"SetKategorien", SetKategorien},     {"GetProjekte", [](const QString&) { return GetProjekte(true); }},
    {"SetProjekte", SetProjekte},         {"GetGeloescht", [](const QString&) { return GetGeloescht(true); }},
    {"SetGeloescht", SetGeloescht},       {"SetAktualisieren", SetAktualisieren},
};

struct Zustand {
    bool globalReset;
    QDateTime letztAbgleich;
    QDateTime eingearbeitetDatum;
};

void Protokolliere(const Befehl& befehl, const QString& grund)
{
    Debug::SchreibeDebug(QStringLiteral("Synchronisation: %1 failed: %2").arg(QLatin1String(befehl.name), grund));
}

} // namespace

QString Synchronisiere(const QString& befehlText)
{
    QString name;
    QString parameter;
    TeileParamter(befehlText, name, parameter);
    const Befehl* befehl = nullptr;
    for (const Befehl& b : Befehle) {
        if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0) {
            befehl = &b;
            break;
        }
    }
    if (!befehl)
        return QLatin1String(Fehler);

    const fw::Connection* db = GlobaleDaten::Datenbank.get();
    if (db && db->InTransaction()) {
        Protokolliere(*befehl, QStringLiteral("the database is busy with another operation"));
        return QLatin1String(Fehler);
    }

    const Zustand vorher{GlobalReset, LetztAbgleich, EingearbeitetDatum};
    try {
        return befehl->ausfuehren(parameter);
    } catch (const SyncFehler& e) {
        Protokolliere(*befehl, QString::fromUtf8(e.what()));
    } catch (const fw::DatabaseError& e) {
        // The statement is bound, so its text holds no value. PostgreSQL's
        // own messages can quote the value they refused: only its SQLSTATE
        // goes to the log.
        QString grund = e.SqlState().isEmpty() ? e.Message() : QStringLiteral("SQLSTATE ") + e.SqlState();
        grund = QStringLiteral("database error %1 (%2)").arg(e.Code()).arg(grund);
        if (!e.Statement().isEmpty())
            grund += QStringLiteral(" in: ") + e.Statement();
        Protokolliere(*befehl, grund);
    }
    // The command's own transaction has been rolled back (by the connection
    // for a refused statement, by its guard otherwise).
    GlobalReset = vorher.globalReset;
    LetztAbgleich = vorher.letztAbgleich;
    EingearbeitetDatum = vorher.eingearbeitetDatum;
    return QLatin1String(Fehler);
}

void TeileParamter(const QString& befehl, QString& name, QString& parameter)
{
    // Positions count characters, not UTF-16 units: a character outside the
    // basic plane counts once, as the peer counts it.
    name.clear();
    parameter.clear();
    const qsizetype ende = befehl.indexOf(QLatin1Char('>'));
    qsizetype p = 0; // position of the first ">", in characters, from 1
    if (ende >= 0) {
        const qsizetype erstes = intern::ZeichenLaenge(befehl, 0);
        if (ende >= erstes)
            name = befehl.mid(erstes, ende - erstes);
        p = intern::ZeichenZahl(QStringView(befehl).left(ende)) + 1;
    }
    const QStringView rest = QStringView(befehl).mid(ende + 1);
    // The closing tag matching the opening one is p + 1 characters long.
    qsizetype schnitt = rest.size();
    for (qsizetype n = 0; n < p + 1; ++n) {
        if (schnitt <= 0)
            return;
        schnitt -= (schnitt >= 2 && rest[schnitt - 1].isLowSurrogate() && rest[schnitt - 2].isHighSurrogate()) ? 2 : 1;
    }
    parameter = rest.left(schnitt).toString();
}

QString GetTeilInhalt(const QString& text, const QString& name)
{
    const QString auf = QLatin1Char('<') + name + QLatin1Char('>');
    const QString zu = QStringLiteral("</") + name + QLatin1Char('>');
    const qsizetype a = intern::FindeMarke(text, auf);
    if (a < 0)
        return QString();
    const qsizetype b = intern::FindeMarke(text, zu);
    const qsizetype anfang = a + auf.size();
    if (b < anfang)
        return QString();
    return text.mid(anfang, b - anfang);
}

QString SetGlobalReset(const QString& parameter)
{
    GlobalReset = parameter == QLatin1String("1");
    return QStringLiteral("<ZVX><GlobalResetOK></ZVX>");
}

QString SetAbgleichZeit(const QString& parameter)
{
    LetztAbgleich = SQLDate2Date(parameter);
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
    if (!tag.isValid() || tag.year() <= 1715)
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

QDateTime SQLDate2Date(const QString& text)
{
    QDate tag;
    QTime zeit;
    if (!intern::Wanduhr(text, tag, zeit))
        return Hilfsroutinen::GetDatumUngueltig();
    return intern::LokaleZeit(tag, zeit);
}

bool intern::Wanduhr(const QString& text, QDate& datum, QTime& uhrzeit)
{
    // Fields by character position, as the peer writes them.
    const QString getrimmt = text.trimmed();
    // The usual text has digits in every field: those are read in place.
    // Every field is followed by a digit of the next, so no character of
    // two UTF-16 units can stand before one and shift the positions.
    auto ziffern = [&](qsizetype von, qsizetype laenge) { return WertText::Ziffern(getrimmt, von, laenge); };
    qint64 jahr = ziffern(0, 4), monat = ziffern(5, 2), tag = ziffern(8, 2), stunde = ziffern(11, 2),
           minute = ziffern(14, 2), sekunde = ziffern(17, 2);
    if (jahr >= 0 && monat >= 0 && tag >= 0 && stunde >= 0 && minute >= 0 && sekunde >= 0) {
        if (QStringView(getrimmt).left(10) == QLatin1String("1970-01-01"))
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

qsizetype FindeMarke(QStringView text, QStringView marke, qsizetype ab)
{
    Q_ASSERT(marke.size() > 1 && marke[0] == u'<');
    // The second character is looked at first: most "<" in a text begin no
    // tag of the dialect. A character beyond ASCII may fold to an ASCII
    // letter, so it goes to the full comparison.
    const char16_t zweites = marke[1].unicode() | 0x20;
    for (qsizetype pos = text.indexOf(u'<', ab); pos >= 0 && pos + marke.size() <= text.size();
         pos = text.indexOf(u'<', pos + 1)) {
        const char16_t c = text[pos + 1].unicode();
        if ((c >= 0x80 || (c | 0x20) == zweites) &&
            text.mid(pos, marke.size()).compare(marke, Qt::CaseInsensitive) == 0)
            return pos;
    }
    return -1;
}

qsizetype ZeichenLaenge(QStringView text, qsizetype pos)
{
    return pos + 1 < text.size() && text[pos].isHighSurrogate() && text[pos + 1].isLowSurrogate() ? 2 : 1;
}

qsizetype ZeichenZahl(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); i += ZeichenLaenge(text, i))
        ++n;
    return n;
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

QDateTime Zeitpunkt(const QDateTime& wert)
{
    if (!wert.date().isValid())
        return Hilfsroutinen::GetDatumUngueltig();
    return wert.isValid() ? wert : LokaleZeit(wert.date(), wert.time());
}

fw::Connection& Datenbank()
{
    if (!GlobaleDaten::Datenbank)
        throw fw::DatabaseError(-1, QStringLiteral("No database is open"));
    return *GlobaleDaten::Datenbank;
}

} // namespace intern

} // namespace Synchronisieren
