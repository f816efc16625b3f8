// The text operations of the list printing: shortening, the three anchors,
// bold, and the road into a PDF writer.
#include "DruckTestSupport.h"

#include "printing/StringUtilsDrucken.h"

#include <gtest/gtest.h>

using drucktest::AufzeichnenderPDF;
using drucktest::FesteGrafik;

namespace {

// One row of the shortening table: the text, the room in whole units, and what TextKuerzen must
// return; name labels a failing row.
struct KuerzenFall {
    const char* name;
    QString text;
    qint64 breite;
    QString erwartet;
};

// Characters are 10 wide, a full stop 1: "..." is 3 wide.
TEST(TextKuerzen, ShortensAsTheCandidatesFromTheEndDecide)
{
    // Worked rows: twelve letters plus the dots measure 120 + 3 = 123, so room 123 keeps twelve
    // and room 122 keeps eleven (113). "a..." measures 13, so room 12 leaves only the dots. "fast"
    // measures 100.7, and the width taken in whole units is 100, so it fits room 100. Going by the
    // row's name, "ab" with the emoji counts as 30, plus 3 for the dots, which gives 33.
    const KuerzenFall faelle[] = {
        {"room 0 gives nothing", "abc", 0, ""},
        {"negative room gives nothing", "abc", -7, ""},
        {"exact fit stays", "abcdefghij", 100, "abcdefghij"},
        {"a fraction over fits", "fast", 100, "fast"},
        {"one character too wide", "W", 5, "..."},
        {"two characters, the first fits", "ab", 13, "a..."},
        {"two characters, none fits", "ab", 12, "..."},
        {"thirteen become twelve", "abcdefghijklm", 123, "abcdefghijkl..."},
        {"thirteen become eleven", "abcdefghijklm", 122, "abcdefghijk..."},
        {"dots wider than the room", "abcd", 2, "..."},
        {"dots alone fit", "abcd", 3, "..."},
        {"a character beyond the basic plane is one",
         QString::fromUtf8("ab\xF0\x9F\x98\x80"
                           "cd"),
         33, QString::fromUtf8("ab\xF0\x9F\x98\x80...")},
        {"empty text", "", 5, ""},
    };
    // Each row gets a fresh FesteGrafik. The own width of "fast" is set on every one of them, but
    // only the "a fraction over fits" row uses it.
    for (const auto& fall : faelle) {
        FesteGrafik g;
        g.eigeneBreiten.insert("fast", 100.7);
        EXPECT_EQ(StringUtils::TextKuerzen(g, fall.text, fall.breite), fall.erwartet) << fall.name;
    }
}

// The candidates one by one from the longest, as the shortening is defined.
QString KuerzenSchrittweise(SeitenGrafik& g, const QString& text, qint64 breite)
{
    // Room of zero or less gives the empty text before anything is measured, so -7 and 0 behave
    // alike.
    if (breite <= 0)
        return QString();
    // The width is cut to whole units before the comparison, so 100.7 fits a room of 100.
    if (qint64(g.StringWidth(text)) <= breite)
        return text;
    // A cut may fall at every index except the low half of a surrogate pair, so a character beyond
    // the basic plane is never split. Combining marks get no such treatment, and a cut may
    // separate them from their base.
    QList<qsizetype> grenzen;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(i > 0 && text[i].isLowSurrogate()))
            grenzen << i;
    // Tries the prefixes from the longest down and returns the first that fits with the dots
    // added. k stops at 1, so the shortest prefix tried keeps one character; for example "ab" in
    // room 13 gives "a..." (13).
    for (qsizetype k = grenzen.size() - 1; k >= 1; --k) {
        const QString kandidat = text.left(grenzen[k]) + "...";
        if (qint64(g.StringWidth(kandidat)) <= breite)
            return kandidat;
    }
    // The dots alone are returned even when they are wider than the room, as the "dots wider than
    // the room" row expects.
    return QStringLiteral("...");
}

// The fast shortening gives exactly what the one-by-one loop gives, on real
// fonts with kerning pairs, accents, combining marks and wide characters, at
// every room from nothing to the whole text.
TEST(TextKuerzen, MatchesTheLoopOnRealFonts)
{
    // The texts bring kerning pairs, accents, combining marks, zero-width spaces, soft hyphens,
    // CJK characters and runs of narrow and wide letters.
    const QString texte[] = {
        QString::fromUtf8("AVAVAV To Ty Wa yo LT P. r, F. V. Y."),
        QString::fromUtf8("Grüße aus Köln – „Straße“ € 10,– ÆØÅ æøå"),
        QString::fromUtf8("e\xCC\x81"
                          "e\xCC\x81"
                          "e\xCC\x81 combining a\xCC\x88 marks"),
        QString::fromUtf8("Zero\xE2\x80\x8Bwidth\xE2\x80\x8Bspaces and soft\xC2\xAD"
                          "hyphens"),
        QString::fromUtf8("漢字とかな混じりの題名 and Latin"),
        QString::fromUtf8("iiiiiiiiiiWWWWWWWWWW.......mmmm"),
    };
    // One page image serves every font; each font gets its own BildGrafik drawing on it.
    QImage bild = SeitenBild(200, 100, 72);
    for (const char* font : {"Helvetica", "Times", "Courier", "System"}) {
        BildGrafik g(bild);
        g.SetFontName(QString::fromLatin1(font));
        g.SetTextSize(11);
        for (const bool fett : {false, true}) {
            g.SetBold(fett);
            for (const QString& text : texte) {
                const qint64 ganz = qint64(g.StringWidth(text));
                // The room runs from -1 to one past the whole width: non-positive room, every
                // possible cut, and the unshortened text. ASSERT stops at the first mismatch
                // instead of reporting thousands.
                for (qint64 breite = -1; breite <= ganz + 1; ++breite)
                    ASSERT_EQ(StringUtils::TextKuerzen(g, text, breite), KuerzenSchrittweise(g, text, breite))
                        << font << (fett ? " bold " : " ") << text.toStdString() << " in " << breite;
            }
        }
    }
}

// One anchoring case: the print function under test, its text and room, and the x and text it must
// draw.
struct AnkerFall {
    const char* name;
    void (*drucke)(SeitenGrafik&, rada*, const QString&, qint64, qint64, qint64, bool);
    QString text;
    qint64 breite;
    double x;
    QString gezeichnet;
};

// Texts at x 100, baseline 50; "abc" is 30 wide, "ungerade" is given 25.9.
TEST(PrintString, AnchorsTheTextAtItsLeftEndRightEndOrMiddle)
{
    // Worked x values: right is 100 - 30 = 70 and centre is 100 - 15 = 85. The width 25.9 is taken
    // as 25, so 100 - 12.5 = 87.5. The shortened "a..." is 13 wide, giving 100 - 13 = 87 on the
    // right and 100 - 6.5 = 93.5 centred.
    const AnkerFall faelle[] = {
        {"left", StringUtils::PrintStringLeft, "abc", 100, 100, "abc"},
        {"right ends at x", StringUtils::PrintStringRight, "abc", 100, 70, "abc"},
        {"centre", StringUtils::PrintStringCenter, "abc", 100, 85, "abc"},
        {"centre of an odd width keeps the half unit", StringUtils::PrintStringCenter, "ungerade", 100, 87.5,
         "ungerade"},
        {"right of a shortened text ends at x", StringUtils::PrintStringRight, "abcdef", 13, 87, "a..."},
        {"centre of a shortened text", StringUtils::PrintStringCenter, "abcdef", 13, 93.5, "a..."},
        {"left with no room draws the empty text", StringUtils::PrintStringLeft, "abc", 0, 100, ""},
    };
    for (const auto& fall : faelle) {
        FesteGrafik g;
        g.eigeneBreiten.insert("ungerade", 25.9);
        // With no PDF writer, the text is drawn on the page at x 100 and baseline 50.
        fall.drucke(g, nullptr, fall.text, 100, 50, fall.breite, false);
        ASSERT_EQ(g.gezeichnet.size(), 1u) << fall.name;
        EXPECT_EQ(g.gezeichnet[0].text, fall.gezeichnet) << fall.name;
        EXPECT_DOUBLE_EQ(g.gezeichnet[0].x, fall.x) << fall.name;
        EXPECT_DOUBLE_EQ(g.gezeichnet[0].y, 50) << fall.name;
    }
}

// The overload without a room: eighteen characters at 10 each put the right end at x, so the text
// starts at 100 - 180.
TEST(PrintString, WithoutAWidthTheTextIsNeverShortened)
{
    FesteGrafik g;
    StringUtils::PrintStringRight(g, nullptr, "a rather long text", 100, 50, false);
    ASSERT_EQ(g.gezeichnet.size(), 1u);
    EXPECT_EQ(g.gezeichnet[0].text, "a rather long text");
    EXPECT_DOUBLE_EQ(g.gezeichnet[0].x, 100 - 180);
}

// SetBold(true) before the call does not carry into it: each call draws in the weight it is given,
// and Bold() is false after both calls.
TEST(PrintString, BoldOnlyForItsOwnTextAndNeverAfterwards)
{
    FesteGrafik g;
    g.SetBold(true);
    StringUtils::PrintStringLeft(g, nullptr, "plain", 0, 10, false);
    EXPECT_FALSE(g.gezeichnet.back().fett);
    EXPECT_FALSE(g.Bold());
    StringUtils::PrintStringCenter(g, nullptr, "heavy", 0, 10, true);
    EXPECT_TRUE(g.gezeichnet.back().fett);
    EXPECT_FALSE(g.Bold());
}

// Bold measures wider: the shortening uses the bold width.
TEST(PrintString, ShortensInTheRequestedWeight)
{
    // In bold the text measures twice as wide: "abcd" is 40 and fits room 40 in regular weight. In
    // bold it is 80, and "a..." at (10 + 3) * 2 = 26 is the longest candidate that fits, since
    // "ab..." would be 46.
    class FetteGrafik : public FesteGrafik {
    public:
        double StringWidth(const QString& text) override { return FesteGrafik::StringWidth(text) * (Bold() ? 2 : 1); }
    } g;
    StringUtils::PrintStringLeft(g, nullptr, "abcd", 0, 10, 40, false);
    StringUtils::PrintStringLeft(g, nullptr, "abcd", 0, 10, 40, true);
    EXPECT_EQ(g.Texte(1), QStringList({"abcd", "a..."}));
}

// With a writer, nothing reaches the page. The recorded calls show the font set before each text
// and the regular font set again after it, with the size 10.5 passed as 10.
TEST(PrintString, WithAWriterTheTextGoesIntoThePdfAndNotOnThePage)
{
    FesteGrafik g;
    g.SetFontName("Helvetica");
    g.SetTextSize(10.5f);
    g.eigeneBreiten.insert("ungerade", 25.9);
    AufzeichnenderPDF pdf;
    StringUtils::PrintStringCenter(g, &pdf, "ungerade", 100, 50, true);
    StringUtils::PrintStringLeft(g, &pdf, "abcdef", 30, 60, 7, false);
    EXPECT_TRUE(g.gezeichnet.empty());
    // Bold before the text, the regular font after it; sizes truncated.
    EXPECT_EQ(pdf.aufrufe, QStringList({
                               "font Helvetica B 10",
                               "text 87.5 50 ungerade",
                               "font Helvetica  10",
                               "font Helvetica  10",
                               "text 30 60 a...",
                               "font Helvetica  10",
                           }));
    EXPECT_FALSE(g.Bold());
}

// The x of 70 comes from the page's measure of "abc", 100 - 30; entry 1 is the text call that
// follows the font call.
TEST(PrintString, TheWriterGetsTheWidthMeasuredOnThePage)
{
    FesteGrafik g;
    AufzeichnenderPDF pdf;
    StringUtils::PrintStringRight(g, &pdf, "abc", 100, 50, false);
    EXPECT_EQ(pdf.aufrufe.at(1), "text 70 50 abc");
}

} // namespace
