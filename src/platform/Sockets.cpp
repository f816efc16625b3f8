/*
 * Reads the peer address of a raw descriptor with getpeername and closes descriptors directly,
 * without a socket object.
 */
#include "platform/Sockets.h"

#include <sys/socket.h>
#include <unistd.h>

namespace fw {

QHostAddress PeerAddress(qintptr descriptor)
{
    // sockaddr_storage is large enough for either an IPv4 or an IPv6 peer.
    sockaddr_storage adresse{};
    socklen_t laenge = sizeof adresse;
    if (getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&adresse), &laenge) != 0)
        return QHostAddress();
    return QHostAddress(reinterpret_cast<const sockaddr*>(&adresse));
}

void CloseDescriptor(qintptr descriptor)
{
    ::close(int(descriptor));
}

} // namespace fw
