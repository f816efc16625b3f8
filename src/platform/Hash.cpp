#include "platform/Hash.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace fw {

QByteArray Sha256(QByteArrayView bytes)
{
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int laenge = 0;
    // It fails only without memory, as Qt's containers end the program then.
    if (!EVP_Digest(bytes.data(), size_t(bytes.size()), reinterpret_cast<unsigned char*>(digest.data()), &laenge,
                    EVP_sha256(), nullptr) ||
        laenge != 32)
        std::abort();
    return digest;
}

} // namespace fw
