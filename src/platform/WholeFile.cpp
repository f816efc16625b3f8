#include "platform/WholeFile.h"

#include "platform/SystemCause.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

// What is gathered before it goes to the file in one write.
constexpr qsizetype Block = 64 * 1024;
// Links followed at most to the file a target's link leads to (the system's
// own limit for a path).
constexpr int MaxLinks = 40;

QString ResolveLinks(const QString& path)
{
    QString resolved = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < MaxLinks; ++i) {
        const QFileInfo info(resolved);
        if (!info.isSymLink() || info.symLinkTarget().isEmpty())
            break;
        resolved = info.symLinkTarget();
    }
    return resolved;
}

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// The mark of a temporary file of this writer, after "." and the target's
// name, and the length of the random part after it: a name nobody gives a
// file of their own, so that what a killed write left can be told apart.
const QString Marker = QStringLiteral(".zolvo-");
constexpr int RandomLength = 6;

// What SQLite keeps beside a database file while it writes it.
const char* const Companions[] = {"-journal", "-wal", "-shm"};

QString TempPrefix(const QString& target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + Marker;
}

// A name beside the target: ".<name>.zolvo-<six letters or digits>".
QString TempName(const QString& target)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < RandomLength; ++i)
        suffix += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof(Letters) - 1))]);
    return TempPrefix(target) + suffix;
}

bool IsRandomPart(QStringView part)
{
    if (part.size() != RandomLength)
        return false;
    for (const QChar c : part) {
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    }
    return true;
}

void RemoveWithCompanions(const QString& path)
{
    ::unlink(Native(path).constData());
    RemoveDatabaseCompanions(path);
}

// Removes a temporary file no writer holds: its writer was killed. The lock
// is held while it goes, so that it is never one a writer has just made.
void RemoveIfAbandoned(const QString& path)
{
    const QByteArray name = Native(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && SameFile(fd, name))
        RemoveWithCompanions(path);
    ::close(fd);
}

// Removes what killed writes of the target left beside it: marked temporary
// files no writer holds, with their journal files, and journal files whose
// temporary file is gone.
void RemoveLeftovers(const QString& target)
{
    const QString prefix = TempPrefix(target);
    const QString namePrefix = QFileInfo(prefix).fileName();
    const QDir folder = QFileInfo(target).absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(namePrefix))
            continue;
        const QStringView rest = QStringView(name).mid(namePrefix.size());
        if (!IsRandomPart(rest.left(RandomLength)))
            continue;
        const QStringView companion = rest.mid(RandomLength);
        const QString main = prefix + rest.left(RandomLength).toString();
        if (companion.isEmpty()) {
            RemoveIfAbandoned(main);
            continue;
        }
        struct stat st {};
        const bool known = std::any_of(std::begin(Companions), std::end(Companions),
                                       [&](const char* c) { return companion == QLatin1String(c); });
        if (known && ::lstat(Native(main).constData(), &st) != 0 && errno == ENOENT &&
            ::lstat(Native(folder.filePath(name)).constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(Native(folder.filePath(name)).constData());
    }
}

// Gives the temporary file the target's name unless a file stands there: 0,
// or the system's error (EEXIST for a file there).
int RenameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system that cannot rename so: a new link fails as well when
    // the name is taken.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

// A sync the file system does not offer is no failure of the write.
bool SyncFailed(int fd)
{
    if (::fsync(fd) == 0)
        return false;
    return errno != EINVAL && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS;
}

} // namespace

WholeFileWriter::WholeFileWriter(const QString& path, FileAccess access) : target_(ResolveLinks(path)), access_(access)
{
}

WholeFileWriter::~WholeFileWriter()
{
    Discard();
}

FileWritten WholeFileWriter::Open()
{
    if (isOpen() || fd_ >= 0 || error_ != 0 || complete_)
        return Result();
    const QByteArray target = Native(target_);
    std::optional<mode_t> rights;
    struct stat st {};
    if (newOnly_ && ::lstat(target.constData(), &st) == 0) {
        Fail(EEXIST);
        return Result();
    }
    if (::stat(target.constData(), &st) == 0) {
        // The old file must be one the user may replace: a protected file
        // in a folder open to writing stays protected.
        if (S_ISDIR(st.st_mode)) {
            Fail(EISDIR);
            return Result();
        }
        if (::access(target.constData(), W_OK) != 0) {
            Fail(errno);
            return Result();
        }
        rights = st.st_mode & 0777;
    } else if (!model_.isEmpty() && ::stat(Native(model_).constData(), &st) == 0) {
        rights = st.st_mode & 0777;
    }
    if (access_ == FileAccess::OwnerOnly)
        rights = S_IRUSR | S_IWUSR;

    RemoveLeftovers(target_);
    // Created with the rights a new file asks for, so that the system tells
    // what they come to (the umask, a folder's own rules), unless it holds a
    // secret; its owner's alone right after, until it is complete.
    const mode_t creation = access_ == FileAccess::OwnerOnly ? (S_IRUSR | S_IWUSR) : newRights_;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = TempName(target_);
        const QByteArray temp = Native(temp_);
        fd_ = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, creation);
        if (fd_ < 0 && errno != EEXIST) {
            temp_.clear();
            Fail(errno);
            return Result();
        }
        if (fd_ < 0)
            continue;
        if (!rights && ::fstat(fd_, &st) == 0)
            rights = st.st_mode & 0777;
        // Where the file system keeps no rights (a FAT stick) this changes
        // nothing, and the file is written all the same.
        (void)::fchmod(fd_, S_IRUSR | S_IWUSR);
        // The lock marks the file as a living writer's. Another writer's
        // clean-up may have taken the file away between its creation and
        // the lock: then it is made again under another name.
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            if (!SameFile(fd_, temp)) {
                ::close(fd_);
                fd_ = -1;
                continue;
            }
            // Closing the device's descriptor (Complete) keeps the lock.
            lock_ = ::dup(fd_);
        }
    }
    if (fd_ < 0) {
        temp_.clear();
        Fail(EEXIST);
        return Result();
    }
    rights_ = rights.value_or(S_IRUSR | S_IWUSR);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return Result();
}

qint64 WholeFileWriter::writeData(const char* data, qint64 len)
{
    if (fd_ < 0 || error_ != 0)
        return -1;
    if (buffer_.isEmpty() && len >= Block)
        return WriteOut(data, len) ? len : -1;
    buffer_.append(data, len);
    if (buffer_.size() >= Block) {
        const bool ok = WriteOut(buffer_.constData(), buffer_.size());
        buffer_.clear();
        if (!ok)
            return -1;
    }
    return len;
}

bool WholeFileWriter::WriteOut(const char* data, qint64 len)
{
    // A write may take part of a block (a signal, a size limit reached):
    // the rest follows until the system refuses it.
    while (len > 0) {
        const ssize_t written = ::write(fd_, data, size_t(len));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
            return false;
        }
        if (written == 0) {
            Fail(EIO);
            return false;
        }
        data += written;
        len -= written;
    }
    return true;
}

FileWritten WholeFileWriter::Complete()
{
    if (complete_)
        return Result();
    if (fd_ < 0 && error_ == 0 && !cancelled_)
        Fail(EBADF); // never opened: nothing was written
    if (fd_ < 0 || error_ != 0) {
        Discard();
        return Result();
    }
    if (!buffer_.isEmpty()) {
        WriteOut(buffer_.constData(), buffer_.size());
        buffer_.clear();
    }
    if (error_ == 0 && SyncFailed(fd_))
        Fail(errno);
    // The rights the file is to have, now that it is complete.
    if (error_ == 0)
        (void)::fchmod(fd_, rights_);
    if (error_ == 0 && modified_) {
        const qint64 ms = modified_->toMSecsSinceEpoch();
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000L}};
        if (::futimens(fd_, times) != 0)
            Fail(errno);
    }
    // A file system on the network may report a failed write only here.
    if (::close(fd_) != 0 && errno != EINTR && error_ == 0)
        Fail(errno);
    fd_ = -1;
    if (error_ != 0) {
        Discard();
        return Result();
    }
    complete_ = true;
    QIODevice::close();
    return Result();
}

FileWritten WholeFileWriter::Commit()
{
    if (committed_)
        return Result();
    const FileWritten done = Complete();
    if (!done)
        return done;
    const int renamed = newOnly_ ? RenameNoReplace(Native(temp_), Native(target_))
                                 : (::rename(Native(temp_).constData(), Native(target_).constData()) == 0 ? 0 : errno);
    if (renamed != 0) {
        Fail(renamed);
        Discard();
        return Result();
    }
    committed_ = true;
    temp_.clear();
    ReleaseLock();
    // The new name is on the disk only once the folder is: a crash right
    // after would otherwise bring back the old file, or none. The file is in
    // place whatever this says.
    const int folder =
        ::open(Native(QFileInfo(target_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return Result();
}

void WholeFileWriter::Cancel()
{
    if (committed_)
        return;
    cancelled_ = true;
    Discard();
}

void WholeFileWriter::close()
{
    Cancel();
}

void WholeFileWriter::Fail(int error)
{
    if (error_ != 0)
        return;
    error_ = error != 0 ? error : EIO;
    setErrorString(SystemWords(error_));
}

void WholeFileWriter::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.isEmpty() && !committed_)
        RemoveWithCompanions(temp_);
    temp_.clear();
    ReleaseLock();
    buffer_.clear();
    complete_ = false;
    if (isOpen())
        QIODevice::close();
}

void WholeFileWriter::ReleaseLock()
{
    if (lock_ >= 0)
        ::close(lock_);
    lock_ = -1;
}

bool SameFile(int fd, const QByteArray& path)
{
    struct stat held {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

bool RemoveDatabaseCompanions(const QString& path)
{
    bool gone = true;
    for (const char* companion : Companions) {
        const QByteArray name = Native(path + QLatin1String(companion));
        gone = (::unlink(name.constData()) == 0 || errno == ENOENT) && gone;
    }
    return gone;
}

FileWritten WriteFileWhole(const QString& path, QByteArrayView bytes, FileAccess access)
{
    return WriteFileWhole(
        path, [bytes](QIODevice& file) { return file.write(bytes.data(), bytes.size()) == bytes.size(); }, access);
}

FileWritten WriteFileWhole(const QString& path, const std::function<bool(QIODevice&)>& write, FileAccess access)
{
    WholeFileWriter file(path, access);
    if (!file.Open())
        return file.Result();
    if (!write(file)) {
        file.Cancel();
        return file.Result();
    }
    return file.Commit();
}

} // namespace fw
