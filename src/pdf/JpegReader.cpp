#include "pdf/JpegReader.h"

namespace JpegReader {

namespace {

constexpr int StartOfImage = 0xD8;
constexpr int EndOfImage = 0xD9;

bool IsStartOfFrame(int marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length and a segment behind them.
bool IsStandalone(int marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

} // namespace

std::optional<int> jpegnextmarker(ImageFileBytes& file)
{
    for (;;) {
        std::optional<quint8> byte;
        do {
            byte = file.Byte();
            if (!byte)
                return std::nullopt;
        } while (*byte != 0xFF);
        // Any number of 0xFF may stand before a marker code as fill.
        do {
            byte = file.Byte();
            if (!byte)
                return std::nullopt;
        } while (*byte == 0xFF);
        if (*byte != 0)
            return *byte;
    }
}

std::optional<ImageSize> GetImageSize(const QByteArray& bytes)
{
    ImageFileBytes file(bytes);
    if (jpegnextmarker(file) != StartOfImage)
        return std::nullopt;
    // Segments are skipped by their length, so that an EXIF thumbnail or any
    // other payload ahead of the frame header is never taken for markers.
    // Between segments and in entropy-coded data the scan goes on byte by byte.
    for (;;) {
        const std::optional<int> marker = jpegnextmarker(file);
        if (!marker || *marker == StartOfImage || *marker == EndOfImage)
            return std::nullopt;
        if (IsStandalone(*marker))
            continue;
        const std::optional<quint16> length = file.UInt16();
        if (!length || *length < 2)
            return std::nullopt;
        if (IsStartOfFrame(*marker)) {
            if (file.Remaining() < 6)
                return std::nullopt;
            ImageSize size;
            size.bits = *file.Byte();
            size.height = *file.UInt16();
            size.width = *file.UInt16();
            size.channels = *file.Byte();
            return size;
        }
        file.Skip(*length - 2);
    }
}

ImageFileResult Read(const QByteArray& bytes, const QString& fileName)
{
    const std::optional<ImageSize> size = GetImageSize(bytes);
    // A frame without width or height (the height left to a later DNL
    // segment) cannot be described to a PDF viewer.
    if (!size || size->width == 0 || size->height == 0)
        return ImageFileResult::Failure("Missing or incorrect image file: ", fileName);

    ImageInfo image;
    image.w = size->width;
    image.h = size->height;
    image.bpc = size->bits;
    image.cs = size->channels == 3   ? QStringLiteral("DeviceRGB")
               : size->channels == 4 ? QStringLiteral("DeviceCMYK")
                                     : QStringLiteral("DeviceGray");
    image.f = QStringLiteral("DCTDecode");
    image.data = bytes;
    return {image, {}};
}

} // namespace JpegReader
