#include "platform/files/PlainFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

FileRefusal OpenPlainFile(const QString& path, QFile& file, QString* reason)
{
    // Opening a named pipe for reading waits for its writer unless it is
    // opened without waiting; the flag changes nothing for a plain file and
    // is taken off again before it is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (reason)
            *reason = SystemText(errno);
        return FileRefusal::CannotOpen;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileRefusal::NotPlain;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (reason)
            *reason = file.errorString();
        ::close(fd);
        return FileRefusal::CannotOpen;
    }
    return FileRefusal::None;
}

FileRefusal ReadAtMost(QFile& file, qint64 cap, QByteArray& bytes, QString* reason)
{
    // One byte past the cap tells a file that is too large.
    const qint64 limit = cap < NoCap ? cap + 1 : NoCap;
    // Room for the whole file and the byte that finds its end, so that a
    // file that keeps its size is read into one block without moving it.
    const qint64 expected = std::clamp<qint64>(file.size() - file.pos() + 1, 1, limit);
    bytes.resize(qsizetype(expected));
    qint64 done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (done >= limit)
                break;
            const qint64 more = std::max<qint64>(done, 64 * 1024);
            bytes.resize(qsizetype(std::min(limit, done + more)));
        }
        const qint64 n = file.read(bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (reason)
                *reason = file.errorString();
            bytes.clear();
            return FileRefusal::CannotRead;
        }
        if (n == 0)
            break;
        done += n;
    }
    if (done > cap) {
        bytes.clear();
        return FileRefusal::TooLarge;
    }
    bytes.truncate(qsizetype(done));
    return FileRefusal::None;
}

FileContent ReadPlainFile(const QString& path, qint64 cap)
{
    FileContent content;
    QFile file;
    content.refusal = OpenPlainFile(path, file, &content.reason);
    if (content.refusal != FileRefusal::None)
        return content;
    if (file.size() > cap) {
        content.refusal = FileRefusal::TooLarge;
        return content;
    }
    content.refusal = ReadAtMost(file, cap, content.bytes, &content.reason);
    return content;
}

} // namespace fw
