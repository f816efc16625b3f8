/*
 * Helpers for reading back finished PDF files in tests. Inflate decompresses one zlib stream in 16
 * KiB steps. Objects cuts a whole file into its generation-0 indirect objects, keyed by object
 * number. For an object with a stream, it takes the stream bytes by the /Length in the object's
 * dictionary.
 */
#include "PdfTestSupport.h"

#include <QRegularExpression>

#include <zlib.h>

namespace pdftest {

QByteArray Inflate(const QByteArray& data)
{
    z_stream stream{};
    // If zlib cannot be set up, the result is empty, as it is for bad data.
    if (inflateInit(&stream) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    QByteArray result;
    char chunk[16384];
    int code = Z_OK;
    // Each pass refills the same chunk and appends only what inflate wrote into it. Truncated
    // input ends the loop with Z_BUF_ERROR and damaged input with Z_DATA_ERROR.
    while (code == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        code = inflate(&stream, Z_NO_FLUSH);
        result.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    // Only a stream that reached its end marker counts, so partial output is dropped.
    return code == Z_STREAM_END ? result : QByteArray();
}

std::map<int, PdfObject> Objects(const QByteArray& file)
{
    std::map<int, PdfObject> objects;
    // A header counts only at the start of the file or right after a line feed, and only with
    // generation 0.
    static const QRegularExpression header(QStringLiteral("(?:^|\\n)(\\d+) 0 obj\\n"));
    qsizetype from = 0;
    // Latin-1 maps each byte to one character, so positions found in latin are also valid
    // positions in file.
    const QString latin = QString::fromLatin1(file);
    for (auto match = header.match(latin, from); match.hasMatch(); match = header.match(latin, from)) {
        const int number = match.captured(1).toInt();
        const qsizetype start = match.capturedEnd();
        PdfObject object;
        const qsizetype streamAt = file.indexOf("\nstream\n", start);
        const qsizetype endObj = file.indexOf("\nendobj", start);
        // "stream" belongs to this object only if it comes before the object's own endobj.
        if (streamAt >= 0 && streamAt < endObj) {
            object.hasStream = true;
            object.dictionary = file.mid(start, streamAt - start);
            static const QRegularExpression lengthRe(QStringLiteral("/Length (\\d+)"));
            const auto length = lengthRe.match(QString::fromLatin1(object.dictionary));
            // 8 is the length of "\nstream\n".
            const qsizetype dataStart = streamAt + 8;
            // Without a /Length, the capture is empty, which gives length 0 and an empty stream.
            object.stream = file.mid(dataStart, length.captured(1).toLongLong());
            // The search for endobj starts after the stream data, so "endobj" bytes inside binary
            // data are skipped. The 7 skips "\nendobj".
            from = file.indexOf("\nendobj", dataStart + object.stream.size()) + 7;
        } else {
            object.dictionary = file.mid(start, endObj - start);
            from = endObj + 7;
        }
        // If an object number appears twice, the later object replaces the earlier one.
        objects[number] = object;
    }
    return objects;
}

} // namespace pdftest
