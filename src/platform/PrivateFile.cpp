/*
 * Writes a file through QSaveFile, which fills a temporary file and puts it in the target's place
 * only on commit, and narrows an existing file's rights to its owner's.
 */
#include "platform/PrivateFile.h"

#include <QFile>
#include <QSaveFile>

namespace fw {

bool WriteOwnerOnlyFile(const QString& path, const QByteArray& bytes, const std::function<bool()>& beforeCommit)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The rights are set before any byte is written, so the content never sits in a file open to
    // group or others.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    // A short write, or a beforeCommit that answers false, cancels the write, so commit never runs
    // and the old file stays.
    if (file.write(bytes) != bytes.size() || (beforeCommit && !beforeCommit())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool RestrictToOwner(const QString& path)
{
    constexpr QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions now = QFile::permissions(path);
    if (!(now & others))
        return true;
    // Only the owner's bits are kept: 0644 becomes 0600 and 0755 becomes 0700.
    return QFile::setPermissions(path, now & owner);
}

} // namespace fw
