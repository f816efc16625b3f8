#include "platform/text/Hash.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

#include <memory>

namespace fw {

QByteArray Sha256(QByteArrayView bytes)
{
    // Fetched once and a context kept per thread: looking the digest up for
    // every call costs more than hashing a small request.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    thread_local const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> kontext(EVP_MD_CTX_new(),
                                                                                       &EVP_MD_CTX_free);
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int laenge = 0;
    // OpenSSL may be configured without the digest (a restrictive provider
    // set-up): Qt's own gives the same bytes, only slower.
    if (!sha256 || !kontext || !EVP_DigestInit_ex(kontext.get(), sha256, nullptr) ||
        !EVP_DigestUpdate(kontext.get(), bytes.data(), size_t(bytes.size())) ||
        !EVP_DigestFinal_ex(kontext.get(), reinterpret_cast<unsigned char*>(digest.data()), &laenge) || laenge != 32)
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return digest;
}

} // namespace fw
