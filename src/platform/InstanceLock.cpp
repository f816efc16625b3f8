#include "platform/InstanceLock.h"

#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fw {
namespace {

// The locks this process holds, by lock file. Never destroyed: a lock held
// by a global is given up when the globals go, perhaps after this table.
QHash<QString, std::weak_ptr<InstanceLock>>& Locks()
{
    static auto* locks = new QHash<QString, std::weak_ptr<InstanceLock>>;
    return *locks;
}

enum class Result { Taken, HeldElsewhere, NoLock };

// Opens and locks the lock file. Another process that gives the lock up
// removes its file while it holds the lock: a file locked here that is no
// longer the one under its name was given up meanwhile, and is tried again.
Result Lock(const QString& path, int& fd)
{
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0; attempt < 20; ++attempt) {
        // A link put there by someone else is not followed.
        fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0)
            return Result::NoLock;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            fd = -1;
            return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::NoLock;
        }
        if (SameFile(fd, name))
            return Result::Taken;
        ::close(fd);
        fd = -1;
    }
    return Result::NoLock;
}

} // namespace

QString InstanceLock::LockPath(const QString& databasePath)
{
    const QFileInfo database(databasePath);
    // One folder by any spelling of its path, so that two spellings of one
    // file meet at one lock.
    QString folder = QFileInfo(database.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        folder = database.absolutePath();
    return QDir(folder).filePath(QLatin1Char('.') + database.fileName() + QStringLiteral(".lock"));
}

std::shared_ptr<InstanceLock> InstanceLock::Take(const QString& databasePath)
{
    const QString key = LockPath(databasePath);
    if (std::shared_ptr<InstanceLock> held = Locks().value(key).lock())
        return held;
    int fd = -1;
    std::shared_ptr<InstanceLock> lock;
    switch (Lock(key, fd)) {
    case Result::HeldElsewhere:
        return nullptr;
    case Result::Taken:
        lock.reset(new InstanceLock(key, fd));
        break;
    case Result::NoLock:
        lock.reset(new InstanceLock(key, -1));
        break;
    }
    Locks().insert(key, lock);
    return lock;
}

bool InstanceLock::HeldElsewhere(const QString& databasePath)
{
    const QString key = LockPath(databasePath);
    if (Locks().value(key).lock())
        return false;
    // Asked without leaving a file behind: a missing lock file is no lock.
    const int fd = ::open(QFile::encodeName(key).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

InstanceLock::~InstanceLock()
{
    const auto it = Locks().constFind(key_);
    if (it != Locks().constEnd() && it->expired())
        Locks().erase(it);
    if (fd_ < 0)
        return;
    // Removed while still locked: whoever opened it meanwhile finds it gone
    // once it has the lock, and makes a new one.
    ::unlink(QFile::encodeName(key_).constData());
    ::close(fd_);
}

} // namespace fw
