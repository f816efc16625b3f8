#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace fw {

// Which file a name reaches: its device and inode. Every name that reaches
// one file gives the same pair (a symbolic link to it, a hard link, a bind
// mount, a linked folder on the way, any spelling of the path), and no name
// of another file does. This is the program's one notion of "the same file":
// the instance lock, the whole-file writer and every check whether a chosen
// file is the open database go by it.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// The file the name reaches now, links followed; none when it reaches none.
std::optional<FileId> IdOf(const QString& path);
// The file an open descriptor holds.
std::optional<FileId> IdOf(int fd);

// Where the name leads, spelled plainly from the root: links followed and
// "." and ".." and doubled slashes gone. For a name that reaches no file
// (yet), the links are followed as far as they lead, the folder is spelled
// the same way and the last name kept as it stands: where a file made
// through the name appears.
QString ResolvedPath(const QString& path);

// Whether two names reach one file: the same file where both reach one,
// the same place where neither does.
bool SameFile(const QString& a, const QString& b);

// Whether the descriptor holds the file that stands at the path now, a link
// at the path followed or not: a file locked after it was opened may have
// been removed or replaced meanwhile.
enum class Links { Follow, Keep };
bool IsFileAt(int fd, const QByteArray& path, Links links);

} // namespace fw
