/*
 * Tests the JPEG reader on files that Qt encodes and on copies of them with bytes changed at known
 * distances from the frame header. FrameOffset finds the frame header's precision byte in an
 * encoded file. From there, frame+1 and +2 hold the height, +3 and +4 the width, and +5 the
 * component count. ReadOk fails the test on any message, so each positive case only checks fields.
 * The negative cases expect one fixed message that names the file.
 */
#include "pdf/JpegReader.h"
#include "ImageFixtures.h"

#include <gtest/gtest.h>

using namespace imagefixtures;

namespace {

// The name appears, as given, at the end of every failure message checked below.
const QString Name = QStringLiteral("Foto.JPG");

ImageInfo ReadOk(const QByteArray& bytes)
{
    return ExpectImage(JpegReader::Read(bytes, Name));
}

QByteArray Rgb(int width = 33, int height = 21, bool progressive = false)
{
    return Encoded(Picture(width, height, QImage::Format_RGB32), "JPEG", progressive);
}

TEST(JpegReader, BaselineAndProgressiveFiles)
{
    for (const bool progressive : {false, true}) {
        const QByteArray jpeg = Rgb(33, 21, progressive);
        // The marker code sits three bytes before the precision byte, ahead of the two length
        // bytes. 0xC0 is the baseline frame marker and 0xC2 the progressive one, so this checks
        // that Qt really wrote each form.
        ASSERT_EQ(static_cast<quint8>(jpeg[FrameOffset(jpeg) - 3]), progressive ? 0xC2 : 0xC0);
        const ImageInfo image = ReadOk(jpeg);
        EXPECT_EQ(image.w, 33);
        EXPECT_EQ(image.h, 21);
        EXPECT_EQ(image.bpc, 8);
        EXPECT_EQ(image.cs, "DeviceRGB");
        EXPECT_EQ(image.f, "DCTDecode");
        // The image data is the file itself, unchanged; the reader passes the bytes to the PDF as
        // they are.
        EXPECT_EQ(image.data, jpeg);
        EXPECT_TRUE(image.parms.isEmpty());
        EXPECT_TRUE(image.pal.isEmpty());
        EXPECT_TRUE(image.trns.isEmpty());
    }
}

TEST(JpegReader, ColourSpaceAndPrecisionFromFrameHeader)
{
    const QByteArray rgb = Rgb();
    const qsizetype frame = FrameOffset(rgb);
    struct Case {
        const char* name;
        QByteArray jpeg;
        QString cs;
        int bpc;
    };
    // Component count 4 gives DeviceCMYK and 2 gives DeviceGray. A precision byte of 12 is copied
    // through as 12 bits per component.
    const Case cases[] = {
        {"Qt gray", Encoded(Picture(9, 9, QImage::Format_Grayscale8), "JPEG"), "DeviceGray", 8},
        {"four components", WithByte(rgb, frame + 5, 4), "DeviceCMYK", 8},
        {"two components", WithByte(rgb, frame + 5, 2), "DeviceGray", 8},
        {"twelve bits", WithByte(rgb, frame, 12), "DeviceRGB", 12},
    };
    for (const Case& c : cases) {
        const ImageInfo image = ReadOk(c.jpeg);
        EXPECT_EQ(image.cs, c.cs) << c.name;
        EXPECT_EQ(image.bpc, c.bpc) << c.name;
    }
}

TEST(JpegReader, SizesUpTo65535AreUnsigned)
{
    QByteArray jpeg = Rgb();
    const qsizetype frame = FrameOffset(jpeg);
    // Four bytes from frame+1 are set: height FF FF and width FF FE, both big-endian. They must
    // read as 65535 and 65534, not as negative numbers.
    jpeg.replace(frame + 1, 4, QByteArray("\xFF\xFF\xFF\xFE", 4));
    const ImageInfo image = ReadOk(jpeg);
    EXPECT_EQ(image.h, 65535);
    EXPECT_EQ(image.w, 65534);
}

TEST(JpegReader, DataIsTheWholeFileWithLeadingAndTrailingBytes)
{
    // The reader finds the image despite bytes before the start marker and after the end. The data
    // still keeps those bytes.
    const QByteArray jpeg = "leading text" + Rgb() + "trailing bytes";
    const ImageInfo image = ReadOk(jpeg);
    EXPECT_EQ(image.data, jpeg);
    EXPECT_EQ(image.w, 33);
}

// A camera's EXIF segment carries a thumbnail, a JPEG of its own with start,
// frame header and end markers; the segment is skipped by its length so the
// main frame is found.
TEST(JpegReader, SkipsSegmentsAheadOfTheFrameByTheirLength)
{
    const QByteArray thumbnail = Encoded(Picture(7, 5, QImage::Format_RGB32), "JPEG");
    const QByteArray exif = Segment(0xE1, QByteArray("Exif\0\0", 6) + thumbnail);
    // The comment segment carries bytes that a plain marker search would take for a frame header.
    // The expected 33 by 21 shows that both segments are passed over by their lengths.
    const QByteArray comment = Segment(0xFE, QByteArray("\xFF\xC0\x00\x11\x08\x00\x01\x00\x01\x03", 10));
    const QByteArray jpeg = WithSegmentAfterStart(Rgb(), exif + comment);
    const ImageInfo image = ReadOk(jpeg);
    EXPECT_EQ(image.w, 33);
    EXPECT_EQ(image.h, 21);
    EXPECT_EQ(image.data, jpeg);
}

TEST(JpegReader, FillBytesBeforeMarkersArePassedOver)
{
    QByteArray jpeg = Rgb();
    // The frame marker's 0xFF lies four bytes before the precision byte. Fill bytes are inserted
    // there and also right after the start-of-image marker at offset 2.
    const qsizetype frameMarker = FrameOffset(jpeg) - 4;
    jpeg.insert(frameMarker, QByteArray(3, '\xFF'));
    jpeg.insert(2, QByteArray(2, '\xFF'));
    EXPECT_EQ(ReadOk(jpeg).w, 33);
}

TEST(JpegReader, MarkerScan)
{
    const QByteArray bytes("\x12\xFF\x00\x34\xFF\xFF\xFF\xE0\x01\xFF\xD9", 11);
    ImageFileBytes file(bytes);
    EXPECT_EQ(JpegReader::jpegnextmarker(file), 0xE0) << "stuffed zero and fill bytes passed over";
    // After the first call, the position is just past the marker code, so the next call scans on
    // from there.
    EXPECT_EQ(file.Position(), 8);
    EXPECT_EQ(JpegReader::jpegnextmarker(file), 0xD9);
    // With no marker left before the end, the scan returns no value instead of reading past the
    // bytes.
    EXPECT_EQ(JpegReader::jpegnextmarker(file), std::nullopt) << "end of the file";
}

TEST(JpegReader, GetImageSize)
{
    const std::optional<JpegReader::ImageSize> size = JpegReader::GetImageSize(Rgb(40, 30));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->bits, 8);
    EXPECT_EQ(size->width, 40);
    EXPECT_EQ(size->height, 30);
    // Three channels for an RGB file; the size comes straight from the frame header.
    EXPECT_EQ(size->channels, 3);
}

// Files that are no JPEG or are damaged ahead of the frame header end in the
// reader's message, never in a crash or a scan past the end.
TEST(JpegReader, MissingOrIncorrectFiles)
{
    const QByteArray rgb = Rgb();
    const qsizetype frame = FrameOffset(rgb);
    QByteArray shortSegment = rgb;
    // Bytes 4 and 5 are the length of the first segment after the start marker. A length of 1 is
    // below the two bytes that the length field itself takes.
    shortSegment.replace(4, 2, QByteArray("\x00\x01", 2));
    struct Case {
        const char* name;
        QByteArray jpeg;
    };
    const Case cases[] = {
        {"empty file", {}},
        {"png file", Encoded(Picture(8, 8, QImage::Format_RGB32), "PNG")},
        {"no marker at all", QByteArray(100, 'x')},
        {"first marker not start of image", QByteArray("\xFF\xE0", 2) + rgb},
        {"start then end of image", QByteArray("\xFF\xD8\xFF\xD9", 4) + rgb.mid(2)},
        {"second start of image", QByteArray("\xFF\xD8", 2) + rgb},
        {"marker scan without an end", QByteArray("\xFF\xD8", 2) + QByteArray(5000, '\x11')},
        {"cut before the frame header", rgb.left(frame - 4)},
        {"cut inside the frame header", rgb.left(frame + 3)},
        {"segment length below two", shortSegment},
        {"segment running past the end", rgb.left(4) + QByteArray("\xFF\xF0", 2) + rgb.mid(6)},
        {"height zero", WithByte(WithByte(rgb, frame + 1, 0), frame + 2, 0)},
        {"width zero", WithByte(WithByte(rgb, frame + 3, 0), frame + 4, 0)},
    };
    for (const Case& c : cases) {
        const ImageFileResult result = JpegReader::Read(c.jpeg, Name);
        EXPECT_FALSE(result.image.has_value()) << c.name;
        // Every kind of failure yields the same message and no image.
        EXPECT_EQ(result.message, "Missing or incorrect image file: Foto.JPG") << c.name;
    }
}

} // namespace
