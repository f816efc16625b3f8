// Images from files: placing PNG and JPEG files by name, and whole documents
// with every colour form checked by qpdf and by rendering them.
#include "pdf/ImageFile.h"
#include "ImageFixtures.h"
#include "PdfTestSupport.h"

#include <QFile>

#include <sys/stat.h>

using namespace imagefixtures;
using pdftest::PdfTest;
using pdftest::RunTool;

namespace {

// Writes fixtures under Path(name) and returns that path for Image. Pictures default to 200 by 100
// pixels, which are drawn as 200 by 100 points when no size is given.
class ImageFileTest : public PdfTest {
protected:
    QString Save(const QString& name, const QByteArray& bytes)
    {
        const QString path = Path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString SavePng(const QString& name, int width = 200, int height = 100)
    {
        return Save(name, Encoded(Picture(width, height, QImage::Format_RGB32), "PNG"));
    }
    QString SaveJpeg(const QString& name, int width = 200, int height = 100)
    {
        return Save(name, Encoded(Picture(width, height, QImage::Format_RGB32), "JPEG"));
    }
};

// ReadAll yields the bytes only for a readable regular file. A missing path, a folder, an endless
// device and a named pipe with no writer all give nothing, rather than blocking or reading
// forever.
TEST(ImageFile, ReadAllGivesTheBytesOrNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.png");
    EXPECT_FALSE(ImageFile::ReadAll(path)) << "missing file";
    EXPECT_FALSE(ImageFile::ReadAll(dir.path())) << "a folder";
    EXPECT_FALSE(ImageFile::ReadAll("/dev/zero")) << "a device without end";
    const QString pipe = dir.filePath("pipe.png");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(ImageFile::ReadAll(pipe)) << "a named pipe without writer";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length argument keeps the leading NUL byte, which would end a plain C string.
    file.write(QByteArray("\x00\x01\xFF", 3));
    file.close();
    EXPECT_EQ(ImageFile::ReadAll(path), QByteArray("\x00\x01\xFF", 3));
}

TEST_F(ImageFileTest, PlacesFileAtPositionInPoints)
{
    rada pdf("p", "pt", "", 600, 800);
    pdf.AddPage();
    pdf.Image(SavePng("chart.png"), 50, 100);
    // With a page 800 points high, y = 100 and the 100-point image height put the lower edge at
    // 800 - 100 - 100 = 600.
    EXPECT_EQ(LastLine(pdf), "q 200.00 0 0 100.00 50.00 600.00 cm /I1 Do Q");
    ASSERT_EQ(pdf.Images.size(), 1u);
    // Images are keyed by the full path given.
    EXPECT_EQ(pdf.Images[0].key, Path("chart.png"));
    EXPECT_EQ(pdf.Images[0].f, "FlateDecode");
    EXPECT_TRUE(seam.messages.isEmpty());
}

TEST_F(ImageFileTest, SameNameIsReadOnceAndDrawnTwice)
{
    fpdf pdf("p", "pt", "a4");
    pdf.AddPage();
    const QString path = SaveJpeg("a.jpg");
    pdf.Image(path, 0, 0);
    QFile::remove(path);
    pdf.Image(path, 300, 0, 0, 0, "gif"); // neither the file nor the type is looked at again
    ASSERT_EQ(pdf.Images.size(), 1u);
    const QStringList lines = Lines(pdf);
    EXPECT_TRUE(lines.at(lines.size() - 2).endsWith("cm /I1 Do Q"));
    // The second copy lands at x 300 and y 841.89 - 100 = 741.89, reusing /I1.
    EXPECT_EQ(lines.last(), "q 200.00 0 0 100.00 300.00 741.89 cm /I1 Do Q");
    EXPECT_TRUE(seam.messages.isEmpty());
}

TEST_F(ImageFileTest, TypeFromArgumentOrExtension)
{
    struct Case {
        const char* name; // saved as this file
        const char* type;
        bool png; // the file holds a PNG, else a JPEG
        const char* filter;
    };
    // The type argument wins over the extension and is matched without regard to case. Otherwise
    // the text after the last dot is used, so "scan.old.jpg" is a JPEG.
    const Case cases[] = {
        {"Capitals.PNG", "", true, "FlateDecode"},    {"scan.old.jpg", "", false, "DCTDecode"},
        {"photo.jpeg", "", false, "DCTDecode"},       {"no-extension", "JPEG", false, "DCTDecode"},
        {"misnamed.jpg", "Png", true, "FlateDecode"},
    };
    fpdf pdf("p", "pt", "a4");
    pdf.AddPage();
    for (const Case& c : cases) {
        const QString path = c.png ? SavePng(c.name) : SaveJpeg(c.name);
        pdf.Image(path, 0, 0, 0, 0, c.type);
        ASSERT_EQ(pdf.Images.back().key, path) << c.name;
        EXPECT_EQ(pdf.Images.back().f, c.filter) << c.name;
    }
    EXPECT_TRUE(seam.messages.isEmpty()) << seam.messages.join('\n').toStdString();
}

// Every way a file can fail: the message, and nothing registered or drawn.
TEST_F(ImageFileTest, FailuresRegisterAndDrawNothing)
{
    const QString png = SavePng("real.png");
    // A dot in a folder name is not taken as an extension; only the last path part counts.
    const QString folderWithDot = Path("v1.2");
    QDir().mkpath(folderWithDot);
    struct Case {
        QString file;
        QString type;
        QString message;
    };
    // An empty extension after a trailing dot is reported as an unsupported type. A PNG read as a
    // JPEG, and JPEG bytes named .png, both fail on their content.
    const Case cases[] = {
        {"photo", "", "Image file has no extension and no type was specified: photo"},
        {folderWithDot + "/photo", "",
         "Image file has no extension and no type was specified: " + folderWithDot + "/photo"},
        {"picture.gif", "", "Unsupported image type: gif"},
        {png, "GIF", "Unsupported image type: gif"},
        {"name.", "", "Unsupported image type: "},
        {Path("missing.png"), "", "Missing or incorrect image file: " + Path("missing.png")},
        {Path("missing.jpg"), "", "Missing or incorrect image file: " + Path("missing.jpg")},
        {png, "jpg", "Missing or incorrect image file: " + png},
        {Save("jpeg.png", Encoded(Picture(4, 4, QImage::Format_RGB32), "JPEG")), "",
         "Not a PNG file: " + Path("jpeg.png")},
        {Save("alpha.png", Encoded(Picture(4, 4, QImage::Format_ARGB32), "PNG")), "",
         "Alpha channel not supported: " + Path("alpha.png")},
    };
    for (const Case& c : cases) {
        fpdf pdf("p", "pt", "a4");
        pdf.AddPage();
        const QString before = PageText(pdf);
        // seam keeps messages across cases, so they are cleared before each call.
        seam.messages.clear();
        pdf.Image(c.file, 10, 10, 0, 0, c.type);
        EXPECT_EQ(seam.messages, QStringList{c.message}) << c.file.toStdString();
        EXPECT_TRUE(pdf.Images.empty()) << c.file.toStdString();
        EXPECT_EQ(PageText(pdf), before) << c.file.toStdString();
    }
}

TEST_F(ImageFileTest, SizeDerivedFromPixelsAndUnit)
{
    struct Case {
        const char* unit;
        double width;
        double height;
        const char* line; // for a 400 x 200 image at 0, 0 on a page 800 points high
    };
    // Without a size the image is its pixel count in points. One given side derives the other from
    // the 2:1 ratio, so width 100 gives height 50 and height 50 gives width 100. y is 800 minus
    // the height.
    const Case cases[] = {
        {"pt", 0, 0, "q 400.00 0 0 200.00 0.00 600.00 cm /I1 Do Q"},
        {"pt", 100, 0, "q 100.00 0 0 50.00 0.00 750.00 cm /I1 Do Q"},
        {"pt", 0, 50, "q 100.00 0 0 50.00 0.00 750.00 cm /I1 Do Q"},
        {"mm", 0, 0, "q 400.00 0 0 200.00 0.00 600.00 cm /I1 Do Q"},
    };
    const QString path = SavePng("wide.png", 400, 200);
    for (const Case& c : cases) {
        // The mm page is 800 points expressed in millimetres, so the mm case must give the same
        // line as the pt case: the drawn size follows the pixels, not the unit.
        const double pageHeight = QString(c.unit) == "pt" ? 800 : 800 / (72 / 25.4);
        fpdf pdf("p", c.unit, "", 600, pageHeight);
        pdf.AddPage();
        pdf.Image(path, 0, 0, c.width, c.height);
        EXPECT_EQ(LastLine(pdf), c.line) << c.unit << " " << c.width << " " << c.height;
    }
}

TEST_F(ImageFileTest, LinkAreaTakesTheDerivedSize)
{
    fpdf pdf("p", "pt", "a4");
    pdf.AddPage();
    pdf.Image(SavePng("linked.png", 400, 200), 10, 20, 100, 0, "", "https://example.org/");
    ASSERT_EQ(pdf.PageLinks.at(1).size(), 1u);
    const LinkArea& area = pdf.PageLinks[1][0];
    EXPECT_DOUBLE_EQ(area.w, 100);
    // Width 100 and the 400 by 200 picture give the link a height of 50, in the same units as the
    // image.
    EXPECT_DOUBLE_EQ(area.h, 50);
    EXPECT_EQ(area.link, "https://example.org/");
}

// One file of each colour form, placed at one pixel per point and rendered
// at 72 dpi: every form must pass qpdf and look like its source, with
// transparent pixels showing the white page.
struct Form {
    QString name;
    QByteArray bytes;
    int tolerance; // JPEG decoders differ slightly
};

QList<Form> EveryForm()
{
    QImage palette = Picture(40, 24, QImage::Format_Indexed8);
    QList<QRgb> table = palette.colorTable();
    // The blue palette entry becomes fully transparent, giving a palette PNG with a transparency
    // chunk.
    for (QRgb& colour : table)
        if (colour == qRgb(0, 0, 255))
            colour = qRgba(0, 0, 255, 0);
    palette.setColorTable(table);
    const QByteArray rgb = Encoded(Picture(40, 24, QImage::Format_RGB32), "PNG");
    QList<PngChunk> keyed = Chunks(rgb);
    // Inserting at 1 puts tRNS straight after IHDR, ahead of the image data.
    keyed.insert(1, {"tRNS", QByteArray("\x00\xFF\x00\x00\x00\x00", 6)}); // red is transparent
    const QByteArray jpeg = Encoded(Picture(40, 24, QImage::Format_RGB32), "JPEG");
    // gray4.png is hand-made 4-bit gray, all zero. exif.jpg carries a whole JPEG, with its own
    // markers, in an APP1 segment ahead of the real frame.
    return {
        {"gray.png", Encoded(Picture(40, 24, QImage::Format_Grayscale8), "PNG"), 2},
        {"rgb.png", rgb, 2},
        {"palette.png", Encoded(Picture(40, 24, QImage::Format_Indexed8), "PNG"), 2},
        {"mono.png", Encoded(Picture(40, 24, QImage::Format_Mono), "PNG"), 2},
        {"palette-transparent.png", Encoded(palette, "PNG"), 2},
        {"rgb-key.png", Png(keyed), 2},
        {"gray4.png", HandPng(40, 24, 4, 0), 2},
        {"rgb.jpg", jpeg, 40},
        {"gray.jpg", Encoded(Picture(40, 24, QImage::Format_Grayscale8), "JPEG"), 40},
        {"progressive.jpg", Encoded(Picture(40, 24, QImage::Format_RGB32), "JPEG", true), 40},
        {"exif.jpg",
         WithSegmentAfterStart(
             jpeg, Segment(0xE1, QByteArray("Exif\0\0", 6) + Encoded(Picture(8, 8, QImage::Format_RGB32), "JPEG"))),
         40},
    };
}

// Composites the pixel over white: alpha 0 gives 255, alpha 255 gives the colour itself, and red 0
// at alpha 128 gives (0 + 255 × 127) / 255 = 127.
QColor OnWhite(QRgb pixel)
{
    const int a = qAlpha(pixel);
    const auto mix = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
    return QColor(mix(qRed(pixel)), mix(qGreen(pixel)), mix(qBlue(pixel)));
}

TEST_F(ImageFileTest, EveryColourFormPassesQpdfAndRenders)
{
    const QList<Form> forms = EveryForm();
    // Runs once with compressed streams and once without; the setting stays as last set.
    for (const bool compress : {true, false}) {
        zlib::SetCompressionEnabled(compress);
        fpdf pdf("p", "pt", "a4");
        pdf.AddPage();
        for (int i = 0; i < forms.size(); ++i)
            pdf.Image(Save(forms[i].name, forms[i].bytes), 20 + (i % 4) * 60, 20 + (i / 4) * 40);
        ASSERT_TRUE(seam.messages.isEmpty()) << seam.messages.join('\n').toStdString();
        const QString path = Path(compress ? "forms-z.pdf" : "forms.pdf");
        pdf.Output(path, "F");

        const auto check = RunTool("qpdf", {"--check", path});
        EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
        EXPECT_FALSE(check.output.contains("WARNING")) << check.output.toStdString();
        const auto list = RunTool("pdfimages", {"-list", path});
        // pdfimages -list prints two header lines before one line per image.
        EXPECT_EQ(list.output.count("\n") - 2, forms.size()) << list.output.toStdString();

        const QString stem = path.chopped(4);
        // At 72 dpi one point is one pixel, so page pixels line up with the placement offsets used
        // above.
        const auto render = RunTool("pdftoppm", {"-r", "72", "-png", "-singlefile", path, stem});
        ASSERT_EQ(render.exitCode, 0) << render.output.toStdString();
        const QImage page(stem + ".png");
        ASSERT_FALSE(page.isNull());
        for (int i = 0; i < forms.size(); ++i) {
            // Qt's own decoding, converted to ARGB32, is the reference, with alpha kept for
            // compositing.
            const QImage source = QImage::fromData(forms[i].bytes).convertToFormat(QImage::Format_ARGB32);
            // The centres of the 4 x 4 blocks of the test picture, away from
            // the edges where viewers smooth.
            for (int bx = 2; bx < 40; bx += 4) {
                for (int by = 2; by < 24; by += 4) {
                    const QColor want = OnWhite(source.pixel(bx, by));
                    const QColor got = page.pixelColor(20 + (i % 4) * 60 + bx, 20 + (i / 4) * 40 + by);
                    const int diff = std::max({std::abs(want.red() - got.red()), std::abs(want.green() - got.green()),
                                               std::abs(want.blue() - got.blue())});
                    // ASSERT stops at the first pixel that is off by more than the form's
                    // tolerance.
                    ASSERT_LE(diff, forms[i].tolerance)
                        << forms[i].name.toStdString() << " at " << bx << "," << by << (compress ? " compressed" : "")
                        << ": want " << want.name().toStdString() << " got " << got.name().toStdString();
                }
            }
        }
    }
}

} // namespace
