#pragma once

// PNG and JPEG files for the image reader tests: written by Qt where Qt can
// write the form, built chunk by chunk where it cannot, and damaged by
// editing bytes.

#include <QByteArray>
#include <QImage>
#include <QList>

#include "pdf/ImageFile.h"

namespace imagefixtures {

// The image of a reader's result; a message instead fails the test.
ImageInfo ExpectImage(const ImageFileResult& result);

QByteArray Encoded(const QImage& image, const char* format, bool progressive = false);

// A test picture with a few colours in stripes.
QImage Picture(int width, int height, QImage::Format format);

// --- PNG ---
struct PngChunk {
    QByteArray type;
    QByteArray payload;
};
QList<PngChunk> Chunks(const QByteArray& png);
QByteArray Png(const QList<PngChunk>& chunks); // signature, chunks with CRC
QByteArray Ihdr(int width, int height, int depth, int colourType, int interlace = 0);
// A hand-built file: IHDR, the extra chunks, one IDAT with the rows
// (each row a filter byte 0 and zeros), IEND.
QByteArray HandPng(int width, int height, int depth, int colourType, const QList<PngChunk>& extra = {});
QByteArray IdatData(const QByteArray& png); // all IDAT payloads joined
QByteArray WithByte(QByteArray bytes, qsizetype offset, char value);
// A PNG file whose byte at the offset is changed and whose chunks carry
// matching CRCs again: a file that says something else, not a damaged one.
QByteArray WithHeaderByte(const QByteArray& png, qsizetype offset, char value);

// Offsets of the header fields in a PNG file.
enum PngOffset { Width = 16, Height = 20, Depth = 24, ColourType = 25, Compression = 26, Filter = 27, Interlace = 28 };

// --- JPEG ---
// Offset of the frame header's precision byte (after marker and length).
qsizetype FrameOffset(const QByteArray& jpeg);
// A segment: marker, big-endian length, payload.
QByteArray Segment(int marker, const QByteArray& payload);
// The file with a segment inserted right after its start-of-image marker.
QByteArray WithSegmentAfterStart(const QByteArray& jpeg, const QByteArray& segment);

} // namespace imagefixtures
