#pragma once

#include "pdf/ImageFile.h"

// Turns a JPEG file into an image for the PDF writer: the whole file is
// embedded as a DCTDecode stream; only the frame header is read.
namespace JpegReader {

// What the frame header says.
struct ImageSize {
    int bits = 0;
    int height = 0;
    int width = 0;
    int channels = 0;
};

// The code of the next marker from the cursor on (fill bytes and stuffed
// zeros passed over), leaving the cursor behind it; nothing at the end.
std::optional<int> jpegnextmarker(ImageFileBytes& file);

// The frame header of a JPEG file, or nothing when the file does not look
// like one.
std::optional<ImageSize> GetImageSize(const QByteArray& bytes);

// bytes: the whole file; fileName: only for the message.
ImageFileResult Read(const QByteArray& bytes, const QString& fileName);

} // namespace JpegReader
