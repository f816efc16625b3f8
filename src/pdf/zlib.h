#pragma once

#include <QByteArray>
#include <QtGlobal>

// Deflate for the PDF writer's FlateDecode streams. zlib is linked at build
// time; the switch below lets tests (and a caller who wants readable files)
// make the writer believe it is missing, which writes every stream
// uncompressed.
namespace zlib {

// Result code of the last zlibCompress call: 0 for success, zlib's negative
// codes otherwise.
extern qint64 pLastErrorCode;

// True when compressing works (probes a four-byte text) and is not switched off.
bool zlibAvailable();

// The zlib stream (RFC 1950) of the bytes; an empty result means failure,
// since even empty input compresses to a few bytes.
QByteArray zlibCompress(const QByteArray& data);

// Off: zlibAvailable answers false, so new writer objects do not compress.
void SetCompressionEnabled(bool enabled);
bool CompressionEnabled();

} // namespace zlib
