#include "foundation/ZeitUtils.h"

#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/StringUtils.h"
#include "foundation/WertText.h"
#include "platform/database/Database.h"

#include <climits>
#include <exception>

namespace ZeitUtils {
namespace {

DatumFormatQuelle g_einstellungen;
DatumFormatQuelle g_quelle;

bool Parse(const QString& eingabe, QDateTime& datum)
{
    if (eingabe.isEmpty())
        return false;
    const std::optional<int> format = DatumFormat();
    if (!format)
        return false; // no settings object yet
    const int code = *format;

    QString text = eingabe;
    if (StringUtils::IstZahl(text) && text.size() == 8) {
        if (code >= 0 && code <= 2)
            text = text.mid(0, 2) + DatumTrenn(code) + text.mid(2, 2) + DatumTrenn(code) + text.mid(4, 4);
        else if (code == 3)
            text = text.mid(0, 4) + DatumTrenn(code) + text.mid(4, 2) + DatumTrenn(code) + text.mid(6, 2);
    }
    text.replace(QLatin1Char(','), QLatin1Char('.'));

    const QString trenn = DatumTrenn(code);
    if (FalschDatumZeichen(text, trenn))
        return false;

    // Fields the text leaves out are today's. The checks hold a number to
    // digits, so no field reads as the mark of a missing one; today is
    // asked for only when one is missing, as asking costs a time-zone lookup.
    constexpr int Fehlt = INT_MIN;
    int tag = Fehlt;
    int monat = Fehlt;
    int jahr = Fehlt;
    switch (code) {
    case 0:
    case 1:
        ZerlegeDatum(text, trenn, tag, monat, jahr);
        break;
    case 2:
        ZerlegeDatum(text, trenn, monat, tag, jahr);
        break;
    case 3:
        ZerlegeDatum(text, trenn, jahr, monat, tag);
        break;
    default:
        break;
    }
    const bool heuteGefragt = tag == Fehlt || monat == Fehlt || jahr == Fehlt;
    if (heuteGefragt) {
        datum = Hilfsroutinen::GetDatumHeute();
        const QDate heute = datum.date();
        tag = tag == Fehlt ? heute.day() : tag;
        monat = monat == Fehlt ? heute.month() : monat;
        jahr = jahr == Fehlt ? heute.year() : jahr;
    }
    if (jahr >= 0 && jahr <= 50)
        jahr += 2000;
    else if (jahr >= 51 && jahr <= 99)
        jahr += 1900;

    if (jahr < 1 || !QDate::isValid(jahr, monat, tag)) {
        // A text that is no date leaves today, as it always has.
        if (!heuteGefragt)
            datum = Hilfsroutinen::GetDatumHeute();
        return false;
    }
    const QDate neu(jahr, monat, tag);
    datum = TagesAnfang(neu);
    return neu.day() == tag && neu.month() == monat && neu.year() == jahr;
}

} // namespace

QDateTime TagesAnfang(const QDate& tag)
{
    const QDateTime mitternacht(tag, QTime(0, 0));
    // Where the clocks go forward at midnight the day has no 00:00; it
    // begins at its first moment instead.
    return mitternacht.isValid() || !tag.isValid() ? mitternacht : tag.startOfDay();
}

void SetDatumFormatEinstellungen(DatumFormatQuelle quelle)
{
    g_einstellungen = std::move(quelle);
}

void SetDatumFormatQuelle(DatumFormatQuelle quelle)
{
    g_quelle = std::move(quelle);
}

std::optional<int> DatumFormat()
{
    if (g_quelle)
        return g_quelle();
    if (g_einstellungen)
        return g_einstellungen();
    return std::nullopt; // no settings object has started yet
}

QString DatumTrenn(int code)
{
    if (code == 0)
        return QStringLiteral(".");
    if (code >= 1 && code <= 3)
        return QStringLiteral("/");
    return QString();
}

bool ParseDatum(const QString& text, QDateTime& datum)
{
    const fw::Connection* db = GlobaleDaten::Datenbank.get();
    const bool imAufrufer = db && db->InTransaction();
    try {
        return Parse(text, datum);
    } catch (const fw::DatabaseError& fehler) {
        // Reading or deriving the format failed. When that took the caller's
        // transaction with it, "no date" would let the caller go on and
        // commit the rest of its work on its own. A damaged file is the
        // user's to hear about.
        if (fehler.IsDamage() || (imAufrufer && !(GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->InTransaction())))
            throw;
        return false;
    } catch (const std::exception&) {
        return false; // a failing settings read is a date that does not parse
    }
}

void ZerlegeDatum(const QString& text, const QString& trenn, int& a, int& b, int& c)
{
    const QStringList felder = trenn.isEmpty() ? QStringList{text} : text.split(trenn);
    int* ziele[] = {&a, &b, &c};
    for (int i = 0; i < 3 && i < felder.size(); ++i) {
        if (!felder[i].isEmpty())
            *ziele[i] = WertText::GanzzahlBegrenzt(felder[i]); // out of range: no date
    }
}

bool FalschDatumZeichen(const QString& text, const QString& trenn)
{
    for (const QChar c : text) {
        const bool erlaubt = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (!trenn.isEmpty() && trenn == c);
        if (!erlaubt)
            return true;
    }
    return false;
}

int LetztTagVonMonat(int monat, int jahr)
{
    switch (monat) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return jahr % 4 == 0 ? 29 : 28;
    default:
        return 0;
    }
}

double Date2Seconds(const QString& text)
{
    QDateTime datum;
    if (!ParseDatum(StringUtils::TextEncode(text), datum))
        return 0;
    return double(datum.toSecsSinceEpoch());
}

QString Seconds2Date(double sekunden)
{
    return StringUtils::Date2Text(QDateTime::fromMSecsSinceEpoch(qint64(sekunden * 1000.0)));
}

} // namespace ZeitUtils
