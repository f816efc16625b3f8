/*
 * Wraps zlib's one-shot compress for the PDF writer. A process-wide switch can make the probe
 * report zlib as missing, and a global keeps the last compress result code.
 */
#include "pdf/zlib.h"

#include <zlib.h>

namespace zlib {

qint64 pLastErrorCode = 0;

namespace {
bool enabled = true;
}

void SetCompressionEnabled(bool on)
{
    enabled = on;
}

bool CompressionEnabled()
{
    return enabled;
}

bool zlibAvailable()
{
    if (!enabled)
        return false;
    const Bytef probe[] = {'T', 'e', 's', 't'};
    // compressBound gives the worst-case output size, so compress cannot fail for lack of room;
    // the probe fails only if zlib itself does.
    uLongf length = compressBound(sizeof probe);
    QByteArray buffer(static_cast<qsizetype>(length), Qt::Uninitialized);
    return ::compress(reinterpret_cast<Bytef*>(buffer.data()), &length, probe, sizeof probe) == Z_OK;
}

QByteArray zlibCompress(const QByteArray& data)
{
    pLastErrorCode = 0;
    const auto sourceLength = static_cast<uLong>(data.size());
    uLongf length = compressBound(sourceLength);
    QByteArray buffer(static_cast<qsizetype>(length), Qt::Uninitialized);
    const int code = ::compress(reinterpret_cast<Bytef*>(buffer.data()), &length,
                                reinterpret_cast<const Bytef*>(data.constData()), sourceLength);
    // Set on every call, so after a failure it holds zlib's negative code until the next call.
    pLastErrorCode = code;
    if (code != Z_OK)
        return {};
    // compress writes the real output size back into length; this drops the unused tail of the
    // worst-case buffer.
    buffer.truncate(static_cast<qsizetype>(length));
    return buffer;
}

} // namespace zlib
