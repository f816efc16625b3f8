#pragma once

#include <QString>

namespace fw {

class DatabaseError;

// The system's words for an error number ("No space left on device").
QString SystemWords(int error);

// The cause of a failed write that the user can act on, in the system's
// words: the storage has no room (no space left on the device, the disk
// quota used up, a file past the largest size the file system or the
// system allows). Empty for every other failure, whose message names its
// cause already.
QString NoRoomCause(int error);
// The same for a database error: SQLite's "full" code, the server's
// disk_full and its temporary files at their limit. The system's words when
// SQLite heard them from the system, else the engine's.
QString NoRoomCause(const DatabaseError& error);
// The cause of a database error that broke the connection to the server,
// in the words of the system and of the server, one line each. Empty for
// every other error.
QString LostConnectionCause(const DatabaseError& error);
// The cause of any database error, for a message that has none of its own
// to give: the system's words where it named one, else the engine's.
QString Cause(const DatabaseError& error);

// The message as the program words it, with the cause below it; the
// message alone when there is no cause to add. Every message that tells of
// a failure of the system adds its cause this way.
QString WithCause(const QString& message, const QString& cause);

} // namespace fw
