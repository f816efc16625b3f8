/*
 * Builds the images and byte streams that the image tests feed to the readers. Picture paints a
 * fixed pattern, and Encoded runs Qt's writer over it. Chunks and Png take a PNG apart into chunks
 * and put it back together with fresh CRCs, so edited files still pass the checksum; Ihdr and
 * HandPng assemble PNGs from scratch. FrameOffset, Segment and WithSegmentAfterStart find and
 * insert JPEG segments. Each helper returns a new byte array and leaves its input as it was.
 */
#include "ImageFixtures.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>
#include <zlib.h>

namespace imagefixtures {

// On failure the test is marked failed but goes on with a default ImageInfo.
ImageInfo ExpectImage(const ImageFileResult& result)
{
    EXPECT_TRUE(result.image.has_value()) << result.message.toStdString();
    EXPECT_TRUE(result.message.isEmpty());
    return result.image.value_or(ImageInfo{});
}

QByteArray Encoded(const QImage& image, const char* format, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    // qFatal aborts the run when the writer fails.
    if (!writer.write(image))
        qFatal("cannot encode the test picture");
    return bytes;
}

QImage Picture(int width, int height, QImage::Format format)
{
    QImage rgb(width, height, QImage::Format_RGB32);
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::white};
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            rgb.setPixelColor(x, y, colours[(x / 4 + y / 4) % 4]);
    // ThresholdDither keeps the blocks solid in the indexed, gray and mono forms.
    return rgb.convertToFormat(format, Qt::ThresholdDither);
}

QList<PngChunk> Chunks(const QByteArray& png)
{
    QList<PngChunk> chunks;
    // Starts past the 8-byte signature. Each chunk is a 4-byte big-endian length, a 4-byte type,
    // the payload and a 4-byte CRC, hence the step of 12 + length.
    qsizetype pos = 8;
    while (pos + 8 <= png.size()) {
        const auto b = [&](qsizetype i) { return static_cast<quint32>(static_cast<quint8>(png[pos + i])); };
        const qsizetype length = b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
        chunks.append({png.mid(pos + 4, 4), png.mid(pos + 8, length)});
        pos += 12 + length;
    }
    return chunks;
}

static QByteArray BigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (24 - 8 * i));
    return bytes;
}

QByteArray Png(const QList<PngChunk>& chunks)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    for (const PngChunk& chunk : chunks) {
        const QByteArray body = chunk.type + chunk.payload;
        png += BigEndian32(static_cast<quint32>(chunk.payload.size())) + body;
        // The CRC covers the type and payload but not the length, as PNG requires.
        png += BigEndian32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), body.size()));
    }
    return png;
}

QByteArray Ihdr(int width, int height, int depth, int colourType, int interlace)
{
    QByteArray payload = BigEndian32(width) + BigEndian32(height);
    payload += static_cast<char>(depth);
    payload += static_cast<char>(colourType);
    // The compression and filter method bytes are both zero.
    payload += QByteArray(2, '\0');
    payload += static_cast<char>(interlace);
    return payload;
}

QByteArray HandPng(int width, int height, int depth, int colourType, const QList<PngChunk>& extra)
{
    const int colours = colourType == 2 ? 3 : 1;
    // Each row is one filter byte plus the packed samples, rounded up: 40 pixels of 4-bit gray
    // give 1 + (160 + 7) / 8 = 21 bytes.
    const qsizetype rowBytes = 1 + (qsizetype(width) * depth * colours + 7) / 8;
    // All-zero rows mean filter type none and black pixels.
    const QByteArray raw(rowBytes * height, '\0');
    QByteArray compressed = qCompress(raw).mid(4); // Qt prefixes the length
    QList<PngChunk> chunks{{"IHDR", Ihdr(width, height, depth, colourType)}};
    chunks += extra;
    chunks += {{"IDAT", compressed}, {"IEND", {}}};
    return Png(chunks);
}

QByteArray IdatData(const QByteArray& png)
{
    QByteArray data;
    for (const PngChunk& chunk : Chunks(png))
        if (chunk.type == "IDAT")
            data += chunk.payload;
    return data;
}

QByteArray WithByte(QByteArray bytes, qsizetype offset, char value)
{
    bytes[offset] = value;
    return bytes;
}

QByteArray WithHeaderByte(const QByteArray& png, qsizetype offset, char value)
{
    // Re-chunking after the edit recomputes every CRC, so the changed byte is read as intended
    // rather than failing the checksum.
    return Png(Chunks(WithByte(png, offset, value)));
}

qsizetype FrameOffset(const QByteArray& jpeg)
{
    for (qsizetype i = 0; i + 1 < jpeg.size(); ++i) {
        const auto code = static_cast<quint8>(jpeg[i + 1]);
        // 0xC0 and 0xC2 are the baseline and progressive start-of-frame markers; the first one
        // found wins.
        if (static_cast<quint8>(jpeg[i]) == 0xFF && (code == 0xC0 || code == 0xC2))
            return i + 4;
    }
    return -1;
}

QByteArray Segment(int marker, const QByteArray& payload)
{
    QByteArray segment;
    segment += '\xFF';
    segment += static_cast<char>(marker);
    // The length counts its own two bytes but not the marker.
    const auto length = static_cast<quint16>(payload.size() + 2);
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    return segment + payload;
}

QByteArray WithSegmentAfterStart(const QByteArray& jpeg, const QByteArray& segment)
{
    // The segment goes straight after the two-byte start-of-image marker.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace imagefixtures
