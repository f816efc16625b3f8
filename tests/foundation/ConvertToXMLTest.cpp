/*
 * Checks the writer side of the XML text helpers. ConvertToXML escapes "&", "<" and ">", turns
 * each character that has a number into "&#n;", rewrites a few symbols as plain text, and drops
 * everything else outside codes 32 to 128; with umbrueche set, line breaks become "<br>". A fixed
 * table pins single results. A step-by-step model is compared with the writer on random texts, and
 * a round trip through ConvertFromXML shows that the two sides agree. EntferneXMLSonder and
 * XMLElementName are checked on headings; for XMLElementName, QXmlStreamReader must accept the
 * name made from each character of the basic plane.
 */
#include "FoundationFixture.h"

#include "foundation/StringUtils.h"

#include <QRandomGenerator>
#include <QXmlStreamReader>

namespace {

// Lets the case tables hold UTF-8 literals.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(ConvertToXML, EscapesAndFiltersAsTheExchangeFormatsExpect)
{
    struct Fall {
        const char* text;
        bool umbrueche;
        const char* erwartet;
    };
    // Each row holds the input, whether line breaks become "<br>", and the exact output. With
    // umbrueche false, CR, LF and tab lie below 32, so the filter drops them.
    const Fall faelle[] = {
        {"", false, ""},
        {"Tom & Jerry <3>", false, "Tom &#38; Jerry &#60;3&#62;"},
        // A reference in the input keeps its digits; its "&" is escaped.
        {"&#60;", false, "&#38;#60;"},
        {"äß‡‰¯√", false, "&#228;&#223;&#131;&#135;&#137;&#8730;"},
        {"¡ÿ†Œ“”•–—™œŸ", false, "&#161;&#255;&#134;&#140;&#147;&#148;&#149;&#150;&#151;&#153;&#156;&#159;"},
        {"a ≠ b… ﬁ ﬂ", false, "a &#60;&#62; b... fi fl"},
        {"‘x’", false, "&#145;x&#146;"},
        // No row: dropped without a trace.
        {"€\u00A0αЖ中😀x\u0081", false, "x"},
        {"a\r\nb\rc\td\n\n\te", false, "abcde"},
        {"a\r\nb\rc", true, "a<br><br>b<br>c"},
        {"a\n\nb\tc", true, "a<br><br>bc"},
        {"\x7F\u0080&#60;", false, "\x7F\u0080&#38;#60;"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ(StringUtils::ConvertToXML(U(f.text), f.umbrueche), U(f.erwartet));
    }
}

// The steps as the format describes them, one replacement after the other;
// the writer does them in one pass and must give the same text.
QString SchrittFuerSchritt(const QString& text, bool umbrueche)
{
    QString s = text;
    // "&" must go first: replacing it after "<" would escape the "&" of every "&#60;" just
    // written.
    s.replace(u'&', QLatin1String("&#38;")).replace(u'<', QLatin1String("&#60;")).replace(u'>', QLatin1String("&#62;"));
    const char16_t typo[] = {0x2021, 0x2020, 0x2030, 0xAF,   0x152,  0x2018, 0x2019, 0x201C,
                             0x201D, 0x2022, 0x2013, 0x2014, 0x2122, 0x153,  0x178};
    const int nummern[] = {131, 134, 135, 137, 140, 145, 146, 147, 148, 149, 150, 151, 153, 156, 159};
    for (int i = 0; i < 15; ++i)
        s.replace(QChar(typo[i]), QStringLiteral("&#%1;").arg(nummern[i]));
    // Each code from 161 to 255 becomes its own number, so "ä" (228) becomes "&#228;". 160 gets no
    // row, and the filter at the end drops it.
    for (char16_t c = 161; c <= 255; ++c)
        s.replace(QChar(c), QStringLiteral("&#%1;").arg(int(c)));
    s.replace(QChar(0x221A), QLatin1String("&#8730;"));
    s.replace(QChar(0x2260), QLatin1String("&#60;&#62;"))
        .replace(QChar(0x2026), QLatin1String("..."))
        .replace(QChar(0xFB01), QLatin1String("fi"))
        .replace(QChar(0xFB02), QLatin1String("fl"));
    // The breaks are replaced before filtering, because "\n" and "\r" lie below 32 and would
    // otherwise vanish first.
    if (umbrueche)
        s.replace(u'\n', QLatin1String("<br>")).replace(u'\r', QLatin1String("<br>"));
    // The bounds are inclusive, so 0x7F and 0x80 survive while 0x81 and 0xA0 do not.
    QString gefiltert;
    for (const QChar c : s)
        if (c.unicode() >= 32 && c.unicode() <= 128)
            gefiltert += c;
    return gefiltert;
}

TEST(ConvertToXML, OnePassGivesWhatTheStepsInTurnGive)
{
    // The alphabet holds plain characters, each kind of replaced character, characters that are
    // dropped, and a lone 0xD800 so that an unpaired UTF-16 half is compared as well.
    const QString alphabet = U("aZ09 &<>#;\r\n\t\x7F\u0080\u0081\u00A0¡¯ÿ‡†‰Œ‘’“”•–—™œŸ√≠…ﬁﬂ€Ωα中") + QChar(0xD800);
    // A fixed seed draws the same 2000 texts on every run, so any failure can be repeated.
    QRandomGenerator zufall(20261213);
    for (int runde = 0; runde < 2000; ++runde) {
        QString text;
        // bounded(24) yields 0 to 23, so the empty text is among the cases.
        const int laenge = int(zufall.bounded(24));
        for (int i = 0; i < laenge; ++i)
            text += alphabet.at(int(zufall.bounded(alphabet.size())));
        for (const bool umbrueche : {false, true}) {
            const QString aus = StringUtils::ConvertToXML(text, umbrueche);
            ASSERT_EQ(aus, SchrittFuerSchritt(text, umbrueche)) << text.toStdString();
        }
    }
}

TEST(ConvertToXML, ReaderGivesBackWhatTheWriterEscaped)
{
    // Every character with a reference comes back, but for the single
    // quotes, which come back as apostrophes.
    QString alle = U("&<>‡†‰¯Œ“”•–—™œŸ√ plain");
    for (char16_t c = 161; c <= 255; ++c)
        alle += QChar(c);
    // The single quotes are left out here because 145 and 146 read back as apostrophes; the next
    // line checks that case on its own.
    EXPECT_EQ(StringUtils::ConvertFromXML(StringUtils::ConvertToXML(alle, false)), alle);
    EXPECT_EQ(StringUtils::ConvertFromXML(StringUtils::ConvertToXML(U("‘q’"), false)), U("'q'"));
}

// Space, brackets, ".", ":", "/", ";", "," and letters outside ASCII such as "Ä", "ö", "ß" and "ü"
// are removed. "&", "_", "-", other punctuation, the no-break space, tab and "€" stay.
TEST(EntferneXMLSonder, RemovesTheCharactersKeptOutOfNames)
{
    const std::pair<const char*, const char*> faelle[] = {
        {"", ""},
        {"Categorie 1", "Categorie1"},
        {"Kategorie Ä 1", "Kategorie1"},
        {"Größe über", "Greber"},
        {"(.)", ""},
        {"<a:b/c;d,e.f g(h)>", "abcdefgh"},
        {"R&D_x-y!?#=[]'\"", "R&D_x-y!?#=[]'\""},
        {"2nd\u00A0\t€", "2nd\u00A0\t€"},
    };
    for (const auto& [text, erwartet] : faelle) {
        SCOPED_TRACE(text);
        EXPECT_EQ(StringUtils::EntferneXMLSonder(U(text)), U(erwartet));
    }
}

// A leading digit or "-" gets a "_" in front, and an empty result becomes "_". Cyrillic, CJK and
// Greek letters stay, while emoji, tab, "€" and "!" are dropped.
TEST(XMLElementName, MakesEveryHeadingAValidName)
{
    const std::pair<const char*, const char*> faelle[] = {
        // The default headings are names already and stay as they are.
        {"Categorie 1", "Categorie1"},
        {"Type", "Type"},
        {"Created", "Created"},
        {"R&D", "RD"},
        {"2nd", "_2nd"},
        {"", "_"},
        {"(.)", "_"},
        {"-x", "_-x"},
        {"a\tb€c!", "abc"},
        {"Модуль 2", "Модуль2"},
        {"中文😀", "中文"},
        {"Ωmega", "Ωmega"},
    };
    for (const auto& [text, erwartet] : faelle) {
        SCOPED_TRACE(text);
        EXPECT_EQ(StringUtils::XMLElementName(U(text)), U(erwartet));
    }
}

TEST(XMLElementName, EveryNameItMakesIsReadByTheXMLReader)
{
    // Each character on its own, as the first and as a later one of a name.
    for (char32_t c = 1; c < 0x10000; ++c) {
        // Codes 0xD800 to 0xDFFF give unpaired halves here; whatever name comes out of them must
        // still parse.
        const QString zeichen = QString::fromUcs4(&c, 1);
        // XML allows fewer characters first in a name than later, so each character is tried alone
        // and after "a".
        for (const QString& kopf : {zeichen, QStringLiteral("a") + zeichen}) {
            const QString name = StringUtils::XMLElementName(kopf);
            QXmlStreamReader leser(QStringLiteral("<%1/>").arg(name));
            while (!leser.atEnd())
                leser.readNext();
            // On failure, the code of the character is printed in hex.
            ASSERT_FALSE(leser.hasError()) << std::hex << unsigned(c);
        }
    }
}

} // namespace
