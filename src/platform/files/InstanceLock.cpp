#include "platform/files/InstanceLock.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fw {
namespace {

// The byte locked: beyond the largest file SQLite writes (2^48 bytes) and
// beyond the bytes it locks itself, so that no read, write or lock of
// SQLite's ever meets it.
constexpr off_t LockByte = off_t(1) << 62;

// Where a name leads changes at most this often while the lock is taken
// (another process replacing the file each time) before it is given up.
constexpr int Attempts = 20;

// The locks this process holds: by file ("i:" device and inode) and, while
// no file is there, by place ("p:" resolved path). Never destroyed: a lock
// held by a global is given up when the globals go, perhaps after this table.
QHash<QString, std::weak_ptr<InstanceLock>>& Locks()
{
    static auto* locks = new QHash<QString, std::weak_ptr<InstanceLock>>;
    return *locks;
}

QString FileKey(const FileId& id)
{
    return QStringLiteral("i:%1:%2").arg(quint64(id.device)).arg(quint64(id.inode));
}

QString PlaceKey(const QString& resolvedPath)
{
    return QStringLiteral("p:") + resolvedPath;
}

std::shared_ptr<InstanceLock> Held(const QString& key)
{
    return Locks().value(key).lock();
}

// The lock's byte, for writing.
struct flock LockRange()
{
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = LockByte;
    range.l_len = 1;
    return range;
}

} // namespace

int TryLock(int fd)
{
    struct flock range = LockRange();
    return ::fcntl(fd, F_OFD_SETLK, &range) == 0 ? 0 : errno;
}

bool HeldByAnother(int error)
{
    return error == EAGAIN || error == EACCES;
}

pid_t PosixLockHolder(int fd)
{
    struct flock range = LockRange();
    // An open-file-description lock in the way reports no process (-1).
    if (::fcntl(fd, F_OFD_GETLK, &range) != 0 || range.l_type == F_UNLCK)
        return 0;
    return range.l_pid > 0 ? range.l_pid : 0;
}

InstanceLock::Attempt InstanceLock::Take(const QString& databasePath)
{
    const QByteArray name = QFile::encodeName(databasePath);
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // The process's own lock, by whatever name it was taken: no new
        // descriptor of a file that SQLite may have open here.
        if (const std::optional<FileId> id = IdOf(databasePath)) {
            if (std::shared_ptr<InstanceLock> held = Held(FileKey(*id)))
                return {held};
        }
        const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            // No file there (nor can one be, where a file stands in the
            // place of a folder on the way): nothing anyone could hold.
            const int error = errno;
            if (error != ENOENT && error != ENOTDIR)
                return {nullptr, false, error};
            const QString key = PlaceKey(ResolvedPath(databasePath));
            std::shared_ptr<InstanceLock> lock = Held(key);
            if (!lock) {
                lock.reset(new InstanceLock(key, -1));
                Locks().insert(key, lock);
            }
            if (InstanceLockForTests::placeLockTaken)
                InstanceLockForTests::placeLockTaken(databasePath);
            return {lock};
        }
        const std::optional<FileId> id = IdOf(fd);
        if (!id) {
            const int error = errno;
            ::close(fd);
            return {nullptr, false, error};
        }
        if (std::shared_ptr<InstanceLock> held = Held(FileKey(*id))) {
            // Reached under this name only now: the descriptor stays open
            // as long as the lock, since closing it would drop SQLite's locks.
            held->more_.push_back(fd);
            return {held};
        }
        const int error = TryLock(fd);
        if (error != 0) {
            const bool held = HeldByAnother(error);
            const pid_t holder = held ? PosixLockHolder(fd) : 0;
            ::close(fd);
            return {nullptr, held, held ? 0 : error, holder};
        }
        // The holder of a file may replace it and give up the old one: a
        // lock on a file no longer at the name is no lock on the name's.
        if (!IsFileAt(fd, name, Links::Follow)) {
            ::close(fd);
            continue;
        }
        std::shared_ptr<InstanceLock> lock(new InstanceLock(FileKey(*id), fd));
        Locks().insert(lock->key_, lock);
        return {lock};
    }
    return {nullptr, false, EBUSY};
}

std::shared_ptr<InstanceLock> InstanceLock::HeldFor(const QString& resolvedPath)
{
    if (std::shared_ptr<InstanceLock> held = Held(PlaceKey(resolvedPath)))
        return held;
    if (const std::optional<FileId> id = IdOf(resolvedPath))
        return Held(FileKey(*id));
    return nullptr;
}

void InstanceLock::MoveTo(int fd)
{
    const std::weak_ptr<InstanceLock> self = Locks().take(key_);
    if (fd_ >= 0)
        ::close(fd_);
    for (const int other : more_)
        ::close(other);
    more_.clear();
    fd_ = fd;
    const std::optional<FileId> id = IdOf(fd);
    key_ = id ? FileKey(*id) : PlaceKey(QString());
    Locks().insert(key_, self);
}

InstanceLock::~InstanceLock()
{
    const auto it = Locks().constFind(key_);
    if (it != Locks().constEnd() && it->expired())
        Locks().erase(it);
    if (fd_ >= 0)
        ::close(fd_);
    for (const int other : more_)
        ::close(other);
}

} // namespace fw
