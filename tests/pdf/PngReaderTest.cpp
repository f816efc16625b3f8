/*
 * Tests PngReader::Read on PNG files that Qt encodes and on files built chunk by chunk with the
 * fixtures. Each successful read is checked field by field: size, colour space, depth,
 * DecodeParms, raw image data, palette and transparency keys. Each failing read is checked by its
 * message. Every read uses the same Name, so each expected message is a fixed prefix followed by
 * Name.
 */
#include "pdf/PngReader.h"
#include "ImageFixtures.h"
#include "PdfTestSupport.h"

#include <gtest/gtest.h>

using namespace imagefixtures;

namespace {

const QString Name = QStringLiteral("pictures/Bild 1.png");

ImageInfo ReadOk(const QByteArray& bytes)
{
    return ExpectImage(PngReader::Read(bytes, Name));
}

// Records a non-fatal failure if an image came back, and returns the message either way.
QString Message(const QByteArray& png)
{
    const ImageFileResult result = PngReader::Read(png, Name);
    EXPECT_FALSE(result.image.has_value());
    return result.message;
}

// Drops every chunk of that type and builds the file again from the remaining chunks.
QByteArray WithoutChunk(const QByteArray& png, const QByteArray& type)
{
    QList<PngChunk> chunks = Chunks(png);
    chunks.removeIf([&](const PngChunk& c) { return c.type == type; });
    return Png(chunks);
}

// One colour form: its label, the Qt format to encode, and the colour space, bits per component
// and colour count the reader should report.
struct ColourForm {
    const char* name;
    QImage::Format format;
    QString cs;
    int bpc;
    int colours;
};

// Lets gtest print a parameter by its label.
void PrintTo(const ColourForm& form, std::ostream* os)
{
    *os << form.name;
}

class PngColourForms : public testing::TestWithParam<ColourForm> {};

// Qt's own PNG files in every colour form the reader takes: the record
// describes them, and the data is the complete zlib stream of the rows.
TEST_P(PngColourForms, DescribesQtsFilesAndKeepsTheirData)
{
    const ColourForm form = GetParam();
    const QByteArray png = Encoded(Picture(37, 5, form.format), "PNG");
    const ImageInfo image = ReadOk(png);
    EXPECT_EQ(image.w, 37);
    EXPECT_EQ(image.h, 5);
    EXPECT_EQ(image.cs, form.cs);
    EXPECT_EQ(image.bpc, form.bpc);
    EXPECT_EQ(image.f, "FlateDecode");
    EXPECT_EQ(image.parms, QStringLiteral("/DecodeParms <</Predictor 15 /Colors %1 /BitsPerComponent %2 /Columns 37>>")
                               .arg(form.colours)
                               .arg(form.bpc));
    // The reader keeps the IDAT bytes as they are. Predictor 15 tells the PDF side to undo PNG's
    // per-row filters.
    EXPECT_EQ(image.data, IdatData(png));
    // Each row has one filter byte plus the pixel bits rounded up to whole bytes. For Mono: 1 +
    // (37·1·1 + 7)/8 = 6, so 30 bytes for 5 rows. For Rgb: 1 + (888 + 7)/8 = 112.
    const qsizetype rowBytes = 1 + (37 * form.bpc * form.colours + 7) / 8;
    EXPECT_EQ(pdftest::Inflate(image.data).size(), rowBytes * 5);
    // A palette comes back only for the forms read as Indexed, and that includes Mono.
    EXPECT_EQ(image.pal.isEmpty(), form.cs != "Indexed");
    EXPECT_TRUE(image.trns.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Qt, PngColourForms,
                         testing::Values(ColourForm{"Gray8", QImage::Format_Grayscale8, "DeviceGray", 8, 1},
                                         ColourForm{"Rgb", QImage::Format_RGB32, "DeviceRGB", 8, 3},
                                         ColourForm{"Palette8", QImage::Format_Indexed8, "Indexed", 8, 1},
                                         ColourForm{"Mono", QImage::Format_Mono, "Indexed", 1, 1}),
                         [](const auto& info) { return info.param.name; });

TEST(PngReader, PaletteHoldsThreeBytesPerEntry)
{
    const ImageInfo image = ReadOk(Encoded(Picture(16, 16, QImage::Format_Indexed8), "PNG"));
    // Each palette entry is three bytes, and the picture uses at least four colours.
    ASSERT_EQ(image.pal.size() % 3, 0);
    EXPECT_GE(image.pal.size(), 4 * 3);
    EXPECT_TRUE(image.pal.contains(QByteArray("\xFF\x00\x00", 3))) << "red of the stripes";
}

TEST(PngReader, DecodeParametersOfSmallDepths)
{
    // Colour type 0 (gray) gives one colour, type 2 (truecolour) gives three, and type 3 (indexed)
    // gives one, always with the file's own bit depth.
    EXPECT_EQ(ReadOk(HandPng(17, 3, 4, 0)).parms,
              "/DecodeParms <</Predictor 15 /Colors 1 /BitsPerComponent 4 /Columns 17>>");
    EXPECT_EQ(ReadOk(HandPng(640, 1, 8, 2)).parms,
              "/DecodeParms <</Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns 640>>");
    // 12 bytes of PLTE are four entries.
    const ImageInfo indexed = ReadOk(HandPng(9, 2, 2, 3, {{"PLTE", QByteArray(12, '\x10')}}));
    EXPECT_EQ(indexed.parms, "/DecodeParms <</Predictor 15 /Colors 1 /BitsPerComponent 2 /Columns 9>>");
    EXPECT_EQ(indexed.bpc, 2);
}

TEST(PngReader, TransparencyBecomesColourKey)
{
    struct Case {
        const char* name;
        QByteArray png;
        QStringList keys;
    };
    const QByteArray palette(4 * 3, '\x40');
    // For gray and RGB, tRNS holds 16-bit big-endian samples: 0x00C8 is 200, and 0x000A 0x0014
    // 0x001E are 10, 20 and 30. For a palette, tRNS holds one alpha per entry, and the key is the
    // first entry with alpha 0. A partial alpha such as 0x80 gives no key.
    const Case cases[] = {
        {"gray sample 200", HandPng(4, 4, 8, 0, {{"tRNS", QByteArray("\x00\xC8", 2)}}), {"200"}},
        {"rgb 10 20 30",
         HandPng(4, 4, 8, 2, {{"tRNS", QByteArray("\x00\x0A\x00\x14\x00\x1E", 6)}}),
         {"10", "20", "30"}},
        {"palette entry 3 transparent",
         HandPng(4, 4, 8, 3, {{"PLTE", palette}, {"tRNS", QByteArray("\xFF\xFF\xFF\x00", 4)}}),
         {"3"}},
        {"first of several transparent entries",
         HandPng(4, 4, 8, 3, {{"PLTE", palette}, {"tRNS", QByteArray("\xFF\x00\x80\x00", 4)}}),
         {"1"}},
        {"palette without a transparent entry",
         HandPng(4, 4, 8, 3, {{"PLTE", palette}, {"tRNS", QByteArray("\xFF\x80", 2)}}),
         {}},
        {"gray chunk too short gives no key", HandPng(4, 4, 8, 0, {{"tRNS", QByteArray("\x05", 1)}}), {}},
        {"rgb chunk too short gives no key", HandPng(4, 4, 8, 2, {{"tRNS", QByteArray(4, '\x05')}}), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadOk(c.png).trns, c.keys) << c.name;
}

TEST(PngReader, QtPaletteWithTransparentEntry)
{
    QImage image = Picture(8, 8, QImage::Format_Indexed8);
    QList<QRgb> table = image.colorTable();
    // Entry 2 becomes fully transparent, so Qt's encoder has to write a tRNS chunk for it.
    table[2] = qRgba(0, 0, 255, 0);
    image.setColorTable(table);
    const ImageInfo info = ReadOk(Encoded(image, "PNG"));
    EXPECT_EQ(info.trns, QStringList{"2"});
}

TEST(PngReader, JoinsSplitImageDataAndIgnoresOtherChunks)
{
    const QByteArray png = Encoded(Picture(40, 40, QImage::Format_RGB32), "PNG");
    const QByteArray data = IdatData(png);
    // The last part takes the rest, so the three parts add up to the whole data even when its size
    // is not divisible by three.
    const qsizetype third = data.size() / 3;
    // Ancillary chunks between the IDAT parts, and a chunk after IEND, have to be skipped. The
    // IDAT parts are joined in file order.
    const QList<PngChunk> chunks{{"IHDR", Chunks(png).first().payload},
                                 {"gAMA", QByteArray("\x00\x00\xB1\x8F", 4)},
                                 {"IDAT", data.left(third)},
                                 {"tEXt", "Comment\0between"},
                                 {"IDAT", data.mid(third, third)},
                                 {"tIME", QByteArray(7, '\x01')},
                                 {"IDAT", data.mid(2 * third)},
                                 {"IEND", {}},
                                 {"zzZZ", "after the end"}};
    const ImageInfo image = ReadOk(Png(chunks));
    EXPECT_EQ(image.data, data);
    EXPECT_TRUE(image.pal.isEmpty());
    EXPECT_TRUE(image.trns.isEmpty());
}

TEST(PngReader, TruecolourKeepsSuggestedPalette)
{
    // In a truecolour file PLTE only suggests a palette. It is kept while the colour space stays
    // DeviceRGB.
    const QByteArray palette("\x01\x02\x03\x04\x05\x06", 6);
    const ImageInfo image = ReadOk(HandPng(3, 3, 8, 2, {{"PLTE", palette}}));
    EXPECT_EQ(image.cs, "DeviceRGB");
    EXPECT_EQ(image.pal, palette);
}

// A file that ends after a whole chunk keeps what was read; one that ends
// inside a chunk is damaged, and nothing of it is drawn.
TEST(PngReader, FileCutShortAfterAChunkKeepsWhatWasReadInsideOneIsDamaged)
{
    const QByteArray png = Encoded(Picture(30, 30, QImage::Format_RGB32), "PNG");
    const QByteArray data = IdatData(png);
    // Without IEND, reading stops after the last whole chunk and still gives the complete data.
    EXPECT_EQ(ReadOk(WithoutChunk(png, "IEND")).data, data) << "no IEND";
    // The position just after the IDAT type is where its data starts.
    const qsizetype idatStart = png.indexOf("IDAT") + 4;
    // The first cut falls inside the image data and the second just past its end. The last one
    // lands five bytes into the final 12-byte IEND chunk, inside its type field.
    for (const qsizetype cut : {idatStart + 10, idatStart + data.size() + 2, png.size() - 12 + 5}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(Message(png.left(cut)), "Incorrect PNG file: " + Name);
    }
}

// Every message of the reader, each from a file that reaches it.
TEST(PngReader, Messages)
{
    const QByteArray rgb = Encoded(Picture(8, 8, QImage::Format_RGB32), "PNG");
    QByteArray noHeader = rgb;
    // The first chunk's type is no longer IHDR.
    noHeader.replace("IHDR", "IHDX");
    struct Case {
        const char* name;
        QByteArray png;
        const char* message;
    };
    // A signature is eight bytes, so five can never be one. Colour type 4 is gray with alpha.
    const Case cases[] = {
        {"jpeg file", Encoded(Picture(8, 8, QImage::Format_RGB32), "JPEG"), "Not a PNG file: "},
        {"empty file", {}, "Not a PNG file: "},
        {"signature cut short", rgb.left(5), "Not a PNG file: "},
        {"first chunk not IHDR", noHeader, "Incorrect PNG file: "},
        {"16-bit gray", Encoded(Picture(8, 8, QImage::Format_Grayscale16), "PNG"), "16-bit depth not supported: "},
        {"16-bit with alpha", Encoded(Picture(8, 8, QImage::Format_RGBA64), "PNG"), "16-bit depth not supported: "},
        {"rgb with alpha", Encoded(Picture(8, 8, QImage::Format_ARGB32), "PNG"), "Alpha channel not supported: "},
        {"gray with alpha", WithHeaderByte(rgb, ColourType, 4), "Alpha channel not supported: "},
        {"compression method", WithHeaderByte(rgb, Compression, 1), "Unknown compression method: "},
        {"filter method", WithHeaderByte(rgb, Filter, 1), "Unknown filter method: "},
        {"interlaced", WithHeaderByte(rgb, Interlace, 1), "Interlacing not supported: "},
        {"palette image without PLTE", WithoutChunk(Encoded(Picture(8, 8, QImage::Format_Indexed8), "PNG"), "PLTE"),
         "Missing palette in "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Message(c.png), QString::fromLatin1(c.message) + Name) << c.name;
}

// Outside files may be damaged in any way; each of these ends in a message,
// never in a crash, a hang or an allocation the file's size does not bound.
TEST(PngReader, DamagedFilesEndInMessage)
{
    const QByteArray rgb = Encoded(Picture(8, 8, QImage::Format_RGB32), "PNG");
    // 33 is the 8-byte signature, the 8-byte length and type, 13 bytes of IHDR data and a 4-byte
    // CRC. That is where the next chunk's length begins.
    const qsizetype firstChunkAfterHeader = 8 + 8 + 13 + 4;
    QByteArray negativeLength = rgb;
    // Read as a signed 32-bit number, 0xFFFFFFF0 is −16.
    negativeLength.replace(firstChunkAfterHeader, 4, QByteArray("\xFF\xFF\xFF\xF0", 4));
    struct Case {
        const char* name;
        QByteArray png;
    };
    // Setting the second byte of the height to 0x10 alone makes the height at least 1,048,576
    // rows, far more than an 8×8 file's data holds. A bit depth of 3 is not a valid PNG depth. Ten
    // palette bytes are not whole entries, and 257 entries exceed the 256 limit.
    const Case cases[] = {
        {"chunk length below zero", negativeLength},
        {"cut inside the header", rgb.left(8 + 8 + 6)},
        {"width zero", WithHeaderByte(WithHeaderByte(rgb, Width + 3, 0), Width + 3, 0)},
        {"height zero", WithHeaderByte(rgb, Height + 3, 0)},
        {"width past 2^31-1", WithHeaderByte(rgb, Width, '\x80')},
        {"width 2^31-1 that the data cannot fill", WithHeaderByte(rgb, Width, '\x7F')},
        {"height far beyond the data", WithHeaderByte(rgb, Height + 1, '\x10')},
        {"height past 2^31-1", WithHeaderByte(rgb, Height, '\xFF')},
        {"bit depth 0", WithHeaderByte(rgb, Depth, 0)},
        {"bit depth 3", WithHeaderByte(rgb, Depth, 3)},
        {"no image data", WithoutChunk(rgb, "IDAT")},
        {"nothing after the header", rgb.left(firstChunkAfterHeader)},
        {"palette not whole entries", HandPng(4, 4, 8, 3, {{"PLTE", QByteArray(10, '\x01')}})},
        {"palette over 256 entries", HandPng(4, 4, 8, 3, {{"PLTE", QByteArray(257 * 3, '\x01')}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Message(c.png), "Incorrect PNG file: " + Name) << c.name;
}

// A chunk whose declared length runs past the end of the file, or whose CRC
// does not match its bytes, is damage: the message, and no image.
TEST(PngReader, ChunkLongerThanTheFileOrWithAWrongCrcIsDamaged)
{
    const QByteArray png = Encoded(Picture(8, 8, QImage::Format_RGB32), "PNG");
    const QByteArray indexed = HandPng(4, 4, 8, 3, {{"PLTE", QByteArray(12, '\x01')}, {"tRNS", QByteArray(4, '\x00')}});
    // The length field sits four bytes before the IDAT type, and its data starts eight bytes after
    // the length field.
    const qsizetype idatLength = png.indexOf("IDAT") - 4;
    const auto withLength = [](QByteArray bytes, qsizetype at, const char* length) {
        return bytes.replace(at, 4, QByteArray(length, 4));
    };
    // Flipping the lowest bit of one byte leaves the chunk's CRC no longer matching.
    const auto flipped = [](QByteArray bytes, qsizetype at) {
        bytes[at] = char(bytes[at] ^ 0x01);
        return bytes;
    };
    const qsizetype idatData = idatLength + 8;
    struct Case {
        const char* name;
        QByteArray png;
    };
    // The unknown-chunk case replaces the final 12-byte IEND with a header that declares 64 bytes,
    // none of which follow.
    const Case cases[] = {
        {"image data 2^31-1 long", withLength(png, idatLength, "\x7F\xFF\xFF\xFF")},
        {"image data one byte longer than the file", withLength(png, idatLength, "\x00\x00\x01\x00")},
        {"unknown chunk past the end", png.left(png.size() - 12) + QByteArray("\x00\x00\x00\x40teXt", 8)},
        {"header field flipped", flipped(png, Width + 2)},
        {"image data byte flipped", flipped(png, idatData + 3)},
        {"image data CRC flipped", flipped(png, idatData + IdatData(png).size())},
        {"palette byte flipped", flipped(indexed, indexed.indexOf("PLTE") + 4)},
        {"transparency byte flipped", flipped(indexed, indexed.indexOf("tRNS") + 4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Message(c.png), "Incorrect PNG file: " + Name) << c.name;
    // The same indexed file without a flip reads fine. Its all-zero tRNS makes entry 0 the key, so
    // each failure above comes from the flip alone.
    EXPECT_EQ(ReadOk(indexed).trns, QStringList{QStringLiteral("0")}) << "the undamaged file";
}

} // namespace
