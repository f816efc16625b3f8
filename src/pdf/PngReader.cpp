#include "pdf/PngReader.h"

#include <zlib.h>

#include <cmath>

namespace PngReader {

namespace {

constexpr char Signature[] = "\x89PNG\r\n\x1a\n";

QString ColourSpace(int colourType)
{
    switch (colourType) {
    case 0:
        return QStringLiteral("DeviceGray");
    case 2:
        return QStringLiteral("DeviceRGB");
    case 3:
        return QStringLiteral("Indexed");
    default:
        return {};
    }
}

// The transparent colour key of a tRNS chunk. A chunk too short for its
// colour type gives no key rather than a key made up of missing bytes.
QStringList ColourKeys(const QByteArray& chunk, int colourType)
{
    QStringList keys;
    const auto at = [&](int i) { return QString::number(static_cast<quint8>(chunk[i])); };
    if (colourType == 0 && chunk.size() >= 2) {
        keys << at(1);
    } else if (colourType == 2 && chunk.size() >= 6) {
        keys << at(1) << at(3) << at(5);
    } else if (colourType == 3) {
        const qsizetype zero = chunk.indexOf('\0');
        if (zero >= 0)
            keys << QString::number(zero);
    }
    return keys;
}

// The CRC that closes a chunk, over its type and payload.
bool CrcMatches(const QByteArray& typeAndPayload, const QByteArray& stored)
{
    if (stored.size() != 4)
        return false;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typeAndPayload.constData()), uInt(typeAndPayload.size()));
    const quint32 expected = quint32(quint8(stored[0])) << 24 | quint32(quint8(stored[1])) << 16 |
                             quint32(quint8(stored[2])) << 8 | quint32(quint8(stored[3]));
    return quint32(crc) == expected;
}

} // namespace

ImageFileResult Read(const QByteArray& bytes, const QString& fileName)
{
    ImageFileBytes file(bytes);
    if (file.Read(8) != QByteArray(Signature, 8))
        return ImageFileResult::Failure("Not a PNG file: ", fileName);

    file.Skip(4);
    if (file.Read(4) != "IHDR" || file.Remaining() < 13)
        return ImageFileResult::Failure("Incorrect PNG file: ", fileName);
    const QByteArray header = bytes.mid(12, 4 + 13); // type and fields, what the CRC covers
    const qint32 width = *file.Int32();
    const qint32 height = *file.Int32();
    const int bitDepth = *file.Byte();
    if (bitDepth > 8)
        return ImageFileResult::Failure("16-bit depth not supported: ", fileName);
    const int colourType = *file.Byte();
    const QString cs = ColourSpace(colourType);
    if (cs.isEmpty())
        return ImageFileResult::Failure("Alpha channel not supported: ", fileName);
    if (*file.Byte() != 0)
        return ImageFileResult::Failure("Unknown compression method: ", fileName);
    if (*file.Byte() != 0)
        return ImageFileResult::Failure("Unknown filter method: ", fileName);
    if (*file.Byte() != 0)
        return ImageFileResult::Failure("Interlacing not supported: ", fileName);
    // PNG allows sizes from 1 to 2^31-1 and only these depths; anything else
    // would give the document an image no viewer can draw.
    const bool depthValid = bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    if (width <= 0 || height <= 0 || !depthValid || !CrcMatches(header, file.Read(4)))
        return ImageFileResult::Failure("Incorrect PNG file: ", fileName);

    ImageInfo image;
    image.w = width;
    image.h = height;
    image.cs = cs;
    image.bpc = bitDepth;
    image.f = QStringLiteral("FlateDecode");
    image.parms = QStringLiteral("/DecodeParms <</Predictor 15 /Colors %1 /BitsPerComponent %2 /Columns %3>>")
                      .arg(colourType == 2 ? 3 : 1)
                      .arg(bitDepth)
                      .arg(width);

    // The chunk walk. A file that ends after a whole chunk, before IEND,
    // keeps what was read; a chunk that runs past the end of the file or
    // whose CRC does not match is damage, and nothing of it is drawn.
    while (!file.AtEnd()) {
        const std::optional<qint32> length = file.Int32();
        const QByteArray type = file.Read(4);
        if (!length || *length < 0 || type.size() < 4)
            return ImageFileResult::Failure("Incorrect PNG file: ", fileName);
        if (type == "IEND")
            break;
        if (file.Remaining() < qsizetype(*length) + 4)
            return ImageFileResult::Failure("Incorrect PNG file: ", fileName);
        const bool used = type == "PLTE" || type == "tRNS" || type == "IDAT";
        if (!used) {
            file.Skip(qint64(*length) + 4);
            continue;
        }
        const QByteArray payload = file.Read(*length);
        if (!CrcMatches(type + payload, file.Read(4)))
            return ImageFileResult::Failure("Incorrect PNG file: ", fileName);
        if (type == "PLTE")
            image.pal = payload;
        else if (type == "tRNS")
            image.trns = ColourKeys(payload, colourType);
        else
            image.data += payload;
    }

    if (colourType == 3 && image.pal.isEmpty())
        return ImageFileResult::Failure("Missing palette in ", fileName);
    // The palette's highest index must be a whole number below 256, and an
    // image without any pixel data cannot be drawn. Deflate expands data at
    // most 1032 times: a size that the image data could never fill is a
    // damaged or forged header, which would make viewers reserve memory for
    // pixels that are not there.
    const bool paletteValid = colourType != 3 || (image.pal.size() % 3 == 0 && image.pal.size() <= 768);
    const double rowBytes = 1 + std::ceil(double(width) * bitDepth * (colourType == 2 ? 3 : 1) / 8);
    const bool sizeFillable = double(height) * rowBytes <= 1032.0 * (double(image.data.size()) + 1);
    if (!paletteValid || image.data.isEmpty() || !sizeFillable)
        return ImageFileResult::Failure("Incorrect PNG file: ", fileName);
    return {image, {}};
}

} // namespace PngReader
