#include "platform/WholeFile.h"

#include "platform/SystemCause.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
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

// A name beside the target that no file has yet: ".<name>.<six letters>".
QString TempName(const QString& target)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof(Letters) - 1))]);
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + suffix;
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
    int rights = -1;
    struct stat st {};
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
        rights = int(st.st_mode & 0777);
    } else if (!model_.isEmpty() && ::stat(Native(model_).constData(), &st) == 0) {
        rights = int(st.st_mode & 0777);
    }
    if (access_ == FileAccess::OwnerOnly)
        rights = S_IRUSR | S_IWUSR;

    // Created for its owner alone where the file holds a secret, so that it
    // is never readable by others, not even while it is written; otherwise
    // with the usual rights, which the umask narrows.
    const mode_t creation = access_ == FileAccess::OwnerOnly ? (S_IRUSR | S_IWUSR) : 0666;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = TempName(target_);
        fd_ = ::open(Native(temp_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, creation);
        if (fd_ < 0 && errno != EEXIST) {
            temp_.clear();
            Fail(errno);
            return Result();
        }
    }
    if (fd_ < 0) {
        temp_.clear();
        Fail(EEXIST);
        return Result();
    }
    // Where the file system keeps no rights (a FAT stick) this changes
    // nothing, and the file is written all the same.
    if (rights >= 0)
        (void)::fchmod(fd_, mode_t(rights));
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
    if (::rename(Native(temp_).constData(), Native(target_).constData()) != 0) {
        Fail(errno);
        Discard();
        return Result();
    }
    committed_ = true;
    temp_.clear();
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
        ::unlink(Native(temp_).constData());
    temp_.clear();
    buffer_.clear();
    complete_ = false;
    if (isOpen())
        QIODevice::close();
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
