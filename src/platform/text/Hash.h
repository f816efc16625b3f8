#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace fw {

// The SHA-256 digest of the bytes (32 bytes). OpenSSL's, which uses the
// processor's SHA instructions: Qt's own takes seconds for the 256 MB that a
// request of the sync server may bring.
QByteArray Sha256(QByteArrayView bytes);

} // namespace fw
