#include "platform/files/TempFolder.h"

#include "platform/files/InstanceLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fw {
namespace {

// A folder that never got its lock is left this long to the process making
// it: that takes a moment, unless the process was stopped right there.
constexpr time_t OhneSperreSekunden = 60 * 60;

// The lock's file while it is made and locked: the removal of folders left
// behind never takes it for a lock that no one holds.
const QString NeueSperre = QStringLiteral("lock.new");

bool BeschreibbarerOrdner(const QString& pfad)
{
    const QByteArray name = QFile::encodeName(pfad);
    struct stat st {};
    return ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(name.constData(), W_OK | X_OK) == 0;
}

// The folder and everything in it. One whose removal stopped halfway, its
// lock's file gone, goes as one that never got its lock.
void Entferne(const QString& pfad)
{
    QDir(pfad).removeRecursively();
}

// Removes the folders of the kind below the temporary folder whose process
// has gone.
void EntferneVerlassene(const QString& temp, const QString& prefix)
{
    const QDir ordner(temp);
    const QStringList namen =
        ordner.entryList({prefix + QStringLiteral("??????")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : namen) {
        const QString pfad = ordner.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(pfad).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const QByteArray sperre = QFile::encodeName(QDir(pfad).filePath(WorkFolder::LockName()));
        const int fd = ::open(sperre.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            if (errno == ENOENT && std::time(nullptr) - st.st_mtime > OhneSperreSekunden)
                Entferne(pfad);
            continue;
        }
        // Taken: the process that held it is gone. Held while the folder
        // goes, so that no other process takes it for one of its own.
        if (TryLock(fd) == 0)
            Entferne(pfad);
        ::close(fd);
    }
}

} // namespace

QString TempFolder()
{
    const QString qt = QDir::tempPath();
    if (!qt.isEmpty())
        return qt;
    for (const QString& ordner : {qEnvironmentVariable("SQLITE_TMPDIR"), QStringLiteral("/var/tmp"),
                                  QStringLiteral("/usr/tmp"), QStringLiteral("/tmp")}) {
        if (!ordner.isEmpty() && BeschreibbarerOrdner(ordner))
            return QDir::cleanPath(QDir(ordner).absolutePath());
    }
    return QString();
}

QString TempFolderName()
{
    const QString ordner = TempFolder();
    return ordner.isEmpty() ? qEnvironmentVariable("TMPDIR") : ordner;
}

QString WorkFolder::Prefix(const QString& kind)
{
    return QStringLiteral("zolvo-") + kind + QLatin1Char('-');
}

QString WorkFolder::LockName()
{
    return QStringLiteral("lock");
}

WorkFolder::WorkFolder(const QString& kind) : owner_(::getpid())
{
    const QString temp = TempFolder();
    if (temp.isEmpty()) {
        error_ = ENOENT;
        return;
    }
    EntferneVerlassene(temp, Prefix(kind));
    QByteArray vorlage = QFile::encodeName(QDir(temp).filePath(Prefix(kind) + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(vorlage.data())) {
        error_ = errno;
        return;
    }
    const QString pfad = QFile::decodeName(vorlage);
    const QByteArray neu = QFile::encodeName(QDir(pfad).filePath(NeueSperre));
    const QByteArray sperre = QFile::encodeName(QDir(pfad).filePath(LockName()));
    lock_ = ::open(neu.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    // A file system without locks takes none, and there no other process
    // takes one either: the folder is used all the same, and one left
    // behind stays, as every one did before.
    if (lock_ >= 0)
        TryLock(lock_);
    if (lock_ < 0 || ::rename(neu.constData(), sperre.constData()) != 0) {
        error_ = errno;
        Entferne(pfad);
        if (lock_ >= 0)
            ::close(std::exchange(lock_, -1));
        return;
    }
    path_ = pfad;
}

WorkFolder::~WorkFolder()
{
    if (!path_.isEmpty() && owner_ == ::getpid())
        Entferne(path_);
    if (lock_ >= 0)
        ::close(lock_);
}

QString WorkFolder::FilePath(const QString& name) const
{
    return QDir(path_).filePath(name);
}

} // namespace fw
