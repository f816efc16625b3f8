// Image records, image objects and the pictures of rada.
#include "PdfTestSupport.h"

#include <QImage>

using pdftest::PdfTest;

namespace {

ImageInfo PaletteImage(int entries)
{
    ImageInfo image;
    image.key = "palette.png";
    image.w = 16;
    image.h = 8;
    image.cs = "indexed";
    image.bpc = 8;
    image.f = "FlateDecode";
    image.parms = "/DecodeParms <</Predictor 15 /Colors 1 /BitsPerComponent 8 /Columns 16>>";
    image.pal = QByteArray(entries * 3, '\x7f');
    image.trns = {"3"};
    // These eight bytes are only carried through. The dictionary's /Length 8 comes from their
    // count.
    image.data = QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    return image;
}

// A writer whose compression always fails.
class FailingCompression : public fpdf {
public:
    using fpdf::fpdf;

protected:
    // An empty result counts as failed compression. The test expects the writer then to keep the
    // stream as it is, without a filter.
    QByteArray gzcompress(const QByteArray&) override { return {}; }
};

} // namespace

// Images are numbered from 1 in the order they are registered. FindImage matches keys without
// regard to case. An unknown key gives null.
TEST_F(PdfTest, PaletteCmykAndMaskedImagesBecomeXObjects)
{
    fpdf pdf("p", "pt", "a4");
    pdf.AddPage();
    EXPECT_EQ(pdf.RegisterImage(PaletteImage(256)), 1);
    ImageInfo cmyk;
    cmyk.key = "photo.jpg";
    cmyk.w = 4;
    cmyk.h = 2;
    cmyk.cs = "DeviceCMYK";
    cmyk.f = "DCTDecode";
    // Each transparency value becomes a pair in /Mask: three values give [255 255 0 0 0 0].
    cmyk.trns = {"255", "0", "0"};
    cmyk.data = QByteArray(10, '\xff');
    EXPECT_EQ(pdf.RegisterImage(cmyk), 2);
    ASSERT_NE(pdf.FindImage("PHOTO.JPG"), nullptr);
    EXPECT_EQ(pdf.FindImage("PHOTO.JPG")->i, 2);
    EXPECT_EQ(pdf.FindImage("other.jpg"), nullptr);
    pdf.Close();

    const auto objects = pdftest::Objects(pdf.buffer);
    // Page 3/4, then the palette image 5 with its palette 6, then 7.
    EXPECT_EQ(objects.at(5).dictionary, "<</Type /XObject\n/Subtype /Image\n/Width 16\n/Height 8\n"
                                        "/ColorSpace [/Indexed /DeviceRGB 255 6 0 R]\n/BitsPerComponent 8\n"
                                        "/Filter /FlateDecode\n"
                                        "/DecodeParms <</Predictor 15 /Colors 1 /BitsPerComponent 8 /Columns 16>>\n"
                                        "/Mask [3 3]\n/Length 8>>");
    // With compression off, the palette is written raw: 256 entries of 3 bytes give 768.
    EXPECT_EQ(objects.at(6).dictionary, "<</Length 768>>");
    EXPECT_EQ(objects.at(6).stream, QByteArray(768, '\x7f'));
    EXPECT_EQ(objects.at(7).dictionary, "<</Type /XObject\n/Subtype /Image\n/Width 4\n/Height 2\n"
                                        "/ColorSpace /DeviceCMYK\n/Decode [1 0 1 0 1 0 1 0]\n/BitsPerComponent 8\n"
                                        "/Filter /DCTDecode\n/Mask [255 255 0 0 0 0]\n/Length 10>>");
    // The page resources list each image as /I plus its number, pointing at its XObject.
    EXPECT_TRUE(objects.at(2).dictionary.contains("/XObject <<\n/I1 5 0 R\n/I2 7 0 R\n>>"));
}

TEST_F(PdfTest, CompressedPaletteAndFailedCompression)
{
    zlib::SetCompressionEnabled(true);
    fpdf pdf("p", "pt", "a4");
    pdf.RegisterImage(PaletteImage(4));
    pdf.Close();
    const auto objects = pdftest::Objects(pdf.buffer);
    // Compressed, the palette stream gets a filter. Inflating it gives back 4 entries of 3 bytes,
    // 12 in all.
    EXPECT_TRUE(objects.at(6).dictionary.startsWith("<</Filter /FlateDecode /Length "));
    EXPECT_EQ(pdftest::Inflate(objects.at(6).stream), QByteArray(12, '\x7f'));
    EXPECT_TRUE(objects.at(5).dictionary.contains("/ColorSpace [/Indexed /DeviceRGB 3 6 0 R]"));

    // A stream that cannot be compressed is written plain, never empty.
    FailingCompression failing("p", "pt", "a4");
    // Compression must still be on from the earlier call, or the failing override would never be
    // called.
    ASSERT_TRUE(failing.Compress);
    failing.AddPage();
    // Text gives the page a stream with content, so the plain copy below can be compared with it.
    failing.Text(10, 10, "kept");
    failing.RegisterImage(PaletteImage(4));
    failing.Close();
    const auto plain = pdftest::Objects(failing.buffer);
    // The page content is written raw: no /Filter, and a length equal to the page's bytes.
    EXPECT_EQ(plain.at(4).dictionary, "<</Length " + QByteArray::number(failing.pages[1].size()) + ">>");
    EXPECT_EQ(plain.at(4).stream, failing.pages[1]);
    EXPECT_EQ(plain.at(6).dictionary, "<</Length 12>>");
}

// Placement flips y against the A4 height of 841.89. For 20 down and a height of 200, that gives
// 841.89 - 20 - 200 = 621.89. A height of 0 follows from the width and the 3:2 picture, giving
// 200. Both at 0 take the pixel size. Width 0 with height 100 gives width 150. A negative width is
// used as given.
TEST_F(PdfTest, PicturesArePlacedAsJpegImages)
{
    rada pdf("p", "pt", "a4");
    pdf.AddPage();
    QImage picture(600, 400, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const struct {
        double x, y, width, height;
        const char* line;
    } cases[] = {
        {10, 20, 300, 0, "q 300.00 0 0 200.00 10.00 621.89 cm /I1 Do Q"},
        {0, 0, 0, 0, "q 600.00 0 0 400.00 0.00 441.89 cm /I2 Do Q"},
        {0, 0, 0, 100, "q 150.00 0 0 100.00 0.00 741.89 cm /I3 Do Q"},
        {5, 5, -50, 20, "q -50.00 0 0 20.00 5.00 816.89 cm /I4 Do Q"},
    };
    for (const auto& c : cases) {
        pdf.Image(picture, c.x, c.y, c.width, c.height);
        EXPECT_EQ(LastLine(pdf), c.line);
    }
    ASSERT_EQ(pdf.Images.size(), 4u);
    EXPECT_EQ(pdf.PicCount, 4);
    const ImageInfo& second = pdf.Images[1];
    // Each picture gets a key made from a running count and the .jpg ending.
    EXPECT_EQ(second.key, "PDFPicture2.jpg");
    EXPECT_EQ(second.i, 2);
    EXPECT_EQ(second.w, 600);
    EXPECT_EQ(second.h, 400);
    EXPECT_EQ(second.cs, "DeviceRGB");
    EXPECT_EQ(second.f, "DCTDecode");
    EXPECT_TRUE(second.data.startsWith("\xff\xd8"));
    const QImage decoded = QImage::fromData(second.data, "JPG");
    EXPECT_EQ(decoded.size(), QSize(600, 400));
    EXPECT_FALSE(decoded.isGrayscale());

    // A null image cannot be encoded: a message is reported and no image record is added.
    pdf.Image(QImage(), 0, 0, 10, 10);
    EXPECT_EQ(seam.messages, QStringList{"Picture could not be encoded as JPEG"});
    EXPECT_EQ(pdf.Images.size(), 4u);
}

TEST_F(PdfTest, PictureForAHighResolutionScreenKeepsEveryPixel)
{
    rada pdf("p", "pt", "a4");
    pdf.AddPage();
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.setDevicePixelRatio(2);
    pdf.Image(picture, 0, 0, 0, 0);
    // Despite a device pixel ratio of 2, the 40 by 20 pixels are placed as 40 by 20 points: 841.89
    // - 20 = 821.89.
    EXPECT_EQ(LastLine(pdf), "q 40.00 0 0 20.00 0.00 821.89 cm /I1 Do Q");
    const QImage decoded = QImage::fromData(pdf.Images.back().data, "JPG");
    ASSERT_EQ(decoded.size(), QSize(40, 20));
    // Pixels are sampled one pixel inside each corner. The loose thresholds allow for lossy JPEG
    // colours.
    for (const QPoint corner : {QPoint(1, 1), QPoint(38, 1), QPoint(1, 18), QPoint(38, 18)}) {
        const QColor pixel = decoded.pixelColor(corner);
        EXPECT_GT(pixel.red(), 200) << corner.x() << "," << corner.y();
        EXPECT_LT(pixel.green(), 60) << corner.x() << "," << corner.y();
        EXPECT_LT(pixel.blue(), 60) << corner.x() << "," << corner.y();
    }
}
