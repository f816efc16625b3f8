#pragma once

#include "pdf/fpdf.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A reader's answer: the image, or the message for the user (already followed
// by the file name).
struct ImageFileResult {
    std::optional<ImageInfo> image; // without key, i and n
    QString message;

    static ImageFileResult Failure(const char* text, const QString& fileName)
    {
        return {std::nullopt, QString::fromLatin1(text) + fileName};
    }
};

namespace ImageFile {

// The message for a file that cannot be opened or read at all; neither reader
// has its own, and this one says what happened.
inline constexpr const char* MissingFileMessage = "Missing or incorrect image file: ";

// The whole file, or nothing when it cannot be opened or read or is no
// plain file (a device would be read without end, a pipe waited on).
std::optional<QByteArray> ReadAll(const QString& fileName);

} // namespace ImageFile

// Reads a file's bytes from the front, big-endian. Reads never go past the
// end: a short read yields what is there, and the numeric reads say whether
// all their bytes were present.
class ImageFileBytes {
public:
    explicit ImageFileBytes(const QByteArray& bytes) : bytes_(bytes) {}

    bool AtEnd() const { return pos_ >= bytes_.size(); }
    qsizetype Remaining() const { return bytes_.size() - pos_; }
    qsizetype Position() const { return pos_; }

    // Up to n bytes; fewer at the end of the file.
    QByteArray Read(qint64 n);
    void Skip(qint64 n);
    std::optional<quint8> Byte();
    std::optional<quint16> UInt16();
    std::optional<qint32> Int32();

private:
    const QByteArray& bytes_;
    qsizetype pos_ = 0;
};
