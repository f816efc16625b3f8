#include "platform/PrivateFile.h"

#include <QSaveFile>

namespace fw {

bool WriteOwnerOnlyFile(const QString& path, const QByteArray& bytes, const std::function<bool()>& beforeCommit)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size() || (beforeCommit && !beforeCommit())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace fw
