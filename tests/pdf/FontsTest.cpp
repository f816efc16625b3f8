// Core fonts, widths, font objects, colours and drawing operators.
#include "PdfTestSupport.h"

#if defined(ZOLVO_HAVE_HPDF) && __has_include(<hpdf.h>)
#include <hpdf.h>
#define ZOLVO_CHECK_WITH_HPDF 1
#endif

#include <QFile>
#include <QStringDecoder>

using pdftest::PdfTest;

namespace {

// A document in points on an A4 portrait page (h = 841.89) with one page open.
struct PageFixture {
    fpdf pdf{"p", "pt", "a4"};
    PageFixture() { pdf.AddPage(); }
    // Returns the last complete line of the current page. The content ends with a newline, so
    // split leaves an empty last element and the line wanted is the one before it: "a\nb\n" gives
    // ["a", "b", ""] and so "b". A page with no newline yet gives an empty string.
    QString Last() const
    {
        const QList<QByteArray> lines = pdf.pages[pdf.Page].split('\n');
        return QString::fromLatin1(lines.size() > 1 ? lines[lines.size() - 2] : QByteArray());
    }
};

} // namespace

// Widths are the glyph widths summed and scaled by size / 1000, so at size 1000 each case reads
// the raw metric. For "Hello" in 12-point Helvetica, 722 + 556 + 222 + 222 + 556 = 2278 units give
// 27.336. Three Courier glyphs of 600 at 10 points give 18.
TEST_F(PdfTest, WidthTablesHaveThePublishedMetrics)
{
    fpdf pdf("p", "pt", "a4");
    const struct {
        const char* family;
        const char* style;
        int size;
        const char* text;
        double width;
    } cases[] = {
        {"helvetica", "", 12, "Hello", 27.336}, {"courier", "B", 10, "abc", 18},    {"courier", "I", 10, "abc", 18},
        {"helvetica", "", 1000, "\xE4", 556},                                       // ä in Latin-1
        {"helvetica", "B", 1000, "W", 944},     {"helvetica", "I", 1000, "'", 191}, // quotesingle, not quoteright
        {"times", "", 1000, "`", 333},          {"times", "B", 1000, "A", 722},     {"times", "I", 1000, "m", 722},
        {"times", "BI", 1000, "g", 500},        {"symbol", "", 1000, "a", 631}, // alpha
        {"zapfdingbats", "", 1000, "!", 974},   {"helvetica", "", 1000, "", 0},
    };
    for (const auto& c : cases) {
        pdf.SetFont(c.family, c.style, c.size);
        EXPECT_NEAR(pdf.GetStringWidth(QString::fromLatin1(c.text)), c.width, 1e-9) << c.family << c.style << c.text;
    }
    // Courier is parsed once for all its faces.
    EXPECT_EQ(pdf.CharWidths.count("courier"), 1u);
    const WidthTable& helvetica = pdf.CharWidths.at("helvetica");
    EXPECT_EQ(helvetica[0], 278);   // codes without a glyph: the space
    EXPECT_EQ(helvetica[127], 350); // unassigned codes: the bullet
    EXPECT_EQ(helvetica[160], 278); // no-break space
    EXPECT_EQ(helvetica[173], 333); // soft hyphen
    // The italic keys hold the same width string as their upright faces, both for regular and for
    // bold.
    EXPECT_EQ(pdf.kCTs.at("helveticai"), pdf.kCTs.at("helvetica"));
    EXPECT_EQ(pdf.kCTs.at("helveticabi"), pdf.kCTs.at("helveticab"));
    // The string form lists each code and its width as "code;width", with a colon after each pair,
    // starting at code 0.
    EXPECT_TRUE(pdf.kCTs.at("helvetica").startsWith("0;278:1;278:2;278:"));
    // Codes without a glyph are not filled alike in every font: ZapfDingbats puts 0 at code 0 and
    // Symbol puts 250, against Helvetica's 278.
    const WidthTable& zapf = pdf.CharWidths.at("zapfdingbats");
    EXPECT_EQ(zapf[0], 0);
    EXPECT_EQ(pdf.CharWidths.at("symbol")[0], 250);
}

// Characters beyond Latin-1 are looked up by their Windows-1252 byte, so the euro sign reads the
// width at code 0x80. A character with no byte in that code page measures 0.
TEST_F(PdfTest, CharactersOutsideLatin1AreMeasuredByTheirWindows1252Code)
{
    fpdf pdf("p", "pt", "a4");
    pdf.SetFont("helvetica", "", 1000);
    EXPECT_DOUBLE_EQ(pdf.GetStringWidth(QString::fromUtf8("€")), 556);
    // The en dash and the two curly double quotes sum to 556 + 333 + 333.
    EXPECT_DOUBLE_EQ(pdf.GetStringWidth(QString::fromUtf8("–“”")), 556 + 333 + 333);
    EXPECT_DOUBLE_EQ(pdf.GetStringWidth(QString::fromUtf8("ж")), 0); // no glyph in the code page
}

#ifdef ZOLVO_CHECK_WITH_HPDF
// libharu carries its own copy of the standard font metrics.
TEST_F(PdfTest, WidthTablesAgreeWithLibharu)
{
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    ASSERT_TRUE(doc);
    const struct {
        const char* family;
        const char* style;
        const char* base;
    } fonts[] = {
        {"courier", "", "Courier"},          {"helvetica", "", "Helvetica"}, {"helvetica", "B", "Helvetica-Bold"},
        {"times", "", "Times-Roman"},        {"times", "B", "Times-Bold"},   {"times", "I", "Times-Italic"},
        {"times", "BI", "Times-BoldItalic"},
    };
    // Decoding each byte through the code page gives the Unicode character that fpdf maps back to
    // the same byte, so both libraries measure one code.
    QStringDecoder windows1252("windows-1252");
    fpdf pdf("p", "pt", "a4");
    int compared = 0;
    for (const auto& font : fonts) {
        // Size 1000 makes GetStringWidth return font units, the same scale that
        // HPDF_Font_TextWidth reports for one byte.
        pdf.SetFont(font.family, font.style, 1000);
        HPDF_Font hpdf = HPDF_GetFont(doc, font.base, "WinAnsiEncoding");
        ASSERT_TRUE(hpdf) << font.base;
        // Codes 32 to 255 are compared; the control codes below 32 are left out.
        for (int code = 32; code <= 255; ++code) {
            // libharu gives its default width to the codes the code page
            // leaves unassigned and to the soft hyphen; the published
            // encoding puts the bullet and the hyphen there.
            if (code == 127 || code == 129 || code == 141 || code == 143 || code == 144 || code == 157 || code == 173)
                continue;
            const HPDF_BYTE byte = static_cast<HPDF_BYTE>(code);
            const HPDF_UINT expected = HPDF_Font_TextWidth(hpdf, &byte, 1).width;
            if (expected == 0)
                continue; // libharu has no glyph there
            const QString ch = windows1252.decode(QByteArray(1, static_cast<char>(code)));
            ASSERT_EQ(ch.size(), 1);
            EXPECT_EQ(pdf.GetStringWidth(ch), expected) << font.base << " code " << code;
            ++compared;
        }
    }
    HPDF_Free(doc);
    // 224 codes minus the 7 skipped leave 217 per font, or 1519 across the 7 fonts. More than 1500
    // therefore allows at most 18 glyphs that libharu lacks.
    EXPECT_GT(compared, 1500);
}
#endif

// Keys join the lower-case family to the upper-case style letters in the order B then I. Arial is
// taken as Helvetica, U leaves the style and turns Underline on, and Symbol and ZapfDingbats drop
// any style.
TEST_F(PdfTest, SetFontNormalisesFamilyAndStyle)
{
    const struct {
        const char* family;
        const char* style;
        const char* key;
        const char* baseName;
        bool underline;
    } cases[] = {
        {"Arial", "bi", "helveticaBI", "Helvetica-BoldOblique", false},
        {"Symbol", "BU", "symbol", "Symbol", false},
        {"times", "IUB", "timesBI", "Times-BoldItalic", true},
        {"COURIER", "i", "courierI", "Courier-Oblique", false},
        {"ZapfDingbats", "I", "zapfdingbats", "ZapfDingbats", false},
    };
    for (const auto& c : cases) {
        // A new document per case, so Underline and the current font do not carry over.
        fpdf pdf("p", "pt", "a4");
        pdf.SetFont(c.family, c.style, 10);
        ASSERT_NE(pdf.CurrentFontRecord(), nullptr) << c.family;
        EXPECT_EQ(pdf.CurrentFontRecord()->key, QString::fromLatin1(c.key));
        EXPECT_EQ(pdf.CurrentFontRecord()->name, QString::fromLatin1(c.baseName));
        EXPECT_EQ(pdf.Underline, c.underline) << c.family;
        // Style letters given with Symbol or ZapfDingbats are dropped without a message.
        EXPECT_TRUE(seam.messages.isEmpty());
    }
}

TEST_F(PdfTest, SetFontWritesOnlyChangesAndNumbersFontsByFirstUse)
{
    PageFixture page;
    fpdf& pdf = page.pdf;
    // Fonts get the numbers F1, F2 and so on in the order they are first selected. Coming back to
    // an earlier font reuses its number, as /F1 at 8 points below shows.
    pdf.SetFont("Arial", "bi", 10);
    EXPECT_EQ(page.Last(), "BT /F1 10.00 Tf ET");
    // The page length before the call tells whether anything was written.
    const qsizetype size = pdf.pages[1].size();
    pdf.SetFont("helvetica", "BIU", 10); // same font: nothing written, underline follows
    EXPECT_EQ(pdf.pages[1].size(), size);
    EXPECT_TRUE(pdf.Underline);
    pdf.SetFont("times", "", 0); // size 0 keeps the size
    EXPECT_EQ(page.Last(), "BT /F2 10.00 Tf ET");
    pdf.SetFont("helvetica", "BI", 8);
    EXPECT_EQ(page.Last(), "BT /F1 8.00 Tf ET");
    EXPECT_EQ(pdf.Fonts.size(), 2u);
    pdf.SetFontSize(8);
    EXPECT_EQ(page.Last(), "BT /F1 8.00 Tf ET");
    // There are three Tf lines so far, from 10, 10 and 8 points. Setting 8 points again wrote
    // nothing, and 14 then writes the fourth.
    EXPECT_EQ(pdf.pages[1].count("Tf"), 3);
    pdf.SetFontSize(14);
    EXPECT_EQ(page.Last(), "BT /F1 14.00 Tf ET");
    EXPECT_DOUBLE_EQ(pdf.FontSize, 14);

    // No page is open in this document.
    fpdf fresh("p", "pt", "a4");
    fresh.SetFont("", "", 0); // matches the initial selection
    // Nothing was selected, so no font record exists.
    EXPECT_TRUE(fresh.Fonts.empty());
    EXPECT_TRUE(seam.messages.isEmpty());
}

// The list printing selects its font before every text: a call like the last
// one writes nothing while the font is as that call left it, and selects it
// again once anything else has changed it.
TEST_F(PdfTest, TheSameFontAgainWritesNothingUntilSomethingChangedIt)
{
    PageFixture page;
    fpdf& pdf = page.pdf;
    pdf.SetFont("Helvetica", "", 9);
    EXPECT_EQ(page.Last(), "BT /F1 9.00 Tf ET");
    const qsizetype size = pdf.pages[1].size();
    pdf.SetFont("Helvetica", "", 9);
    EXPECT_EQ(pdf.pages[1].size(), size);

    pdf.SetFontSize(12);
    pdf.SetFont("Helvetica", "", 9);
    EXPECT_EQ(page.Last(), "BT /F1 9.00 Tf ET");
    pdf.SetFont("Helvetica", "U", 9);
    EXPECT_TRUE(pdf.Underline);
    pdf.SetFont("Helvetica", "", 9);
    EXPECT_FALSE(pdf.Underline);
    pdf.SetFont("Times", "B", 9);
    pdf.SetFont("Helvetica", "", 9);
    EXPECT_EQ(page.Last(), "BT /F1 9.00 Tf ET");
    // The five selections are: the first 9-point Helvetica, the 12-point size, Helvetica at 9
    // again, Times bold, and Helvetica after it. Turning underline on and off wrote no line.
    EXPECT_EQ(pdf.pages[1].count("Tf"), 5);

    // A new page starts without a font; the page gets the font again.
    pdf.AddPage("");
    // AddPage writes the current font onto the new page itself, so the same call afterwards finds
    // it selected and adds nothing.
    const qsizetype neu = pdf.pages[2].size();
    EXPECT_EQ(pdf.pages[2].count("BT /F1 9.00 Tf ET"), 1);
    pdf.SetFont("Helvetica", "", 9);
    EXPECT_EQ(pdf.pages[2].size(), neu);
    EXPECT_TRUE(seam.messages.isEmpty());
}

// Only the first undefined style of a family is reported, with the family in lower case. Later
// calls for that family stay silent, and the current font is left as it was.
TEST_F(PdfTest, UndefinedFontIsReportedOncePerFamilyAndKeepsThePreviousFont)
{
    PageFixture page;
    fpdf& pdf = page.pdf;
    pdf.SetFont("helvetica", "", 10);
    for (int text = 0; text < 3; ++text) {
        pdf.SetFont("Lucida Grande", "B", 10);
        pdf.SetFont("Lucida Grande", "", 12);
    }
    EXPECT_EQ(seam.messages, QStringList{"Undefined font: lucida grande B"});
    EXPECT_EQ(pdf.FontFamily, "helvetica");
    EXPECT_EQ(pdf.CurrentFontRecord()->name, "Helvetica");
    // Text and widths keep working with the kept Helvetica.
    pdf.Text(10, 10, "still measurable");
    EXPECT_GT(pdf.GetStringWidth("abc"), 0);

    pdf.SetFont("times", "UU", 10); // leaves the style U: no such font
    pdf.SetFont("symbol", "", 10);
    pdf.SetFont("", "B", 10); // Symbol keeps no style only when the family is given
    EXPECT_EQ(seam.messages,
              (QStringList{"Undefined font: lucida grande B", "Undefined font: times U", "Undefined font: symbol B"}));
}

TEST_F(PdfTest, AddFontLoadsWidthTablesAhead)
{
    fpdf pdf("p", "pt", "a4");
    pdf.AddFont("Times", "bi");
    // Width tables are keyed here by the lower-case family and style letters, as "timesbi" shows.
    EXPECT_EQ(pdf.CharWidths.count("timesbi"), 1u);
    pdf.AddFont("Courier", "B");
    pdf.AddFont("Courier", "B", "courier");
    // Courier keeps one width table for all its faces, whichever style or file name is passed.
    EXPECT_EQ(pdf.CharWidths.count("courier"), 1u);
    pdf.AddFont("Arial", "");
    pdf.SetFont("helvetica", "B", 10);
    pdf.AddFont("Helvetica", "b");
    EXPECT_EQ(seam.messages,
              (QStringList{"Could not include font definition file", "Could not include font definition file",
                           "Font already added: helvetica B"}));
    // The width tables loaded by AddFont add no entry to Fonts; the one entry is the font that
    // SetFont selected.
    EXPECT_TRUE(pdf.Fonts.size() == 1u);
}

TEST_F(PdfTest, FontObjectsNameTheBaseFontAndEncoding)
{
    fpdf pdf("p", "pt", "a4");
    pdf.SetFont("times", "", 10);
    pdf.SetFont("symbol", "", 10);
    pdf.SetFont("zapfdingbats", "", 10);
    pdf.SetFont("times", "", 12);
    // Close writes out the document, so buffer holds the objects parsed below.
    pdf.Close();
    const auto objects = pdftest::Objects(pdf.buffer);
    // Fonts become objects 5, 6 and 7 in order of first use, and the fourth call reuses Times.
    // Only Times-Roman names WinAnsiEncoding; Symbol and ZapfDingbats carry no /Encoding entry.
    EXPECT_EQ(objects.at(5).dictionary, "<</Type /Font\n/BaseFont /Times-Roman\n/Subtype /Type1\n"
                                        "/Encoding /WinAnsiEncoding\n>>");
    EXPECT_EQ(objects.at(6).dictionary, "<</Type /Font\n/BaseFont /Symbol\n/Subtype /Type1\n>>");
    EXPECT_EQ(objects.at(7).dictionary, "<</Type /Font\n/BaseFont /ZapfDingbats\n/Subtype /Type1\n>>");
    // Object 2 holds the font resources, mapping each name to its object.
    EXPECT_TRUE(objects.at(2).dictionary.contains("/F1 5 0 R\n/F2 6 0 R\n/F3 7 0 R\n"));
    // Fonts[2] holds n = 7, the object that /F3 points to.
    EXPECT_EQ(pdf.Fonts[2].n, 7);
}

// Each component is divided by 255 and written with three decimals, so 128 gives 0.502 and 5 gives
// 0.020. Values are not clamped, so 300 gives 1.176. A green of -1 picks the gray form from red
// alone, ignoring blue, and black is written as gray too.
TEST_F(PdfTest, ColourOperators)
{
    const struct {
        int r, g, b;
        const char* draw;
        const char* fill;
    } cases[] = {
        {255, 0, 0, "1.000 0.000 0.000 RG", "1.000 0.000 0.000 rg"},
        {128, -1, -1, "0.502 G", "0.502 g"},
        {0, 0, 0, "0.000 G", "0.000 g"},
        {0, 0, 5, "0.000 0.000 0.020 RG", "0.000 0.000 0.020 rg"},
        {200, -1, 7, "0.784 G", "0.784 g"},
        {300, 0, 1, "1.176 0.000 0.004 RG", "1.176 0.000 0.004 rg"},
    };
    for (const auto& c : cases) {
        PageFixture page;
        page.pdf.SetDrawColor(c.r, c.g, c.b);
        EXPECT_EQ(page.Last(), c.draw);
        page.pdf.SetFillColor(c.r, c.g, c.b);
        EXPECT_EQ(page.Last(), c.fill);
        const qsizetype size = page.pdf.pages[1].size();
        page.pdf.SetTextColor(c.r, c.g, c.b);
        EXPECT_EQ(page.pdf.pages[1].size(), size); // the text colour is written with text only
        // The text colour is stored as its fill-operator string, and ColorFlag stays false while
        // it matches the fill colour.
        EXPECT_EQ(page.pdf.TextColor, c.fill);
        EXPECT_FALSE(page.pdf.ColorFlag);
    }
}

TEST_F(PdfTest, LinesRectanglesAndText)
{
    PageFixture page;
    fpdf& pdf = page.pdf;
    pdf.SetFont("helvetica", "", 12);
    pdf.Line(0, 0, 100, 0);
    // y is measured down from the top, so 0 becomes 841.89 and 10 becomes 831.89, with the
    // rectangle height negated.
    EXPECT_EQ(page.Last(), "0.00 841.89 m 100.00 841.89 l S");
    const struct {
        const char* style;
        const char* op;
    } rects[] = {{"F", "f"}, {"fd", "B"}, {"DF", "B"}, {"D", "S"}, {"", "S"}};
    for (const auto& r : rects) {
        pdf.Rect(10, 10, 50, 20, r.style);
        EXPECT_EQ(page.Last(), QStringLiteral("10.00 831.89 50.00 -20.00 re ") + r.op);
    }
    pdf.SetLineWidth(1.5);
    EXPECT_EQ(page.Last(), "1.50 w");
    pdf.Text(10, 20, "Hello");
    EXPECT_EQ(page.Last(), "BT 10.00 821.89 Td (Hello) Tj ET");
    pdf.Text(10, 20, "a(b)");
    EXPECT_EQ(page.Last(), "BT 10.00 821.89 Td (a\\(b\\)) Tj ET");
    pdf.SetFont("helvetica", "U", 12);
    pdf.Text(10, 20, "Hello");
    // The underline is a filled rectangle as wide as the text, 27.34 for "Hello" at 12 points. It
    // sits 1.2 below the baseline 821.89 and is 0.60 thick, which are 0.1 and 0.05 of the font
    // size.
    EXPECT_EQ(page.Last(), "BT 10.00 821.89 Td (Hello) Tj ET 10.00 820.69 27.34 -0.60 re f");
    pdf.Text(10, 20, "");
    // Empty text gets no underline rectangle.
    EXPECT_EQ(page.Last(), "BT 10.00 821.89 Td () Tj ET");
    pdf.SetFont("helvetica", "", 12);
    pdf.SetTextColor(0, 0, 0); // "0.000 g" differs from the fill text "0 g"
    EXPECT_TRUE(pdf.ColorFlag);
    pdf.Text(10, 20, "Hi");
    // A differing text colour is written inside q and Q, so the fill colour is restored after the
    // text.
    EXPECT_EQ(page.Last(), "q 0.000 g BT 10.00 821.89 Td (Hi) Tj ET Q");
}

// Matching ignores case and counts only one-character needles; longer or empty needles count 0.
TEST_F(PdfTest, SubstringCountComparesSingleCharacters)
{
    EXPECT_EQ(fpdf::substr_count("a b c", " "), 2);
    EXPECT_EQ(fpdf::substr_count("aXa", "x"), 1);
    EXPECT_EQ(fpdf::substr_count("aa", "aa"), 0);
    EXPECT_EQ(fpdf::substr_count("aa", ""), 0);
}

// The committed tables are what the generator makes from the installed AFM files.
TEST_F(PdfTest, CommittedWidthTablesAreUpToDate)
{
    // The generator's whole output is compared with the committed source, so any change to the AFM
    // files or to the generator shows up here.
    const auto generated = pdftest::RunTool("python3", {ZOLVO_SOURCE_DIR "/tools/make_font_widths.py"});
    ASSERT_EQ(generated.exitCode, 0) << generated.output.toStdString();
    QFile committed(ZOLVO_SOURCE_DIR "/src/pdf/FontWidths.cpp");
    ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
    EXPECT_EQ(generated.output, QString::fromUtf8(committed.readAll()));
}
