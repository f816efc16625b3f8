#pragma once

#include <QHostAddress>
#include <QtGlobal>

namespace fw {

// For a server that decides on a connection before it makes a socket object
// for it: a connection it refuses costs two system calls, not a socket
// object that registers with the event loop and leaves it again.

// The address at the other end of a connected socket's descriptor; a null
// address when the system cannot tell (the peer has gone already).
QHostAddress PeerAddress(qintptr descriptor);
// Closes a descriptor that no socket object owns.
void CloseDescriptor(qintptr descriptor);

} // namespace fw
