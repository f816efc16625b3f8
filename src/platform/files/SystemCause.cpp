#include "platform/files/SystemCause.h"

#include "platform/database/DatabaseError.h"

#include <QStringList>

#include <cerrno>
#include <system_error>

namespace fw {

namespace {

bool NoRoom(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

} // namespace

QString SystemWords(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

QString NoRoomCause(int error)
{
    return NoRoom(error) ? SystemWords(error) : QString();
}

QString NoRoomCause(const DatabaseError& error)
{
    // SQLite says "full" for a full disk and for a file at its largest
    // size; a quota or a size limit of the system reaches it as a failed
    // write, with the system's number. The server's temporary files at the
    // size it allows them are a file at its largest size.
    if (error.IsFull() || error.TempFileLimitReached())
        return error.Message();
    if (error.IsIoError())
        return NoRoomCause(error.SystemError());
    return QString();
}

QString LostConnectionCause(const DatabaseError& error)
{
    if (!error.ConnectionLost())
        return QString();
    // The client library indents its hints with tabs.
    QStringList zeilen;
    for (const QString& zeile : error.Message().split(QLatin1Char('\n'))) {
        if (!zeile.trimmed().isEmpty())
            zeilen << zeile.simplified();
    }
    return zeilen.join(QLatin1Char('\n'));
}

QString Cause(const DatabaseError& error)
{
    if (error.ConnectionLost())
        return LostConnectionCause(error);
    if (error.SystemError() != 0)
        return SystemWords(error.SystemError());
    return error.Message();
}

QString WithCause(const QString& message, const QString& cause)
{
    if (cause.isEmpty())
        return message;
    return message + QStringLiteral("\n\n") + cause;
}

} // namespace fw
