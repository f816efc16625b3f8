#pragma once

#include "pdf/ImageFile.h"

// Turns a PNG file into an image for the PDF writer without decoding it: the
// IDAT payload is embedded as a FlateDecode stream with PNG predictors.
// Grayscale, truecolour and palette images up to 8 bits, not interlaced.
namespace PngReader {

// bytes: the whole file; fileName: only for the messages.
ImageFileResult Read(const QByteArray& bytes, const QString& fileName);

} // namespace PngReader
