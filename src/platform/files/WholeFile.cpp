#include "platform/files/WholeFile.h"

#include "platform/files/FileIdentity.h"
#include "platform/files/InstanceLock.h"
#include "platform/files/SystemCause.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fw {

namespace {

// What is gathered before it goes to the file in one write.
constexpr qsizetype Block = 64 * 1024;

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
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat st {};
    if (TryLock(fd) == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && IsFileAt(fd, name, Links::Keep))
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

bool Exists(const QString& path)
{
    struct stat st {};
    return ::lstat(Native(path).constData(), &st) == 0;
}

// Whether another process holds SQLite's locks on the database at path or
// on the index of its write-ahead log: a program has the database open in
// that mode (it holds both for as long as it has the file open), or is in
// the middle of a transaction on it. The bytes are SQLite's own: on the file
// the pending, reserved and shared bytes from 2^30, on the index its eight
// locks from byte 120 and the byte after them, which every connection that
// uses the index holds. This process's own locks never show here; it must
// not have the file open through SQLite, though, since closing the probe's
// descriptor would drop them.
bool HeldBySQLite(const QString& path)
{
    const auto locked = [](const QString& file, off_t start, off_t length) {
        const int fd = ::open(Native(file).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return false;
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        range.l_start = start;
        range.l_len = length;
        const bool held = ::fcntl(fd, F_GETLK, &range) == 0 && range.l_type != F_UNLCK;
        ::close(fd);
        return held;
    };
    return locked(path, off_t(1) << 30, 512) || locked(path + QStringLiteral("-shm"), 120, 9);
}

// A database and what SQLite keeps beside it, moved aside together while a
// new file takes the database's place: a journal left beside the new file
// would be played back into it, and one removed before the new file is in
// place would be lost with its rollback when the new file cannot take the
// place. The set is ".<name>.zolvo-old" and its journals, names the clean-up
// of killed writes leaves alone. A database without journals stays where it
// is: the rename replaces it in one step.
class DatabaseAside {
public:
    explicit DatabaseAside(const QString& target) : target_(target), aside_(TempPrefix(target) + QStringLiteral("old"))
    {
    }

    // 0, or the system's error, and then nothing is moved: EBUSY where a
    // program still uses the journals, which then are its own, not a killed
    // writer's. Set aside under it, that program would go on saving into
    // files nobody reaches any more.
    int Move()
    {
        for (const char* companion : Companions) {
            if (Exists(target_ + QLatin1String(companion)))
                companions_.push_back(companion);
        }
        if (companions_.empty())
            return 0;
        if (HeldBySQLite(target_))
            return EBUSY;
        for (const char* companion : Companions)
            ::unlink(Native(aside_ + QLatin1String(companion)).constData());
        if (Exists(target_)) {
            if (::rename(Native(target_).constData(), Native(aside_).constData()) != 0)
                return errno;
            file_ = true;
        }
        for (const char* companion : companions_) {
            if (::rename(Native(target_ + QLatin1String(companion)).constData(),
                         Native(aside_ + QLatin1String(companion)).constData()) != 0) {
                const int error = errno;
                PutBack();
                return error;
            }
            moved_.push_back(companion);
        }
        return 0;
    }
    // Whether the database itself went aside: its place is free now.
    bool FileMoved() const { return file_; }

    void PutBack()
    {
        // The journals only with their database: beside another file they
        // would be played back into it.
        if (file_ && RenameNoReplace(Native(aside_), Native(target_)) != 0)
            return;
        file_ = false;
        for (const char* companion : moved_)
            ::rename(Native(aside_ + QLatin1String(companion)).constData(),
                     Native(target_ + QLatin1String(companion)).constData());
        moved_.clear();
    }

    void Remove()
    {
        if (file_)
            ::unlink(Native(aside_).constData());
        for (const char* companion : moved_)
            ::unlink(Native(aside_ + QLatin1String(companion)).constData());
        file_ = false;
        moved_.clear();
    }

private:
    QString target_;
    QString aside_;
    std::vector<const char*> companions_;
    std::vector<const char*> moved_;
    bool file_ = false;
};

} // namespace

WholeFileWriter::WholeFileWriter(const QString& path, FileAccess access) : target_(ResolvedPath(path)), access_(access)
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
        // The lock marks the file as a living writer's; it is the instance
        // lock's kind, so that a lock the process holds on the target can
        // pass to the new file (Commit). Another writer's clean-up may have
        // taken the file away between its creation and the lock: then it is
        // made again under another name.
        lockError_ = TryLock(fd_);
        if (lockError_ == 0) {
            if (!IsFileAt(fd_, temp, Links::Keep)) {
                ::close(fd_);
                fd_ = -1;
                continue;
            }
            // Closing the device's descriptor (Complete) keeps the lock.
            lock_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
            if (lock_ < 0)
                lockError_ = errno;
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
    // A file this process holds as an instance's (its open database, or one
    // it makes) stays held: the new file carries the lock already when it
    // takes the place. One made where there was none takes no place that
    // another has taken meanwhile.
    const std::shared_ptr<InstanceLock> held = InstanceLock::HeldFor(target_);
    if (held && lock_ < 0) {
        Fail(lockError_ != 0 ? lockError_ : ENOLCK);
        Discard();
        return Result();
    }
    std::optional<DatabaseAside> aside;
    if (database_) {
        aside.emplace(target_);
        if (const int error = aside->Move()) {
            Fail(error);
            Discard();
            return Result();
        }
    }
    int error = 0;
    if (newOnly_ || (held && !held->HasFile()) || (aside && aside->FileMoved()))
        error = RenameNoReplace(Native(temp_), Native(target_));
    else if (::rename(Native(temp_).constData(), Native(target_).constData()) != 0)
        error = errno;
    if (error != 0) {
        if (aside)
            aside->PutBack();
        Fail(error);
        Discard();
        return Result();
    }
    if (aside)
        aside->Remove();
    committed_ = true;
    temp_.clear();
    if (held) {
        held->MoveTo(lock_);
        lock_ = -1;
    }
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
    // Closing the device ends no write: what was written stays for Commit(),
    // or goes with Cancel() or the writer.
    if (isOpen())
        QIODevice::close();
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
        // A write the system refused says why; otherwise the content could
        // not be made, and its maker knows the cause.
        const FileWritten bisher = file.Result();
        file.Cancel();
        return bisher.error != 0 ? bisher : FileWritten{};
    }
    return file.Commit();
}

} // namespace fw
