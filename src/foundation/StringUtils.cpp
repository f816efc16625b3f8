#include "foundation/StringUtils.h"

#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/ZeitUtils.h"
#include "platform/text/Rtf.h"
#include "platform/text/Texts.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdio>

namespace StringUtils {
namespace {

// Build-time version data of the program. The long version text ends with
// the year of the build.
constexpr int VersionMajor = 6;
constexpr int VersionMinor = 9;
constexpr int VersionPatch = 1;
const char* const ShortVersion = "6.9.1";
// The non-release version: the build number.
constexpr int BuildNumber = 2854;

QString LongVersion()
{
    // __DATE__ is "Mmm dd yyyy": its last four characters are the build year.
    return QStringLiteral("%1.%2.%3, %4")
        .arg(VersionMajor)
        .arg(VersionMinor)
        .arg(VersionPatch)
        .arg(QString::fromLatin1(__DATE__));
}

QString ReplacePlaceholders(const QString& text, std::initializer_list<const QString*> args)
{
    QString out = TextEncode(text);
    int n = 1;
    for (const QString* a : args)
        out.replace(QStringLiteral("^%1").arg(n++), *a, Qt::CaseInsensitive);
    return ErsetzeText(out);
}

} // namespace

QByteArray MacRomanBytes(const QString& text)
{
    // One converter for the program's life: making one looks the character
    // set up anew, which cost more than the conversion of a table cell.
    thread_local QStringEncoder enc("macintosh");
    enc.resetState();
    return enc.encode(text);
}

namespace {

// The characters the conversion gives back as they are: ASCII and the upper
// half of the Mac Roman set as its own decoder reads it, kept only when every
// one of them goes to its byte and back (so a converter that maps otherwise
// takes the full conversion for all text).
const std::bitset<0x10000>& UnveraenderteZeichen()
{
    static const std::bitset<0x10000> zeichen = [] {
        std::bitset<0x10000> menge;
        for (int c = 0; c < 0x80; ++c)
            menge.set(std::size_t(c));
        QByteArray obereHaelfte;
        for (int b = 0x80; b < 0x100; ++b)
            obereHaelfte.append(char(b));
        QStringDecoder dec("macintosh");
        const QString gelesen = dec.decode(obereHaelfte);
        if (gelesen.size() == obereHaelfte.size() && MacRomanBytes(gelesen) == obereHaelfte) {
            for (QChar c : gelesen)
                menge.set(c.unicode());
        }
        return menge;
    }();
    return zeichen;
}

} // namespace

QString TextEncode(const QString& text)
{
    // Text the set holds as it is (ASCII, umlauts, most Western letters)
    // needs no conversion: every cell of an import is checked through here.
    const std::bitset<0x10000>& gleich = UnveraenderteZeichen();
    if (std::all_of(text.cbegin(), text.cend(), [&](QChar c) { return gleich.test(c.unicode()); }))
        return text;
    thread_local QStringDecoder dec("macintosh");
    dec.resetState();
    return dec.decode(MacRomanBytes(text));
}

QString ErsetzeText(const QString& text)
{
    QString out = text;
    return out.replace(QStringLiteral("^P"), GetProgName(), Qt::CaseInsensitive);
}

QString ErsetzeText(const QString& text, const QString& a1)
{
    return ReplacePlaceholders(text, {&a1});
}

QString ErsetzeText(const QString& text, const QString& a1, const QString& a2)
{
    return ReplacePlaceholders(text, {&a1, &a2});
}

QString ErsetzeText(const QString& text, const QString& a1, const QString& a2, const QString& a3)
{
    return ReplacePlaceholders(text, {&a1, &a2, &a3});
}

QString ErsetzeText(const QString& text, const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                    const QString& a5)
{
    return ReplacePlaceholders(text, {&a1, &a2, &a3, &a4, &a5});
}

ZOLVO_TEXT(StringUtils, ProgNameDownload, "Mac-Zolvo")

ZOLVO_TEXT(StringUtils, ProgNameStore, "xZolvo")

QString GetProgName()
{
    return GlobaleDaten::StoreVersion ? ProgNameStore() : ProgNameDownload();
}

QString GetProgVersion()
{
    if (GlobaleDaten::StoreVersion)
        return QString::fromLatin1(ShortVersion);
    QString v = QStringLiteral("%1.%2").arg(VersionMajor).arg(VersionMinor);
    if (VersionPatch > 0)
        v += QStringLiteral(".%1").arg(VersionPatch);
    return v;
}

int GetProgBuild()
{
    return BuildNumber;
}

QString GetProgJahr()
{
    if (GlobaleDaten::StoreVersion)
        return QString();
    return LongVersion().right(4);
}

QString Date2Text(const QDateTime& datum)
{
    if (!datum.isValid())
        return QString();
    return Date2Text(datum.date(), ZeitUtils::DatumFormat().value_or(0));
}

QString Date2Text(const QDate& datum, int formatCode)
{
    if (!Hilfsroutinen::IstDatum(datum))
        return QString();
    auto zwei = [](QString& s, int n) {
        s += QChar(u'0' + n / 10);
        s += QChar(u'0' + n % 10);
    };
    const QString trenn = ZeitUtils::DatumTrenn(formatCode);
    const QString jahr = QString::number(datum.year()).rightJustified(4, QLatin1Char('0'));
    QString text;
    text.reserve(10);
    switch (formatCode) {
    case 0:
    case 1:
        zwei(text, datum.day());
        text += trenn;
        zwei(text, datum.month());
        return text + trenn + jahr;
    case 2:
        zwei(text, datum.month());
        text += trenn;
        zwei(text, datum.day());
        return text + trenn + jahr;
    case 3:
        text = jahr + trenn;
        zwei(text, datum.month());
        text += trenn;
        zwei(text, datum.day());
        return text;
    default:
        return QString();
    }
}

QDateTime Text2Date(const QString& text)
{
    if (text.isEmpty())
        return Hilfsroutinen::GetDatumUngueltig();
    QDateTime datum;
    ZeitUtils::ParseDatum(text, datum);
    return datum;
}

QString DatumTrennKorrekt(const QString& text)
{
    QDateTime datum;
    return ZeitUtils::ParseDatum(text, datum) ? Date2Text(datum) : text;
}

QString GetSpaltenName(int n)
{
    const int b = (n - 1) / 26;
    const int r = n - 26 * b;
    QString name(QChar(64 + r));
    if (b > 0)
        name.prepend(QChar(64 + b));
    return name;
}

bool IstZahl(const QString& text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char('-') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return false;
    }
    return true;
}

void URL2Titel(const QString& adresse, QString& titel)
{
    QString rest = adresse;
    if (rest.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
        rest.remove(0, 7);
    if (rest.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        rest.remove(0, 8);
    if (rest.size() > 7)
        titel = rest.section(QLatin1Char('/'), 0, 0);
}

QString EntferneZeilenumbruch(const QString& text)
{
    // Notes written on other systems may carry "\r" line ends as well as ours.
    QString out = text;
    out.remove(QLatin1Char('\n'));
    out.remove(QLatin1Char('\r'));
    return out;
}

void SetzeStyledText(const fw::RowSet* rs, const QString& textSpalte, const QString& styledSpalte, QTextDocument* text)
{
    if (!text)
        return;
    if (!rs) {
        text->setPlainText(QString());
        return;
    }
    const QString styled = rs->Text(styledSpalte);
    if (styled.isEmpty())
        text->setPlainText(rs->Text(textSpalte));
    else
        fw::RtfToDocument(KorrLinuxToRTF(styled), text);
}

QString ShellPathKorrektur(const QString& pfad)
{
    QString out = pfad;
    return out.remove(QLatin1Char('\\'));
}

QString ShellPathDecode(const QString& pfad)
{
    // A shell shows an umlaut as its base letter and the combining diaeresis,
    // each byte as a backslash and three octal digits.
    static const std::pair<const char*, const char*> Escapes[] = {
        {"a\\314\\210", "ä"}, {"o\\314\\210", "ö"}, {"u\\314\\210", "ü"}, {"A\\314\\210", "Ä"},
        {"O\\314\\210", "Ö"}, {"U\\314\\210", "Ü"}, {"\\303\\237", "ß"},
    };
    QString out = pfad;
    for (const auto& [escape, zeichen] : Escapes)
        out.replace(QLatin1String(escape), QString::fromUtf8(zeichen), Qt::CaseSensitive);
    return out;
}

QString EntferneZeichen(const QString& text, const QString& zeichen)
{
    QString out = text;
    out.remove(zeichen, Qt::CaseSensitive);
    return out.remove(zeichen, Qt::CaseInsensitive);
}

QString GetResourceOrdner()
{
    return QStringLiteral("Resources");
}

QString KorrLinuxFromRTF(const QString& rtf)
{
    return rtf;
}

QString KorrLinuxToRTF(const QString& rtf)
{
    return rtf;
}

QString BereinigeDateiname(const QString& name)
{
    return name;
}

QString Maskiert(const QString& password)
{
    return password.isEmpty() ? QString() : QStringLiteral("********");
}

// ---------------------------------------------------------------- exchange-text escaping

namespace {

struct Referenz {
    char16_t zeichen;
    const char* referenz;
};

// The markup characters, in the order the reader replaces them. The writer
// never writes the two brackets.
constexpr Referenz Markup[] = {
    {u'&', "&#38;"}, {u'<', "&#60;"}, {u'>', "&#62;"}, {u'[', "&#91;"}, {u']', "&#93;"},
};

// Typographic characters, mostly under their Windows-1252 numbers; the
// double dagger, the per mille sign and the macron have always had numbers of
// their own (131, 135, 137) and keep them in both directions.
constexpr Referenz Typografisch[] = {
    {u'\u2021', "&#131;"}, {u'\u2020', "&#134;"}, {u'\u2030', "&#135;"}, {u'\u00AF', "&#137;"}, {u'\u0152', "&#140;"},
    {u'\u2018', "&#145;"}, {u'\u2019', "&#146;"}, {u'\u201C', "&#147;"}, {u'\u201D', "&#148;"}, {u'\u2022', "&#149;"},
    {u'\u2013', "&#150;"}, {u'\u2014', "&#151;"}, {u'\u2122', "&#153;"}, {u'\u0153', "&#156;"}, {u'\u0178', "&#159;"},
};

constexpr Referenz Wurzel = {u'\u221A', "&#8730;"};

// One-way replacements that no reference stands for.
const std::pair<const char16_t*, const char*> Naeherungen[] = {
    {u"\u2260", "<>"}, {u"\u2026", "..."}, {u"\u2018", "'"}, {u"\u2019", "'"}, {u"\uFB01", "fi"}, {u"\uFB02", "fl"},
};

// "&#161;" to "&#255;", made once.
const char* LateinReferenz(char16_t c)
{
    static const std::array<std::array<char, 8>, 256> referenzen = [] {
        std::array<std::array<char, 8>, 256> r{};
        for (int i = 161; i <= 255; ++i)
            std::snprintf(r[size_t(i)].data(), r[size_t(i)].size(), "&#%d;", i);
        return r;
    }();
    return referenzen[c].data();
}

// The reader's passes on a QString and on UTF-8 bytes alike. Every pattern
// and every reference's text is ASCII, which UTF-8 keeps as it is and uses for
// nothing else, so a pass finds and replaces in the bytes exactly what it
// finds and replaces in the characters.
template <typename Text> struct Form;

template <> struct Form<QString> {
    static QString Zeichen(char16_t c) { return QString(QChar(c)); }
    static QString Folge(const char16_t* zeichen) { return QString::fromUtf16(zeichen); }
    static QLatin1String Ascii(const char* text) { return QLatin1String(text); }
    // Whether any character is one that an approximation replaces: one pass,
    // where asking for each would be a pass of its own.
    static bool HatNaeherung(const QString& text)
    {
        return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
            return c.unicode() >= 0x2018 && std::any_of(std::begin(Naeherungen), std::end(Naeherungen),
                                                        [c](const auto& n) { return c.unicode() == n.first[0]; });
        });
    }
};

template <> struct Form<QByteArray> {
    static QByteArray Zeichen(char16_t c) { return QString(QChar(c)).toUtf8(); }
    static QByteArray Folge(const char16_t* zeichen) { return QString::fromUtf16(zeichen).toUtf8(); }
    static QByteArrayView Ascii(const char* text) { return QByteArrayView(text); }
    // Every approximated character begins with one of these two bytes.
    static bool HatNaeherung(const QByteArray& text) { return text.contains('\xE2') || text.contains('\xEF'); }
};

// The text as a view of its characters or bytes.
QStringView Sicht(const QString& text)
{
    return text;
}
QByteArrayView Sicht(const QByteArray& text)
{
    return text;
}
QByteArrayView Sicht(QByteArrayView text)
{
    return text;
}

// Where the pattern stands from `ab` on, -1 when nowhere. Every pattern
// begins with a character that texts hold rarely ("&", or the first byte of
// a typographic character): it is found from one of those to the next, by
// the fast search for a single character, several times faster than a
// search for the whole pattern.
template <typename Text, typename Muster> qsizetype FindeMuster(const Text& text, const Muster& muster, qsizetype ab)
{
    const auto sicht = Sicht(text);
    for (qsizetype pos = sicht.indexOf(muster.front(), ab); pos >= 0; pos = sicht.indexOf(muster.front(), pos + 1))
        if (sicht.sliced(pos).startsWith(muster))
            return pos;
    return -1;
}

// Replaces where the pattern stands, from left to right: a text that holds
// it nowhere stays untouched, not copied (the bytes may be a request's, held
// in place).
template <typename Text, typename Muster, typename Ersatz>
void Ersetze(Text& text, const Muster& muster, const Ersatz& ersatz)
{
    qsizetype pos = FindeMuster(text, muster, 0);
    if (pos < 0)
        return;
    const auto sicht = Sicht(text);
    Text neu;
    neu.reserve(text.size());
    qsizetype von = 0;
    for (; pos >= 0; pos = FindeMuster(text, muster, von)) {
        neu += sicht.sliced(von, pos - von);
        neu += ersatz;
        von = pos + muster.size();
    }
    neu += sicht.sliced(von);
    text = std::move(neu);
}

template <typename Text> void ErsetzeReferenz(Text& text, const Referenz& r)
{
    Ersetze(text, Form<Text>::Ascii(r.referenz), Form<Text>::Zeichen(r.zeichen));
}

// Whether "&#" stands in the text.
template <typename Text> bool HatReferenz(const Text& text)
{
    return FindeMuster(text, Form<Text>::Ascii("&#"), 0) >= 0;
}

template <typename Text> Text Entschluessele(Text out)
{
    // Every reference begins with "&#": a text without one is left to the
    // approximations (the usual case, and a cheap test).
    if (HatReferenz(out)) {
        for (const Referenz& r : Markup)
            ErsetzeReferenz(out, r);
        if (HatReferenz(out)) {
            for (const Referenz& r : Typografisch)
                ErsetzeReferenz(out, r);
            for (char16_t c = 161; c <= 255; ++c)
                Ersetze(out, Form<Text>::Ascii(LateinReferenz(c)), Form<Text>::Zeichen(c));
            ErsetzeReferenz(out, Wurzel);
        }
    }
    // Most texts hold no approximated character, and each replacement is a
    // pass of its own.
    if (Form<Text>::HatNaeherung(out))
        for (const auto& [zeichen, ersatz] : Naeherungen)
            Ersetze(out, Form<Text>::Folge(zeichen), Form<Text>::Ascii(ersatz));
    return out;
}

} // namespace

QString ConvertFromXML(const QString& text)
{
    return Entschluessele(text);
}

QByteArray ConvertFromXMLUtf8(const QByteArray& utf8)
{
    return Entschluessele(utf8);
}

qsizetype FindeReferenz(QByteArrayView text, QByteArrayView referenz, qsizetype ab)
{
    return FindeMuster(text, referenz, ab);
}

bool BeginntMitReferenz(QStringView text)
{
    if (!text.startsWith(u"&#"))
        return false;
    const auto steht = [&text](const Referenz& r) { return text.startsWith(QLatin1String(r.referenz)); };
    if (std::any_of(std::begin(Markup), std::end(Markup), steht) ||
        std::any_of(std::begin(Typografisch), std::end(Typografisch), steht) || steht(Wurzel))
        return true;
    // "&#161;" to "&#255;": three digits, the first of them 1 or 2.
    if (text.size() < 6 || text[5] != u';')
        return false;
    int zahl = 0;
    for (qsizetype i = 2; i < 5; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        zahl = zahl * 10 + (c - u'0');
    }
    return zahl >= 161 && zahl <= 255;
}

// The writer's steps (markup, table, approximations, line ends, filter) each
// turn one character into plain ASCII, which no later step changes again, so
// one pass over the characters gives what running them one after the other
// would. The writer never writes "&#91;"/"&#93;" and never approximates the
// single quotes: they already are references. Most of a text is written as
// it is: such a run of characters is appended at once when the next
// character that is not ends it.
QString ConvertToXML(const QString& text, bool lineBreaks)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    const QChar* const zeichen = text.constData();
    const qsizetype n = text.size();
    qsizetype lauf = 0; // where the run of characters written as they are began
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = zeichen[i].unicode();
        if (c >= 32 && c <= 128 && c != u'&' && c != u'<' && c != u'>')
            continue;
        out.append(zeichen + lauf, i - lauf);
        lauf = i + 1;
        switch (c) {
        case u'&':
            out += QLatin1String("&#38;");
            continue;
        case u'<':
            out += QLatin1String("&#60;");
            continue;
        case u'>':
            out += QLatin1String("&#62;");
            continue;
        case u'\u2260':
            out += QLatin1String("&#60;&#62;");
            continue;
        case u'\u2026':
            out += QLatin1String("...");
            continue;
        case u'\uFB01':
            out += QLatin1String("fi");
            continue;
        case u'\uFB02':
            out += QLatin1String("fl");
            continue;
        case u'\n':
        case u'\r':
            if (lineBreaks)
                out += QLatin1String("<br>");
            continue;
        default:
            break;
        }
        const Referenz* gefunden = nullptr;
        for (const Referenz& r : Typografisch)
            if (r.zeichen == c)
                gefunden = &r;
        if (gefunden)
            out += QLatin1String(gefunden->referenz);
        else if (c == Wurzel.zeichen)
            out += QLatin1String(Wurzel.referenz);
        else if (c >= 161 && c <= 255)
            out += QLatin1String(LateinReferenz(c));
        // Anything else has no reference and is dropped, lone surrogate
        // halves of broken text included.
    }
    out.append(zeichen + lauf, n - lauf);
    return out;
}

QString EntferneXMLSonder(const QString& text)
{
    QString out = text;
    for (const char16_t c : u"<>:/;,. ()")
        if (c != 0)
            out = EntferneZeichen(out, QString(QChar(c)));
    for (char16_t c = 161; c <= 255; ++c)
        out = EntferneZeichen(out, QString(QChar(c)));
    return out;
}

namespace {

// Name characters that every XML reader takes: XML 1.0's first rules (which
// Qt's reader and older ones keep) are narrower than its fifth edition's, so
// beyond ASCII only the letters of scripts those rules have always held
// count: Latin Extended-A, Greek, Cyrillic, kana, CJK and Hangul.
bool IstNamensAnfang(char16_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    // Latin Extended-A without the ligatures IJ, the middle dots of L, 'n
    // and the long s, which those rules leave out.
    const bool latein = c >= 0x100 && c <= 0x17E && c != 0x132 && c != 0x133 && c != 0x13F && c != 0x140 && c != 0x149;
    const bool block = latein || (c >= 0x388 && c <= 0x3CE) || (c >= 0x410 && c <= 0x44F) ||
                       (c >= 0x3041 && c <= 0x3094) || (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x4E00 && c <= 0x9FA5) ||
                       (c >= 0xAC00 && c <= 0xD7A3);
    return block && QChar(c).isLetter();
}

bool IstNamensZeichen(char16_t c)
{
    return IstNamensAnfang(c) || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

} // namespace

QString XMLElementName(const QString& heading)
{
    QString name;
    for (const QChar c : EntferneXMLSonder(heading))
        if (IstNamensZeichen(c.unicode()))
            name += c;
    if (name.isEmpty())
        return QStringLiteral("_");
    if (!IstNamensAnfang(name.at(0).unicode()))
        name.prepend(u'_');
    return name;
}

} // namespace StringUtils
