/*
 * Clears the group and other permission bits of a file, keeping the owner's bits, and writes the
 * rights only when such a bit is set.
 */
#include "platform/files/PrivateFile.h"

#include <QFile>

namespace fw {

bool RestrictToOwner(const QString& path)
{
    constexpr QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions now = QFile::permissions(path);
    // No group or other bit is set, so there is nothing to change.
    if (!(now & others))
        return true;
    return QFile::setPermissions(path, now & owner);
}

} // namespace fw
