// Cursor, cells, multi-line cells, flowing text and links.
#include "PdfTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using pdftest::PdfTest;

namespace {

// Points on a 600 x 800 page, cell margin 2, Helvetica 10, one page open.
class LayoutTest : public PdfTest {
protected:
    // The font is set before AddPage, and start records page 1's size after the page opening.
    // Written then shows only what a test itself adds.
    void SetUp() override
    {
        PdfTest::SetUp();
        pdf.cMargin = 2;
        pdf.SetFont("helvetica", "", 10);
        pdf.AddPage();
        start = pdf.pages[1].size();
    }
    // The lines written since the page began.
    QStringList Written() const
    {
        // On page 1 the bytes before start are skipped; any later page is taken whole. Empty lines
        // are dropped.
        return QString::fromLatin1(pdf.pages[pdf.Page].mid(pdf.Page == 1 ? start : 0)).split(u'\n', Qt::SkipEmptyParts);
    }
    // Texts of the cells' text objects, in order.
    QStringList CellTexts(int page = 1) const
    {
        QStringList texts;
        // The non-greedy capture takes the string of each Tj in turn, even when one line holds
        // several text objects.
        static const QRegularExpression text(QStringLiteral("Td \\((.*?)\\) Tj"));
        for (auto it = text.globalMatch(PageText(pdf, page)); it.hasNext();)
            texts << it.next().captured(1);
        return texts;
    }

    // A custom 600 by 800 point page, so the flipped y values are plain numbers: y 30 becomes 770.
    fpdf pdf{"p", "pt", "", 600, 800};
    qsizetype start = 0;
};

} // namespace

TEST_F(LayoutTest, CursorOperations)
{
    // A negative x counts from the right edge: 600 - 30 = 570. A negative y counts from the
    // bottom, 800 - 30 = 770. SetY also puts x back at the left margin.
    pdf.SetX(-30);
    EXPECT_EQ(pdf.GetX(), 570);
    pdf.SetX(40);
    pdf.SetY(-30);
    EXPECT_EQ(pdf.GetY(), 770);
    EXPECT_EQ(pdf.GetX(), pdf.lMargin);
    pdf.SetXY(50, 60);
    EXPECT_EQ(pdf.GetX(), 50);
    EXPECT_EQ(pdf.GetY(), 60);
    pdf.Ln(0); // no cell yet: lasth is 0
    EXPECT_EQ(pdf.GetY(), 60);
    EXPECT_EQ(pdf.GetX(), pdf.lMargin);
    // A 12-high cell sets lasth to 12, so the next Ln() moves from 60 to 72. Ln(5) moves by
    // exactly 5.
    pdf.Cell(10, 12);
    pdf.Ln();
    EXPECT_EQ(pdf.GetY(), 72);
    pdf.Ln(5);
    EXPECT_EQ(pdf.GetY(), 77);
}

TEST_F(LayoutTest, CellWritesOneLineAndMovesTheCursor)
{
    pdf.SetXY(20, 30);
    pdf.Cell(100, 20, "Hi", 1, 0, "", 0, "");
    // The frame is drawn with a negative height because y is flipped. The text starts at x +
    // cMargin = 22. Its baseline is 800 - (30 + 20/2 + 0.3 * 10) = 757.
    EXPECT_EQ(Written(), QStringList{"20.00 770.00 100.00 -20.00 re S BT 22.00 757.00 Td (Hi) Tj ET"});
    EXPECT_EQ(pdf.x, 120);
    EXPECT_EQ(pdf.y, 30);
    EXPECT_EQ(pdf.lasth, 20);
}

TEST_F(LayoutTest, CellBordersAndFill)
{
    const struct {
        const char* name;
        CellBorder border;
        int fill;
        const char* expected;
    } cases[] = {
        {"letters in any order draw L, T, R, B", CellBorder("BRTL"), 0,
         "20.00 770.00 m 20.00 760.00 l S 20.00 770.00 m 70.00 770.00 l S 70.00 770.00 m 70.00 760.00 l S "
         "20.00 760.00 m 70.00 760.00 l S "},
        {"lower-case letters count", CellBorder("tx"), 0, "20.00 770.00 m 70.00 770.00 l S "},
        {"number 1 frames", CellBorder(1), 0, "20.00 770.00 50.00 -10.00 re S "},
        {"text 1 frames", CellBorder("1"), 0, "20.00 770.00 50.00 -10.00 re S "},
        {"fill and frame", CellBorder(1), 1, "20.00 770.00 50.00 -10.00 re B "},
        {"fill only", CellBorder(0), 1, "20.00 770.00 50.00 -10.00 re f "},
        {"fill with letter edges", CellBorder("L"), 1,
         "20.00 770.00 50.00 -10.00 re f 20.00 770.00 m 20.00 760.00 l S "},
    };
    for (const auto& c : cases) {
        fpdf doc("p", "pt", "", 600, 800);
        doc.AddPage();
        doc.SetXY(20, 30);
        const qsizetype before = doc.pages[1].size();
        doc.Cell(50, 10, "", c.border, 0, "", c.fill);
        EXPECT_EQ(doc.pages[1].mid(before), QByteArray(c.expected) + "\n") << c.name;
    }
    // Border 2, text "0" and 0 draw no edge. With no fill and no text, nothing at all is written.
    for (const CellBorder& nothing : {CellBorder(2), CellBorder("0"), CellBorder(0)}) {
        const qsizetype before = pdf.pages[1].size();
        pdf.Cell(50, 10, "", nothing);
        EXPECT_EQ(pdf.pages[1].size(), before);
    }
}

TEST_F(LayoutTest, CellAlignmentAndLineModes)
{
    const double width = pdf.GetStringWidth("Hi"); // 8.89
    const struct {
        const char* align;
        double textX;
    } aligns[] = {{"R", 20 + 100 - 2 - width}, {"c", 20 + (100 - width) / 2}, {"J", 22}, {"", 22}, {"L", 22}};
    for (const auto& a : aligns) {
        pdf.SetXY(20, 30);
        pdf.Cell(100, 20, "Hi", 0, 0, a.align);
        EXPECT_TRUE(Written().last().startsWith("BT " + fpdf::fNum(a.textX) + " 757.00 Td")) << a.align;
    }
    const struct {
        int newLine;
        double x, y;
    } modes[] = {{0, 120, 30}, {-1, 120, 30}, {1, pdf.lMargin, 50}, {2, 20, 50}, {3, 20, 50}};
    for (const auto& m : modes) {
        pdf.SetXY(20, 30);
        pdf.Cell(100, 20, "", 0, m.newLine);
        EXPECT_EQ(pdf.x, m.x) << m.newLine;
        EXPECT_EQ(pdf.y, m.y) << m.newLine;
    }
    pdf.SetXY(100, 30);
    // A width of 0 stretches the cell to the right margin.
    pdf.Cell(0, 10, "", 1);
    EXPECT_EQ(Written().last(), "100.00 770.00 " + fpdf::fNum(600 - pdf.rMargin - 100) + " -10.00 re S ");
}

TEST_F(LayoutTest, CellUnderlineAndTextColour)
{
    pdf.SetFont("helvetica", "U", 10);
    pdf.SetTextColor(255, 0, 0);
    pdf.SetXY(20, 30);
    pdf.Cell(100, 20, "Hi");
    // The underline is a filled rectangle just below the baseline, 0.5 thick. The q and Q
    // operators save and restore the graphics state around the coloured text.
    EXPECT_EQ(Written().last(), "q 1.000 0.000 0.000 rg BT 22.00 757.00 Td (Hi) Tj ET 22.00 756.00 9.44 -0.50 re f Q");
}

TEST_F(LayoutTest, AutomaticPageBreak)
{
    // y + h equal to the trigger does not break; 20.01 does. After the break, y is the top margin
    // and x is the old 77 moved on by the cell's 10, giving 87.
    pdf.SetY(pdf.PageBreakTrigger - 20);
    pdf.Cell(10, 20, "exactly at the trigger");
    EXPECT_EQ(pdf.Page, 1);
    pdf.SetXY(77, pdf.PageBreakTrigger - 20);
    pdf.Cell(10, 20.01, "beyond");
    EXPECT_EQ(pdf.Page, 2);
    EXPECT_EQ(pdf.y, pdf.tMargin);
    EXPECT_EQ(pdf.x, 87); // the x of before the break, moved by the cell

    pdf.SetY(pdf.PageBreakTrigger);
    // Cells in the footer never break the page. Neither do cells with automatic breaks turned off.
    pdf.InFooter = true;
    pdf.Cell(10, 20, "footer");
    pdf.InFooter = false;
    pdf.SetAutoPageBreak(false, 56);
    pdf.Cell(10, 20, "no break");
    EXPECT_EQ(pdf.Page, 2);

    // Word spacing is ended on the old page and taken up on the new one.
    pdf.SetAutoPageBreak(true, 56);
    // With word spacing set, the old page ends with 0 Tw. The new page sets 1.500 Tw again after
    // its font selection, and ws keeps its value.
    pdf.ws = 1.5;
    pdf.SetY(pdf.PageBreakTrigger);
    pdf.Cell(10, 20, "spaced");
    EXPECT_EQ(pdf.Page, 3);
    EXPECT_TRUE(pdf.pages[2].endsWith("0 Tw\n"));
    EXPECT_TRUE(pdf.pages[3].contains("BT /F1 10.00 Tf ET\n1.500 Tw\n"));
    EXPECT_EQ(pdf.ws, 1.5);
}

TEST_F(LayoutTest, MultiCellJustifiesWithWordSpacing)
{
    pdf.SetX(20);
    // Width 54 minus two margins of 2 leaves 50 points, which is 5000 thousandths at size 10. "aaa
    // bbb" measures 3 * 2 * 556 + 278 = 3614. The one blank takes the rest, 13.86. The last line
    // is not justified, so spacing returns to 0 first. Two lines of 10 move y down by 20.
    pdf.MultiCell(54, 10, "aaa bbb ccc ddd", 0, "J");
    const QStringList lines = Written();
    ASSERT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], "13.860 Tw"); // (5000 - 3614) / 1000 * 10 / 1
    EXPECT_TRUE(lines[1].contains("(aaa bbb)"));
    EXPECT_EQ(lines[2], "0 Tw");
    EXPECT_TRUE(lines[3].contains("(ccc ddd)"));
    EXPECT_EQ(pdf.ws, 0);
    EXPECT_EQ(pdf.x, pdf.lMargin);
    EXPECT_EQ(pdf.y, pdf.tMargin + 20);
}

TEST_F(LayoutTest, MultiCellLineRules)
{
    // Widths are margins 4 plus letter widths of 5.56 at 10 pt. At width 1 no letter fits, so each
    // goes on a line of its own, and the break at the last letter adds an empty line: 4 cells. The
    // @ width of 10.15 keeps two of the two-byte characters from sharing one line.
    const struct {
        const char* name;
        const char* text;
        double width;
        QStringList lines;
        int cells; // lines printed, empty ones included
    } cases[] = {
        {"empty text prints one empty line", "", 100, {}, 1},
        {"a final line feed adds no line", "ab\n", 100, {"ab"}, 1},
        {"two final line feeds add one empty line", "ab\n\n", 100, {"ab"}, 2},
        {"carriage returns are dropped", "a\r\nb", 100, {"a", "b"}, 2},
        // The break at the last character leaves an empty last line.
        {"too narrow: one character per line", "abc", 1, {"a", "b", "c"}, 4},
        {"a long word is cut", "aaaaaaaaaa", 4 + 5 * 5.56 + 0.01, {"aaaaa", "aaaaa"}, 2},
        {"the breaking blank is dropped", "aaa bbb", 4 + 3 * 5.56 + 1, {"aaa", "bbb"}, 2},
        {"a character outside the code page measures like @",
         "\xD0\xB6\xD0\xB6",
         4 + 10.15 + 1,
         {"\xD0\xB6", "\xD0\xB6"},
         2},
    };
    for (const auto& c : cases) {
        fpdf doc("p", "pt", "", 600, 800);
        doc.cMargin = 2;
        doc.SetFont("helvetica", "", 10);
        doc.AddPage();
        const double y0 = doc.y;
        doc.MultiCell(c.width, 10, QString::fromUtf8(c.text), 0, "L");
        QStringList texts;
        static const QRegularExpression text(QStringLiteral("Td \\((.*?)\\) Tj"));
        for (auto it = text.globalMatch(QString::fromUtf8(doc.pages[1])); it.hasNext();)
            texts << it.next().captured(1);
        EXPECT_EQ(texts, c.lines) << c.name;
        // y moves down by the height for every printed cell, empty ones included.
        EXPECT_DOUBLE_EQ(doc.y, y0 + 10 * c.cells) << c.name;
    }
}

TEST_F(LayoutTest, MultiCellBorders)
{
    pdf.SetXY(20, 30);
    // Border 1 in MultiCell is drawn as four separate edges, not as one rectangle, even for empty
    // text.
    pdf.MultiCell(50, 10, "", 1);
    EXPECT_EQ(Written().last(),
              "20.00 770.00 m 20.00 760.00 l S 20.00 770.00 m 70.00 770.00 l S 70.00 770.00 m 70.00 760.00 l S "
              "20.00 760.00 m 70.00 760.00 l S ");

    fpdf doc("p", "pt", "", 600, 800);
    doc.SetFont("helvetica", "", 10);
    doc.AddPage();
    doc.MultiCell(50, 10, "a\nb\nc", "TB");
    // The first three lines of the page are dropped, leaving one line per printed cell.
    const QStringList lines = QString::fromLatin1(doc.pages[1]).split(u'\n', Qt::SkipEmptyParts).mid(3);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].count(" l S"), 1); // top on the first line only
    EXPECT_EQ(lines[1].count(" l S"), 0);
    EXPECT_EQ(lines[2].count(" l S"), 1); // bottom on the last line only
    const qsizetype before = doc.pages[1].size();
    // In MultiCell the text "1" draws no frame; in Cell it does.
    doc.MultiCell(50, 10, "x", "1"); // the text "1" holds no edge letter
    EXPECT_FALSE(doc.pages[1].mid(before).contains(" l S"));
    EXPECT_FALSE(doc.pages[1].mid(before).contains(" re "));
}

// Without a font, both calls leave the page unchanged and each reports its own message.
TEST_F(PdfTest, MultiCellAndWriteWithoutFontReportAndWriteNothing)
{
    fpdf pdf("p", "pt", "a4");
    pdf.AddPage();
    const QByteArray before = pdf.pages[1];
    pdf.MultiCell(100, 10, "text");
    pdf.Write(10, "text");
    EXPECT_EQ(pdf.pages[1], before);
    EXPECT_EQ(seam.messages, (QStringList{"MultiCell: no font has been selected", "Write: no font has been selected"}));
}

TEST_F(LayoutTest, WriteFlowsFromTheCursor)
{
    // Empty text writes nothing at all.
    pdf.Write(12, "");
    EXPECT_TRUE(Written().isEmpty());

    pdf.SetXY(100, 50);
    pdf.Write(12, "Hi");
    EXPECT_EQ(Written().last(), "BT 102.00 741.00 Td (Hi) Tj ET"); // baseline 50 + 6 + 3
    EXPECT_DOUBLE_EQ(pdf.x, 100 + pdf.GetStringWidth("Hi"));
    EXPECT_EQ(pdf.y, 50);
    // The line feed ends the line: y moves by the height of 12 and "next" starts at the left
    // margin. A trailing line feed moves once more.
    pdf.Write(12, " there\nnext");
    EXPECT_EQ(CellTexts().mid(1), (QStringList{" there", "next"}));
    EXPECT_EQ(pdf.y, 62);
    pdf.Write(12, "line\n");
    EXPECT_EQ(pdf.x, pdf.lMargin);
    EXPECT_EQ(pdf.y, 74);
}

TEST_F(LayoutTest, WriteWrapsMovesAndCutsWords)
{
    // The right margin leaves 4 + 5 * 5.56 + 0.5 points from the left margin of 10: room for five
    // letters plus the cell margins.
    pdf.SetMargins(10, 10, 600 - 10 - 4 - 5 * 5.56 - 0.5); // room for five "a" at 10 pt
    pdf.SetXY(20, 50);
    pdf.Write(10, "aaaaa aaaaaaa");
    // "aaaaa" does not fit after x 20: it starts at the left margin; the long
    // word is cut after five letters.
    EXPECT_EQ(CellTexts(), (QStringList{"aaaaa", "aaaaa", "aa"}));
    // Three line feeds from 50 give 80. "aa" ends at the left margin plus two letter widths.
    EXPECT_DOUBLE_EQ(pdf.y, 80);
    EXPECT_DOUBLE_EQ(pdf.x, 10 + 2 * 5.56);
}

TEST_F(LayoutTest, LinksOfOnePageAreAllKept)
{
    pdf.SetXY(20, 30);
    // Each cell or text with a web address adds an area. Its x is the cell's x plus cMargin. Its
    // y, in PDF space, is the cell's middle minus half the font size: 800 - (30 + 10 - 5). Its
    // height is the font size.
    pdf.Cell(100, 20, "first", 0, 1, "", 0, "https://example.org/1");
    pdf.Cell(100, 20, "second", 0, 1, "", 0, "https://example.org/2");
    pdf.Write(10, "third", "https://example.org/3");
    ASSERT_EQ(pdf.PageLinks[1].size(), 3u);
    const LinkArea& first = pdf.PageLinks[1][0];
    EXPECT_DOUBLE_EQ(first.x, 22);
    EXPECT_DOUBLE_EQ(first.y, 800 - (30 + 10 - 5));
    EXPECT_DOUBLE_EQ(first.w, pdf.GetStringWidth("first"));
    EXPECT_DOUBLE_EQ(first.h, 10);
    pdf.Close();
    EXPECT_EQ(pdf.buffer.count("/S /URI /URI (https://example.org/"), 3);
}

TEST_F(PdfTest, InternalLinksTargets)
{
    fpdf pdf("p", "pt", "a4");
    // Link ids are running numbers as text, from "1"; id "2" is stored at index 1. A y and page of
    // -1 take the current y, 123, and the current page, 1.
    EXPECT_EQ(pdf.AddLink(), "1");
    EXPECT_EQ(pdf.AddLink(), "2");
    pdf.AddPage();
    pdf.y = 123;
    pdf.SetLink("2", -1, -1);
    EXPECT_TRUE(pdf.links[1].set);
    EXPECT_EQ(pdf.links[1].page, 1);
    EXPECT_EQ(pdf.links[1].y, 123);
    pdf.SetLink("7");
    // An unknown or empty id is reported and changes nothing.
    pdf.SetLink("");
    EXPECT_EQ(seam.messages, (QStringList{"Unknown link: 7", "Unknown link: "}));
}

TEST_F(PdfTest, InternalLinkWithoutAUsableTargetIsNoWebAddress)
{
    fpdf pdf("p", "pt", "a4");
    pdf.SetFont("helvetica", "", 12);
    pdf.AddPage();
    const QString unset = pdf.AddLink();
    const QString pastTheEnd = pdf.AddLink();
    // The target is page 3, but the document only ever has two pages. Neither internal link gets
    // an annotation, and their ids are never written as web addresses.
    pdf.SetLink(pastTheEnd, 0, 3);
    pdf.Cell(0, 20, "Target never set", 0, 1, "", 0, unset);
    pdf.Cell(0, 20, "Target on a page that never came", 0, 1, "", 0, pastTheEnd);
    pdf.AddPage();
    pdf.Cell(0, 20, "Target never set", 0, 1, "", 0, unset);
    pdf.Cell(0, 20, "To the web", 0, 1, "", 0, "https://example.org/");
    pdf.Close();
    const auto objects = pdftest::Objects(pdf.buffer);
    EXPECT_FALSE(objects.at(3).dictionary.contains("/Annots")) << objects.at(3).dictionary.toStdString();
    EXPECT_EQ(objects.at(5).dictionary.count("<</Type /Annot"), 1) << objects.at(5).dictionary.toStdString();
    EXPECT_TRUE(objects.at(5).dictionary.contains("/URI (https://example.org/)"));
    EXPECT_FALSE(pdf.buffer.contains("/URI (1)"));
    EXPECT_FALSE(pdf.buffer.contains("/URI (2)"));
}

TEST_F(PdfTest, DocumentWithExternalAndInternalLinks)
{
    zlib::SetCompressionEnabled(true);
    fpdf pdf("p", "pt", "a4");
    pdf.SetFont("helvetica", "", 12);
    pdf.AddPage();
    const QString chapter = pdf.AddLink();
    pdf.Cell(0, 20, "To chapter 2", 0, 1, "", 0, chapter);
    pdf.Cell(0, 20, "To the web", 0, 1, "", 0, "https://example.org/a(b)");
    pdf.AddPage("l");
    pdf.AddPage();
    // Page 2 is landscape, so its height is 595.28.
    pdf.SetLink(chapter, 100, 2);
    pdf.Cell(0, 20, "Chapter 2");
    const QString path = Path("links.pdf");
    pdf.Output(path, "F");
    EXPECT_TRUE(pdf.buffer.contains("/Dest [5 0 R /XYZ 0 495.28 null]>>")); // turned page: 595.28 - 100
    // Parentheses in a web address are escaped with a backslash in the PDF string.
    EXPECT_TRUE(pdf.buffer.contains("/A <</S /URI /URI (https://example.org/a\\(b\\))>>>>"));

    const auto check = pdftest::RunTool("qpdf", {"--check", path});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();

    const auto json = pdftest::RunTool("qpdf", {"--json", path});
    ASSERT_EQ(json.exitCode, 0);
    const QJsonObject root = QJsonDocument::fromJson(json.output.toUtf8()).object();
    const QJsonArray pages = root["pages"].toArray();
    ASSERT_EQ(pages.size(), 3);
    // In qpdf's JSON, the second element of "qpdf" maps "obj:" plus an object reference to its
    // value. A page's "object" field gives that reference.
    const QJsonObject objects = root["qpdf"].toArray()[1].toObject();
    const QJsonObject firstPage =
        objects["obj:" + pages[0].toObject()["object"].toString()].toObject()["value"].toObject();
    const QJsonArray annots = firstPage["/Annots"].toArray();
    ASSERT_EQ(annots.size(), 2);
    const QJsonArray dest = annots[0].toObject()["/Dest"].toArray();
    ASSERT_FALSE(dest.isEmpty()) << json.output.left(2000).toStdString();
    EXPECT_EQ(dest[0].toString(), pages[1].toObject()["object"].toString());
    EXPECT_EQ(dest[1].toString(), "/XYZ");
    // qpdf gives the string back unescaped, with a "u:" prefix.
    EXPECT_EQ(annots[1].toObject()["/A"].toObject()["/URI"].toString(), "u:https://example.org/a(b)");
}
