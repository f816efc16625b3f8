/*
 * Reads a whole plain file into memory, and ImageFileBytes walks such bytes from the front with
 * one position, clamping reads and skips to the bytes left and reading big-endian numbers only
 * when all their bytes are present.
 */
#include "pdf/ImageFile.h"

#include "platform/files/PlainFile.h"

#include <algorithm>

namespace ImageFile {

std::optional<QByteArray> ReadAll(const QString& fileName)
{
    fw::FileContent content = fw::ReadPlainFile(fileName, fw::NoCap);
    if (!content.Ok())
        return std::nullopt;
    return std::move(content.bytes);
}

} // namespace ImageFile

QByteArray ImageFileBytes::Read(qint64 n)
{
    // A negative n reads nothing and n beyond the end is cut: asking for 10 bytes with 3 left
    // yields those 3 and leaves the position at the end.
    const qsizetype count = static_cast<qsizetype>(std::clamp<qint64>(n, 0, Remaining()));
    QByteArray part = bytes_.mid(pos_, count);
    pos_ += count;
    return part;
}

void ImageFileBytes::Skip(qint64 n)
{
    pos_ += static_cast<qsizetype>(std::clamp<qint64>(n, 0, Remaining()));
}

std::optional<quint8> ImageFileBytes::Byte()
{
    if (AtEnd())
        return std::nullopt;
    return static_cast<quint8>(bytes_[pos_++]);
}

std::optional<quint16> ImageFileBytes::UInt16()
{
    if (Remaining() < 2)
        return std::nullopt;
    const auto hi = static_cast<quint8>(bytes_[pos_]);
    const auto lo = static_cast<quint8>(bytes_[pos_ + 1]);
    pos_ += 2;
    // The first byte is the high one: bytes 0x12, 0x34 give 0x1234.
    return static_cast<quint16>(hi << 8 | lo);
}

std::optional<qint32> ImageFileBytes::Int32()
{
    if (Remaining() < 4)
        return std::nullopt;
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | static_cast<quint8>(bytes_[pos_ + i]);
    pos_ += 4;
    // Built unsigned, then reinterpreted, so bytes FF FF FF FE give -2.
    return static_cast<qint32>(value);
}
