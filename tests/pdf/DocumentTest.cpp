// Document object, page lifecycle, output and file structure of the PDF writer.
#include "PdfTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

using pdftest::PdfTest;

namespace {

// A single constructor case: the arguments first, then the expected derived fields. k converts
// user units to points (72/25.4 for mm). The w/h fields are page size in user units and the
// wPt/hPt fields are in points, e.g. 595.28 / 2.8346 = 210.0016 mm for A4. "margin" is the left,
// top and right margin.
struct ConstructorCase {
    const char* name;
    const char* orientation;
    const char* unit;
    const char* format;
    double width, height;
    double k, fwPt, fhPt, wPt, hPt, w, h, margin, bMargin;
    const char* defOrientation;
    const char* error; // expected message, "" for none
};

// Landscape swaps the point sizes: 841.89 / 2.8346 gives w = 297.0001 mm. A free size converts the
// other way: 100 mm × 2.8346 = 283.4646 pt. The margin is 28.35 pt divided by k, e.g. 10.00125 mm.
// The bottom margin is 56 for pt, 20 for mm, 2 for cm and 0 for in. In the error rows, fields that
// depend on the rejected part stay 0. The orientation message shows the value lowercased.
const ConstructorCase constructorCases[] = {
    {"A4PointsPortrait", "p", "pt", "a4", 0, 0, 1, 595.28, 841.89, 595.28, 841.89, 595.28, 841.89, 28.35, 56, "P", ""},
    {"CapitalsAccepted", "LANDSCAPE", "MM", "A4", 0, 0, 72 / 25.4, 595.28, 841.89, 841.89, 595.28, 297.0001, 210.0016,
     10.00125, 20, "L", ""},
    {"FreeSizeInMm", "p", "mm", "", 100, 50, 72 / 25.4, 283.4646, 141.7323, 283.4646, 141.7323, 100, 50, 10.00125, 20,
     "P", ""},
    {"NamedFormatIgnoresSize", "portrait", "mm", "a5", 100, 50, 72 / 25.4, 420.94, 595.28, 420.94, 595.28, 148.4983,
     210.0016, 10.00125, 20, "P", ""},
    {"InchesHaveNoBottomMargin", "l", "in", "letter", 0, 0, 72, 612, 792, 792, 612, 11, 8.5, 0.39375, 0, "L", ""},
    {"Centimetres", "p", "cm", "legal", 0, 0, 72 / 2.54, 612, 1008, 612, 1008, 21.59, 35.56, 1.000125, 2, "P", ""},
    {"A3", "p", "pt", "a3", 0, 0, 1, 841.89, 1190.55, 841.89, 1190.55, 841.89, 1190.55, 28.35, 56, "P", ""},
    {"UnknownUnit", "p", "px", "a4", 0, 0, 0, 595.28, 841.89, 595.28, 841.89, 0, 0, 0, 0, "P", "Incorrect unit: px"},
    {"UnknownFormat", "p", "pt", "a6", 0, 0, 1, 0, 0, 0, 0, 0, 0, 28.35, 56, "P", "Unknown page format: a6"},
    {"UnknownOrientation", "QUER", "pt", "a4", 0, 0, 1, 595.28, 841.89, 0, 0, 0, 0, 28.35, 56, "P",
     "Incorrect orientation: quer"},
};

class ConstructorTest : public PdfTest, public ::testing::WithParamInterface<ConstructorCase> {};

} // namespace

TEST_P(ConstructorTest, SetsUnitFormatOrientationAndDefaults)
{
    const ConstructorCase& c = GetParam();
    // Width and height are used only when the format is empty, as in FreeSizeInMm, and are ignored
    // for a named format.
    fpdf pdf(c.orientation, c.unit, c.format, c.width, c.height);
    EXPECT_NEAR(pdf.k, c.k, 1e-9);
    EXPECT_NEAR(pdf.fwPt, c.fwPt, 1e-4);
    EXPECT_NEAR(pdf.fhPt, c.fhPt, 1e-4);
    EXPECT_NEAR(pdf.wPt, c.wPt, 1e-4);
    EXPECT_NEAR(pdf.hPt, c.hPt, 1e-4);
    EXPECT_NEAR(pdf.w, c.w, 1e-4);
    EXPECT_NEAR(pdf.h, c.h, 1e-4);
    EXPECT_NEAR(pdf.lMargin, c.margin, 1e-6);
    EXPECT_NEAR(pdf.tMargin, c.margin, 1e-6);
    EXPECT_NEAR(pdf.rMargin, c.margin, 1e-6);
    EXPECT_NEAR(pdf.cMargin, c.margin / 10, 1e-6);
    EXPECT_EQ(pdf.bMargin, c.bMargin);
    // Example: A4 in points gives 841.89 − 56 = 785.89.
    EXPECT_NEAR(pdf.PageBreakTrigger, c.h - c.bMargin, 1e-4);
    EXPECT_EQ(pdf.DefOrientation, QString::fromLatin1(c.defOrientation));
    EXPECT_EQ(pdf.CurOrientation, pdf.DefOrientation);
    // A rejected argument still yields an object and reports exactly one message through the seam.
    if (*c.error)
        EXPECT_EQ(seam.messages, QStringList{QString::fromLatin1(c.error)});
    else
        EXPECT_TRUE(seam.messages.isEmpty()) << seam.messages.join(u'|').toStdString();
    // Fields every construction sets alike
    EXPECT_EQ(pdf.ZoomMode, u"fullwidth");
    EXPECT_EQ(pdf.LayoutMode, u"continuous");
    EXPECT_EQ(pdf.PDFVersion, u"1.3");
    EXPECT_EQ(pdf.state, 0);
    EXPECT_EQ(pdf.Page, 0);
    // Objects 1 and 2 are kept for the page tree and resources, so the first new object is
    // numbered 3; FileStructureOffsetsAndTrailer checks these numbers in the output.
    EXPECT_EQ(pdf.n, 2);
    EXPECT_EQ(pdf.FontSizePt, 12);
    EXPECT_EQ(pdf.FontSize, 0);
    EXPECT_EQ(pdf.diffs, std::vector<int>{-1});
    ASSERT_EQ(pdf.pages.size(), 1u);
    EXPECT_TRUE(pdf.pages[0].isEmpty());
    EXPECT_EQ(pdf.CoreFonts.size(), 14u);
    EXPECT_EQ(pdf.kCTs.size(), 11u);
    EXPECT_TRUE(pdf.CharWidths.empty());
}

INSTANTIATE_TEST_SUITE_P(Pdf, ConstructorTest, ::testing::ValuesIn(constructorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdfTest, LineWidthDefaultIsAboutAFifthMillimetre)
{
    fpdf points("p", "pt", "a4");
    // 0.567 pt equals 0.567 / 2.8346 ≈ 0.2 mm, so the default line width has the same physical
    // size in every unit.
    EXPECT_DOUBLE_EQ(points.LineWidth, 0.567);
    fpdf mm("p", "mm", "a4");
    EXPECT_NEAR(mm.LineWidth, 0.2, 1e-3);
}

TEST_F(PdfTest, MarginSettersFollowTheirRules)
{
    fpdf pdf("p", "pt", "a4");
    // Only a right margin of exactly -1 copies the left margin; -1.5 is stored as given.
    pdf.SetMargins(10, 20, -1);
    EXPECT_EQ(pdf.lMargin, 10);
    EXPECT_EQ(pdf.rMargin, 10);
    EXPECT_EQ(pdf.tMargin, 20);
    pdf.SetMargins(10, 20, 5);
    EXPECT_EQ(pdf.rMargin, 5);
    pdf.SetMargins(10, 20, -1.5);
    EXPECT_EQ(pdf.rMargin, -1.5);

    fpdf moving("p", "pt", "a4");
    // Once a page exists, raising the left margin pushes x to it only if x lies to its left: 28.35
    // goes to 40, while 50 stays put when the margin becomes 45.
    moving.SetLeftMargin(40); // before the first page: the cursor stays
    EXPECT_EQ(moving.x, 0);
    moving.SetLeftMargin(28.35);
    moving.AddPage();
    moving.SetLeftMargin(40);
    EXPECT_EQ(moving.x, 40);
    moving.x = 50;
    moving.SetLeftMargin(45);
    EXPECT_EQ(moving.x, 50);
}

TEST_F(PdfTest, AutoPageBreakAndDisplayMode)
{
    fpdf pdf("p", "pt", "a4");
    // With auto page break off and a zero margin, the break trigger equals the full page height.
    pdf.SetAutoPageBreak(false, 0);
    EXPECT_FALSE(pdf.AcceptPageBreak());
    EXPECT_DOUBLE_EQ(pdf.PageBreakTrigger, pdf.h);

    // Valid modes are stored with their case unchanged. A rejected zoom keeps the previous zoom
    // but still applies the layout, and each rejection adds its own message.
    pdf.SetDisplayMode("FULLPAGE", "TWO");
    EXPECT_EQ(pdf.ZoomMode, u"FULLPAGE");
    EXPECT_EQ(pdf.LayoutMode, u"TWO");
    pdf.SetDisplayMode("100", "single");
    EXPECT_EQ(pdf.ZoomMode, u"FULLPAGE");
    EXPECT_EQ(pdf.LayoutMode, u"single");
    pdf.SetDisplayMode("real", "zigzag");
    EXPECT_EQ(pdf.LayoutMode, u"single");
    EXPECT_EQ(seam.messages,
              (QStringList{"Incorrect zoom display mode: 100", "Incorrect layout display mode: zigzag"}));
}

TEST_F(PdfTest, NumbersAreFormattedWithAPointInEveryLocale)
{
    // German formatting uses a decimal comma, so this checks that fNum always writes a point.
    // Values round to the pattern's digits: 128/255 = 0.50196 becomes 0.502, and -0.001 becomes
    // 0.00 with no sign.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {0.567, "0.00", "0.57"},         {-20, "0.00", "-20.00"},
        {1234.5, "0.00", "1234.50"},     {0, "0.00", "0.00"},
        {128 / 255.0, "0.000", "0.502"}, {1, "0.000", "1.000"},
        {-0.5, "0.00", "-0.50"},         {2.5, "0.000", "2.500"},
        {-0.001, "0.00", "0.00"},        {1234567.891, "0.00", "1234567.89"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fpdf::fNum(c.value, c.pattern), QString::fromLatin1(c.text)) << c.value;
    QLocale::setDefault(previous);
}

TEST_F(PdfTest, LiteralStringsEscapeBackslashesFirst)
{
    // Backslashes are doubled before parentheses are escaped; the other order would double the
    // backslash just added before "(". textstring adds the outer parentheses and passes non-ASCII,
    // tab and newline through unchanged.
    EXPECT_EQ(fpdf::escape("\\("), "\\\\\\(");
    EXPECT_EQ(fpdf::escape(")"), "\\)");
    EXPECT_EQ(fpdf::textstring("a(b)"), "(a\\(b\\))");
    EXPECT_EQ(fpdf::textstring(QString::fromUtf8("ä\tb\n")), QString::fromUtf8("(ä\tb\n)"));
}

TEST_F(PdfTest, ClosingWithoutPagesGivesOneEmptyPage)
{
    fpdf pdf("p", "pt", "a4");
    // Close adds the missing page, holding only the line cap and the default width 0.567 rounded
    // to 0.57. State 3 is closed, and a second Close leaves the buffer unchanged.
    pdf.Close();
    EXPECT_EQ(pdf.state, 3);
    ASSERT_EQ(pdf.Page, 1);
    EXPECT_EQ(pdf.pages[1], "2 J\n0.57 w\n");
    const QByteArray file = pdf.buffer;
    pdf.Close();
    EXPECT_EQ(pdf.buffer, file);
}

TEST_F(PdfTest, PagesCarryTheDrawingStateOver)
{
    fpdf pdf("p", "pt", "a4");
    // Settings made before the first page write nothing, but every AddPage replays them in a fixed
    // order: line cap, width, font, draw colour (only once set), fill colour.
    pdf.SetFillColor(255, 0, 0);
    pdf.SetFont("helvetica", "U", 10);
    EXPECT_TRUE(pdf.pages[0].isEmpty()); // nothing written before the first page
    pdf.SetLineWidth(2);
    pdf.AddPage();
    EXPECT_EQ(pdf.pages[1], "2 J\n2.00 w\nBT /F1 10.00 Tf ET\n1.000 0.000 0.000 rg\n");
    pdf.SetDrawColor(0, 0, 0);
    pdf.AddPage();
    EXPECT_EQ(pdf.pages[2], "2 J\n2.00 w\nBT /F1 10.00 Tf ET\n0.000 G\n1.000 0.000 0.000 rg\n");
    EXPECT_TRUE(pdf.Underline);
    EXPECT_EQ(pdf.x, pdf.lMargin);
    EXPECT_EQ(pdf.y, pdf.tMargin);
    EXPECT_EQ(pdf.PageNo(), 2);
}

TEST_F(PdfTest, OrientationOfSinglePages)
{
    fpdf pdf("p", "pt", "letter");
    // The "landscape" argument swaps w and h, so the break trigger becomes 612 − 56.
    pdf.AddPage("landscape");
    EXPECT_EQ(pdf.w, 792);
    EXPECT_EQ(pdf.h, 612);
    EXPECT_DOUBLE_EQ(pdf.PageBreakTrigger, 612 - 56);
    pdf.AddPage("Q"); // any letter but P lays the page out turned
    EXPECT_EQ(pdf.w, 792);
    pdf.AddPage(""); // an empty orientation returns to the default
    EXPECT_EQ(pdf.w, 612);
    EXPECT_DOUBLE_EQ(pdf.PageBreakTrigger, 792 - 56);
    pdf.AddPage("p");
    // Slot 0 is unused; slots 1 to 4 mark the pages whose orientation differs from the default,
    // here the first two.
    EXPECT_EQ(pdf.OrientationChanges, (std::vector<char>{0, 1, 1, 0, 0}));

    pdf.Close();
    // Page k is object 2k+1, followed by its content. Only pages that differ from the default get
    // their own MediaBox; the root (object 1) carries the default portrait box.
    const auto objects = pdftest::Objects(pdf.buffer);
    EXPECT_TRUE(objects.at(3).dictionary.contains("/MediaBox [0 0 792.00 612.00]"));
    EXPECT_FALSE(objects.at(7).dictionary.contains("/MediaBox"));
    EXPECT_TRUE(objects.at(1).dictionary.contains("/MediaBox [0 0 612.00 792.00]"));
    EXPECT_TRUE(objects.at(1).dictionary.contains("/Kids [3 0 R 5 0 R 7 0 R 9 0 R ]"));
    EXPECT_TRUE(objects.at(1).dictionary.contains("/Count 4"));
}

TEST_F(PdfTest, LandscapeDefaultTurnsTheRootBox)
{
    // With a landscape default the root box is turned, and the portrait page gets its own box.
    fpdf pdf("l", "pt", "letter");
    pdf.AddPage();
    pdf.AddPage("p");
    pdf.Close();
    const auto objects = pdftest::Objects(pdf.buffer);
    EXPECT_TRUE(objects.at(1).dictionary.contains("/MediaBox [0 0 792.00 612.00]"));
    EXPECT_TRUE(objects.at(5).dictionary.contains("/MediaBox [0 0 612.00 792.00]"));
}

TEST_F(PdfTest, LinesAreConvertedToTheOutputEncoding)
{
    // Without an encoding the page holds UTF-8. After SetEnconding("windows-1252") each character
    // takes one byte. The y value is flipped to h − y, so y = 0 is written as 841.89.
    fpdf utf8("p", "pt", "a4");
    utf8.AddPage();
    const qsizetype before = utf8.pages[1].size();
    utf8.Text(0, 0, QString::fromUtf8("Grüße"));
    fpdf latin("p", "pt", "a4");
    latin.SetEnconding("windows-1252");
    latin.AddPage();
    latin.Text(0, 0, QString::fromUtf8("Grüße €–“”"));
    EXPECT_EQ(utf8.pages[1].mid(before), QString::fromUtf8("BT 0.00 841.89 Td (Grüße) Tj ET\n").toUtf8());
    // 19 bytes before the text, 7 for the word and 8 after it make 34.
    EXPECT_EQ(utf8.pages[1].size() - before, 34); // Grüße takes 7 bytes
    EXPECT_TRUE(latin.pages[1].endsWith(QByteArray("(Gr\xFC\xDF"
                                                   "e \x80\x96\x93\x94) Tj ET\n")));
}

TEST_F(PdfTest, PageCountAliasIsReplacedInEveryPage)
{
    // On Close, "{nb}" is replaced by the page count in every page, and the match ignores case
    // ("{NB}"). After AliasNbPages("") the text stays as written.
    fpdf pdf("p", "pt", "a4");
    pdf.AddPage();
    pdf.Text(10, 10, "Page 1 of {nb}");
    pdf.AddPage();
    pdf.Text(10, 10, "Page 2 of {NB}");
    pdf.Close();
    EXPECT_TRUE(pdf.pages[1].contains("(Page 1 of 2)"));
    EXPECT_TRUE(pdf.pages[2].contains("(Page 2 of 2)"));

    fpdf untouched("p", "pt", "a4");
    untouched.AliasNbPages("");
    untouched.AddPage();
    untouched.Text(10, 10, "{nb}");
    untouched.Close();
    EXPECT_TRUE(untouched.pages[1].contains("({nb})"));
}

TEST_F(PdfTest, FileStructureOffsetsAndTrailer)
{
    fpdf pdf("p", "pt", "a4");
    // The title passes through the same escaping as literal strings, and its two-byte character
    // shifts every later offset, which the cross-reference checks below catch.
    pdf.SetTitle(QString::fromUtf8("Tïtle (a\\b)")); // a two-byte character moves every later offset
    pdf.SetFont("helvetica", "", 12);
    pdf.AddPage();
    pdf.Text(10, 20, "Hello");
    pdf.Close();
    const QByteArray& file = pdf.buffer;
    // The header "%PDF-1.3\n" is 9 bytes and is followed directly by object 3, the first page. No
    // /Author entry appears when none was set.
    ASSERT_TRUE(file.startsWith("%PDF-1.3\n3 0 obj\n"));
    EXPECT_TRUE(file.contains(QString::fromUtf8("/Title (Tïtle \\(a\\\\b\\))\n").toUtf8()));
    EXPECT_TRUE(file.contains("/Producer (RADA v8.03.11)\n/Title"));
    EXPECT_TRUE(file.contains("/CreationDate (D:20260304050607)\n>>"));
    EXPECT_FALSE(file.contains("/Author"));
    // The default fullwidth and continuous modes map to /FitH null and /OneColumn.
    EXPECT_TRUE(
        file.contains("/Type /Catalog\n/Pages 1 0 R\n/OpenAction [3 0 R /FitH null]\n/PageLayout /OneColumn\n"));
    EXPECT_TRUE(file.contains("2 0 obj\n<<\n/ProcSet [/PDF /Text /ImageB /ImageC /ImageI]\n/Font <<\n/F1 5 0 R\n>>\n"
                              "/XObject <<\n>>\n>>\nendobj\n"));
    EXPECT_TRUE(file.contains("5 0 obj\n<</Type /Font\n/BaseFont /Helvetica\n/Subtype /Type1\n"
                              "/Encoding /WinAnsiEncoding\n>>\nendobj\n"));
    // /Size 8 counts objects 0 to 7; the catalog is 7 and the info dictionary is 6.
    EXPECT_TRUE(file.contains("trailer\n<<\n/Size 8\n/Root 7 0 R\n/Info 6 0 R\n>>\n"));

    // Cross-reference table: every entry 20 bytes and pointing at its object.
    const qsizetype xref = file.lastIndexOf("\nxref\n") + 1;
    EXPECT_TRUE(file.endsWith("startxref\n" + QByteArray::number(xref) + "\n%%EOF\n"));
    // Splitting on '\n' strips each entry's newline, so the 20-byte entries have 19 bytes here;
    // entry 0 is the free head and lines[k+2] holds object k.
    const QList<QByteArray> lines = file.mid(xref).split('\n');
    ASSERT_EQ(lines[1], "0 8");
    EXPECT_EQ(lines[2], "0000000000 65535 f ");
    for (int object = 1; object <= 7; ++object) {
        const QByteArray& entry = lines[object + 2];
        ASSERT_EQ(entry.size(), 19);
        ASSERT_TRUE(entry.endsWith(" 00000 n "));
        const qsizetype offset = entry.left(10).toLongLong();
        EXPECT_TRUE(file.mid(offset).startsWith(QByteArray::number(object) + " 0 obj\n")) << object;
    }
    EXPECT_EQ(lines[5], "0000000009 00000 n "); // the first page follows the 9-byte header
}

TEST_F(PdfTest, CatalogFollowsTheDisplayMode)
{
    const struct {
        const char* zoom;
        const char* layout;
        const char* expected;
    } cases[] = {
        {"fullpage", "single", "/Pages 1 0 R\n/OpenAction [3 0 R /Fit]\n/PageLayout /SinglePage\n>>"},
        {"Real", "two", "/Pages 1 0 R\n/OpenAction [3 0 R /XYZ null null 1]\n/PageLayout /TwoColumnLeft\n>>"},
        {"default", "default", "/Pages 1 0 R\n>>"},
    };
    for (const auto& c : cases) {
        fpdf pdf("p", "pt", "a4");
        pdf.SetDisplayMode(c.zoom, c.layout);
        pdf.Close();
        EXPECT_TRUE(pdf.buffer.contains(c.expected)) << c.zoom;
    }
}

TEST_F(PdfTest, OutputWritesTheFileAndOpensIt)
{
    rada pdf("p", "pt", "a4");
    pdf.AddPage();
    const QString path = Path("list.pdf");
    // The destination letter is matched regardless of case ("f" and "F"). The file receives
    // exactly the buffer and is then shown through the seam by its absolute path.
    pdf.Output(path, "f");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf.buffer);
    EXPECT_EQ(seam.shown, QStringList{"document: " + QFileInfo(path).absoluteFilePath()});

    // A second Output writes the same bytes again.
    file.close();
    // Removing the file first proves that the second Output wrote it again.
    QFile::remove(path);
    pdf.Output(path, "F");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf.buffer);
}

TEST_F(PdfTest, OutputDestinations)
{
    rada kept("p", "pt", "a4");
    // The "s" destination and an unknown destination both close the document without writing a
    // file; only the unknown one shows a message.
    kept.Output(Path("kept.pdf"), "s");
    EXPECT_EQ(kept.state, 3);
    EXPECT_FALSE(QFile::exists(Path("kept.pdf")));

    rada wrong("p", "pt", "a4");
    wrong.Output(Path("wrong.pdf"), "X");
    EXPECT_EQ(wrong.state, 3);
    EXPECT_FALSE(QFile::exists(Path("wrong.pdf")));
    EXPECT_EQ(seam.shown, QStringList{"message: Incorrect output destination: X"});

    // An empty name writes doc.pdf whatever the destination.
    const QString previous = QDir::currentPath();
    // The empty name falls back to doc.pdf in the current directory, so the directory is switched
    // to the test folder and restored afterwards.
    ASSERT_TRUE(QDir::setCurrent(Path("")));
    rada unnamed("p", "pt", "a4");
    unnamed.Output("", "S");
    EXPECT_TRUE(QFile::exists(Path("doc.pdf")));
    QDir::setCurrent(previous);
}

TEST_F(PdfTest, FailedWriteShowsTheMessageAndOpensNothing)
{
    rada pdf("p", "pt", "a4");
    ASSERT_TRUE(QDir(Path("")).mkdir("folder"));
    // A missing folder and a path naming an existing directory both fail the same way: one message
    // each and nothing shown as a document.
    pdf.Output(Path("missing/list.pdf"), "F"); // folder does not exist
    pdf.Output(Path("folder"), "F");           // a folder of that name stays untouched
    ASSERT_EQ(seam.shown.size(), 2);
    for (const QString& shown : seam.shown)
        EXPECT_TRUE(shown.startsWith("message: Write protected or open by another program\n\nBecause of this"))
            << shown.toStdString();
    EXPECT_TRUE(QFileInfo(Path("folder")).isDir());
}

// ---- compression ----

TEST_F(PdfTest, ZlibCompressesAndReportsItsCode)
{
    zlib::SetCompressionEnabled(true);
    EXPECT_TRUE(zlib::zlibAvailable());
    // Empty input still produces a valid 8-byte stream with error code 0, and compressed text
    // inflates back to the same bytes.
    const QByteArray empty = zlib::zlibCompress(QByteArray());
    EXPECT_EQ(empty.size(), 8); // zlib's stream of empty input, not a failure
    EXPECT_EQ(zlib::pLastErrorCode, 0);
    const QByteArray text = QString::fromUtf8("Grüße ").repeated(100).toUtf8();
    EXPECT_EQ(pdftest::Inflate(zlib::zlibCompress(text)), text);

    // With compression disabled, a newly built document has Compress off.
    zlib::SetCompressionEnabled(false);
    EXPECT_FALSE(zlib::zlibAvailable());
    fpdf plain("p", "pt", "a4");
    EXPECT_FALSE(plain.Compress);
}

TEST_F(PdfTest, CompressedStreamsInflateToThePageTexts)
{
    zlib::SetCompressionEnabled(true);
    fpdf pdf("p", "pt", "a4");
    ASSERT_TRUE(pdf.Compress);
    pdf.SetFont("times", "", 11);
    // Forty similar lines per page make the compressed streams shorter than the page texts.
    for (int page = 1; page <= 3; ++page) {
        pdf.AddPage();
        for (int line = 0; line < 40; ++line)
            pdf.Text(30, 40 + line * 15, QStringLiteral("Line %1 of page %2 of {nb}").arg(line).arg(page));
    }
    pdf.Close();
    const auto objects = pdftest::Objects(pdf.buffer);
    for (int page = 1; page <= 3; ++page) {
        // The content of page k is object 2k+2 and inflates to pages[k], which already has {nb}
        // replaced.
        const pdftest::PdfObject& content = objects.at(2 * page + 2);
        EXPECT_TRUE(content.dictionary.startsWith("<</Filter /FlateDecode /Length "));
        EXPECT_EQ(pdftest::Inflate(content.stream), pdf.pages[page]) << page;
        EXPECT_LT(content.stream.size(), pdf.pages[page].size());
    }
}

TEST_F(PdfTest, UnusableSettingsReportAndNeverCrash)
{
    // A bad unit or a bad format reports one message at construction. Drawing, an image and Output
    // still run through to state 3 and a file ending in %%EOF. The empty-format case with no size
    // adds no message.
    for (const auto& [unit, format] : {std::pair{"px", "a4"}, std::pair{"pt", "a6"}, std::pair{"pt", ""}}) {
        rada pdf("p", unit, format);
        pdf.SetFont("helvetica", "", 10);
        pdf.AddPage();
        pdf.Text(10, 10, "text");
        pdf.Cell(0, 10, "cell", 1, 1, "C");
        pdf.MultiCell(0, 10, "several words in a cell", 1, "J");
        pdf.Write(10, "flowing text");
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        pdf.Image(picture, 0, 0, 0, 0);
        pdf.Output(Path("unusable.pdf"), "S");
        EXPECT_EQ(pdf.state, 3) << unit << format;
        EXPECT_TRUE(pdf.buffer.endsWith("%%EOF\n"));
    }
    EXPECT_EQ(seam.messages, (QStringList{"Incorrect unit: px", "Unknown page format: a6"}));
}
