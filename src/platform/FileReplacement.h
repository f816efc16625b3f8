#pragma once

#include <QFile>
#include <QString>

#include <sys/types.h>

namespace fw {

// A new content for a path, built in a file of its own beside it and put in
// the path's place by one rename once it is complete: the path holds its old
// content or the whole new one, never a part.
//
//     fw::FileReplacement neu(ziel);
//     if (!neu.Create())
//         return false;
//     ... write neu.File(), or build a database at neu.Path() ...
//     return neu.Commit(fw::FileReplacement::NewFileMode(0644));
//
// The file being built is its owner's alone (0600) while it is built: it may
// hold data that others must not read before the user chose to put it at the
// path (a copy of a server's database). Just before the rename it takes the
// mode of the file it replaces, and the folder is synced after the rename, so
// that the new name outlives a power cut. Leaving the object without a
// commit removes the file being built, with the journal files SQLite keeps
// beside a database. A build that was killed cannot do that: what it left is
// removed when the next build for the same path starts.
class FileReplacement {
public:
    explicit FileReplacement(const QString& target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Removes what killed builds for the same path left, then creates the
    // file being built, empty and open for writing. False when it cannot be
    // made (the folder is missing or may not be written); reason then gets
    // the system's words.
    bool Create(QString* reason = nullptr);

    // The file being built: open for writing after Create. Whoever builds it
    // through its path (SQLite) may close it first.
    QFile& File() { return file_; }
    const QString& Path() const { return path_; }
    const QString& Target() const { return target_; }

    // Puts the file being built in the target's place, with the mode of the
    // file there, or newMode when there is none. False when the rename
    // failed: the target is as it was, and the file being built is gone.
    bool Commit(mode_t newMode);
    // Removes the file being built; the target stays as it was.
    void Discard();

    // The mode a file created with the wanted mode gets under the process's
    // umask, as SQLite and QFile create theirs.
    static mode_t NewFileMode(mode_t wanted);

private:
    void RemoveLeftovers() const;

    QString target_;
    QString path_;
    QFile file_;
    bool open_ = false;
};

} // namespace fw
