/*
 * Tells files apart by device and inode from stat or fstat, and compares names by that pair, or by
 * the plain path ResolvedPath spells where neither name reaches a file. IsFileAt checks that an
 * open descriptor still holds what a path reaches now.
 */
#include "platform/files/FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace fw {

namespace {

// Links followed at most (the system's own limit for a path).
constexpr int MaxLinks = 40;

FileId Id(const struct stat& st)
{
    return {st.st_dev, st.st_ino};
}

} // namespace

std::optional<FileId> IdOf(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Id(st);
}

std::optional<FileId> IdOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return Id(st);
}

QString ResolvedPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // Empty when the name reaches no file; the links are then followed step by step below.
    if (!canonical.isEmpty())
        return canonical;
    QString resolved = info.absoluteFilePath();
    // The bound ends a loop of links, such as a link to itself.
    for (int i = 0; i < MaxLinks; ++i) {
        const QFileInfo step(resolved);
        if (!step.isSymLink() || step.symLinkTarget().isEmpty())
            break;
        resolved = step.symLinkTarget();
    }
    const QFileInfo last(resolved);
    const QString folder = QFileInfo(last.absolutePath()).canonicalFilePath();
    // Where the folder is missing too, only dots and doubled slashes go.
    if (folder.isEmpty())
        return QDir::cleanPath(last.absoluteFilePath());
    return QDir(folder).filePath(last.fileName());
}

bool SameFile(const QString& a, const QString& b)
{
    const std::optional<FileId> ia = IdOf(a);
    const std::optional<FileId> ib = IdOf(b);
    // A name that reaches a file and one that reaches none never match.
    if (ia || ib)
        return ia && ib && *ia == *ib;
    return !a.isEmpty() && ResolvedPath(a) == ResolvedPath(b);
}

bool IsFileAt(int fd, const QByteArray& path, Links links)
{
    struct stat named {};
    const int found = links == Links::Follow ? ::stat(path.constData(), &named) : ::lstat(path.constData(), &named);
    const std::optional<FileId> held = IdOf(fd);
    return found == 0 && held && *held == Id(named);
}

} // namespace fw
