// Whole documents as the list printing and the chart export make them,
// checked byte for byte and with qpdf and poppler's tools.
#include "PdfTestSupport.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

using pdftest::PdfTest;
using pdftest::RunTool;

namespace {

// A list-like export: three pages of Windows-1252 text in Helvetica.
void WriteList(rada& pdf)
{
    // Each page title uses {nb}, which pdftotext later shows as 3. The entries hold parentheses
    // and a backslash, which must be escaped in PDF strings.
    pdf.SetEnconding("windows-1252");
    pdf.SetFont("Helvetica", "", 10);
    pdf.SetAuthor("");
    pdf.SetCreator("Mac-Zolvo");
    pdf.SetKeywords("");
    pdf.SetTitle("Projekte (Liste)");
    for (int page = 1; page <= 3; ++page) {
        pdf.AddPage("");
        pdf.SetFont("Helvetica", "B", 12);
        pdf.Text(28, 40, QString::fromUtf8("Grüße €–“” Seite %1 von {nb}").arg(page));
        pdf.SetFont("Helvetica", "", 10);
        for (int line = 0; line < 5; ++line)
            pdf.Text(28, 70 + 14 * line, QStringLiteral("Eintrag %1.%2 (offen) \\ Test").arg(page).arg(line));
    }
}

QImage ChartPicture(int width, int height)
{
    // The ground is transparent ARGB. The red bar covers x 40 to 140 and y 40 to 340.
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(40, 40, 100, 300, QColor(200, 30, 30));
    painter.fillRect(180, 100, 100, 240, QColor(30, 30, 200));
    return picture;
}

void ExpectQpdfAccepts(const QString& path)
{
    const auto check = RunTool("qpdf", {"--check", path});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    // The file passes only with exit code 0, qpdf's success line and no warning.
    EXPECT_TRUE(check.output.contains("No syntax or stream encoding errors found")) << check.output.toStdString();
    EXPECT_FALSE(check.output.contains("WARNING")) << check.output.toStdString();
}

} // namespace

TEST_F(PdfTest, GoldenFileMatchesByteForByte)
{
    rada pdf("p", "pt", "a4");
    WriteList(pdf);
    pdf.AddPage("l");
    pdf.SetDrawColor(255, 0, 0);
    pdf.SetLineWidth(2);
    pdf.Line(10, 10, 200, 10);
    pdf.SetFillColor(0, 0, 255);
    pdf.Rect(10, 20, 100, 50, "FD");
    const QString path = Path("golden.pdf");
    pdf.Output(path, "F");

    const QString goldenPath = QStringLiteral(ZOLVO_TEST_FIXTURES "/pdf/list.pdf");
    // With the variable set, this run's output is copied to the fixture path before the
    // comparison.
    if (qEnvironmentVariableIsSet("ZOLVO_WRITE_GOLDEN"))
        QFile::copy(path, goldenPath);
    QFile golden(goldenPath);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << goldenPath.toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Any change to the writer's output, down to one byte, fails this test.
    EXPECT_EQ(written.readAll(), golden.readAll());
}

TEST_F(PdfTest, ListDocumentPassesTheToolsCompressedAndPlain)
{
    // The same document must pass every tool both with and without stream compression.
    for (const bool compress : {true, false}) {
        zlib::SetCompressionEnabled(compress);
        rada pdf("p", "pt", "a4");
        WriteList(pdf);
        const QString path = Path(compress ? "compressed.pdf" : "plain.pdf");
        pdf.Output(path, "F");
        ExpectQpdfAccepts(path);

        const auto text = RunTool("pdftotext", {"-enc", "UTF-8", path, "-"});
        ASSERT_EQ(text.exitCode, 0) << text.output.toStdString();
        // The Windows-1252 characters come back as the same UTF-8 text, and {nb} has become the
        // page count.
        EXPECT_TRUE(text.output.contains(QString::fromUtf8("Grüße €–“” Seite 1 von 3"))) << text.output.toStdString();
        EXPECT_TRUE(text.output.contains(QString::fromUtf8("Grüße €–“” Seite 3 von 3")));
        EXPECT_TRUE(text.output.contains("Eintrag 2.4 (offen) \\ Test"));

        const auto info = RunTool("pdfinfo", {"-rawdates", path});
        ASSERT_EQ(info.exitCode, 0) << info.output.toStdString();
        EXPECT_TRUE(info.output.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.output.toStdString();
        EXPECT_TRUE(info.output.contains(QRegularExpression("Page size:\\s+595.28 x 841.89 pts \\(A4\\)")));
        EXPECT_TRUE(info.output.contains(QRegularExpression("Title:\\s+Projekte \\(Liste\\)\\n")));
        EXPECT_TRUE(info.output.contains(QRegularExpression("Creator:\\s+Mac-Zolvo\\n")));
        EXPECT_TRUE(info.output.contains(QRegularExpression("Producer:\\s+RADA v8.03.11\\n")));
        EXPECT_TRUE(info.output.contains(QRegularExpression("CreationDate:\\s+D:20260304050607\\n")))
            << info.output.toStdString();

        const auto fonts = RunTool("pdffonts", {path});
        ASSERT_EQ(fonts.exitCode, 0);
        // pdffonts' columns after the encoding are embedded, subset and Unicode map. The standard
        // Type 1 fonts have none of these.
        EXPECT_TRUE(fonts.output.contains(QRegularExpression("\\nHelvetica\\s+Type 1\\s+WinAnsi\\s+no\\s+no\\s+no")))
            << fonts.output.toStdString();
        EXPECT_TRUE(fonts.output.contains(QRegularExpression("\\nHelvetica-Bold\\s+Type 1\\s+WinAnsi\\s+no")));
    }
}

TEST_F(PdfTest, ChartDocumentHoldsOnePageSizedJpeg)
{
    zlib::SetCompressionEnabled(true);
    rada pdf("p", "pt", "a4");
    pdf.SetEnconding("windows-1252");
    pdf.SetFont("Helvetica", "", 10);
    pdf.SetTitle("Chart");
    pdf.AddPage("");
    // The page size is reported as whole points: A4's 595.28 by 841.89 gives 595 and 841.
    EXPECT_EQ(pdf.GetWidth(), 595);
    EXPECT_EQ(pdf.GetHeight(), 841);
    pdf.Image(ChartPicture(static_cast<int>(pdf.GetWidth()), static_cast<int>(pdf.GetHeight())), 0, 0,
              static_cast<double>(pdf.GetWidth()), 0);
    // A height of 0 follows the picture's size, giving 841. y is flipped to 841.89 - 841 = 0.89.
    EXPECT_EQ(pdftest::PdfTest::LastLine(pdf), "q 595.00 0 0 841.00 0.00 0.89 cm /I1 Do Q");
    const QString path = Path("chart.pdf");
    pdf.Output(path, "F");
    ExpectQpdfAccepts(path);

    const auto images = RunTool("pdfimages", {"-list", path});
    ASSERT_EQ(images.exitCode, 0) << images.output.toStdString();
    const QStringList rows = images.output.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 3) << images.output.toStdString(); // two header lines, one image
    // A single RGB JPEG with 3 components of 8 bits: the alpha channel is not kept.
    EXPECT_TRUE(rows[2].contains(QRegularExpression("image\\s+595\\s+841\\s+rgb\\s+3\\s+8\\s+jpeg")))
        << rows[2].toStdString();

    // Rendered, the red bar shows where it was painted and the transparent
    // ground is white.
    const auto render = RunTool("pdftoppm", {"-r", "72", "-png", "-singlefile", path, Path("chart")});
    ASSERT_EQ(render.exitCode, 0) << render.output.toStdString();
    const QImage page(Path("chart.png"));
    ASSERT_FALSE(page.isNull());
    // At 72 dpi one pixel is one point. (90, 200) lies inside the red bar, and (400, 600) lies
    // outside both bars.
    const QColor bar = page.pixelColor(90, 200);
    const QColor ground = page.pixelColor(400, 600);
    EXPECT_GT(bar.red(), 150);
    EXPECT_LT(bar.green(), 80);
    EXPECT_GT(ground.lightness(), 240);
}

TEST_F(PdfTest, ListDocumentRenders)
{
    rada pdf("l", "pt", "letter");
    WriteList(pdf);
    const QString path = Path("render.pdf");
    pdf.Output(path, "F");
    // Only page 3 is rendered, at 30 dpi, into one file.
    const auto render =
        RunTool("pdftoppm", {"-r", "30", "-png", "-f", "3", "-l", "3", "-singlefile", path, Path("page3")});
    ASSERT_EQ(render.exitCode, 0) << render.output.toStdString();
    const QImage page(Path("page3.png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.width(), 330); // 792 points at 30 dpi
}
