#include "platform/FileReplacement.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

// The files being built are named ".<target's name>.zolvo-" and six letters
// or digits: a name nobody gives a file of their own, so that what a killed
// build left can be told apart and removed.
const QString Marker = QStringLiteral(".zolvo-");
constexpr int RandomLength = 6;

// What SQLite keeps beside a database file while it writes it.
const char* const Companions[] = {"-journal", "-wal", "-shm"};

QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString RandomPart()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    for (int i = 0; i < RandomLength; ++i)
        part += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return part;
}

void Unlink(const QString& path)
{
    ::unlink(QFile::encodeName(path).constData());
}

// A rename lives in the folder's entry: only a synced folder keeps it
// through a power cut. A file system that cannot sync a folder has nothing
// more to offer.
void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

FileReplacement::FileReplacement(const QString& target) : target_(QFileInfo(target).absoluteFilePath()) {}

FileReplacement::~FileReplacement()
{
    Discard();
}

mode_t FileReplacement::NewFileMode(mode_t wanted)
{
    // Reading the umask means setting it; it is set back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return wanted & ~mask;
}

void FileReplacement::RemoveLeftovers() const
{
    const QFileInfo target(target_);
    QStringList companions;
    for (const char* c : Companions)
        companions << QRegularExpression::escape(QLatin1String(c));
    const QRegularExpression leftover(
        QStringLiteral("^\\.") + QRegularExpression::escape(target.fileName()) + QRegularExpression::escape(Marker) +
        QStringLiteral("[A-Za-z0-9]{%1}(%2)?$").arg(RandomLength).arg(companions.join('|')));
    const QDir folder = target.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (leftover.match(name).hasMatch())
            Unlink(folder.filePath(name));
    }
}

bool FileReplacement::Create(QString* reason)
{
    Discard();
    RemoveLeftovers();
    const QFileInfo target(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = target.absolutePath() + QStringLiteral("/.") + target.fileName() + Marker + RandomPart();
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            if (reason)
                *reason = SystemText(errno);
            return false;
        }
        if (!file_.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            Unlink(path);
            if (reason)
                *reason = file_.errorString();
            return false;
        }
        path_ = path;
        open_ = true;
        return true;
    }
    if (reason)
        *reason = SystemText(EEXIST);
    return false;
}

bool FileReplacement::Commit(mode_t newMode)
{
    if (!open_)
        return false;
    file_.close();
    const QByteArray from = QFile::encodeName(path_);
    const QByteArray to = QFile::encodeName(target_);
    struct stat replaced {};
    // Where the file system keeps no modes the mount decides them, and the
    // file goes as it is.
    ::chmod(from.constData(), ::stat(to.constData(), &replaced) == 0 ? replaced.st_mode & 07777 : newMode);
    if (std::rename(from.constData(), to.constData()) != 0) {
        Discard();
        return false;
    }
    open_ = false;
    SyncFolder(QFileInfo(target_).absolutePath());
    return true;
}

void FileReplacement::Discard()
{
    if (!open_)
        return;
    open_ = false;
    file_.close();
    Unlink(path_);
    for (const char* c : Companions)
        Unlink(path_ + QLatin1String(c));
}

} // namespace fw
