#pragma once

#include <QString>

#include <sys/types.h>

namespace fw {

// The folder for the program's temporary files: the system's (TMPDIR, else
// /tmp), as Qt names it. A TMPDIR that names nothing at all leaves Qt with no
// folder (an empty path, below which a folder would be made in the file
// system's root, or in the working folder); the program then takes the
// folder SQLite takes for its own temporary files in that case: the first of
// SQLITE_TMPDIR, /var/tmp, /usr/tmp and /tmp that is a folder the program
// may write in (SQLite's last resort, the working folder, is none of the
// program's). Empty when none of them is.
QString TempFolder();
// The folder to name in a message about the temporary folder: TempFolder(),
// or where there is none, what TMPDIR says.
QString TempFolderName();

// A folder of its own below the temporary folder for one piece of work,
// private to the user (0700), removed with everything in it when the object
// goes.
//
// A process that is killed removes nothing, so each folder carries its kind
// of work in its name ("zolvo-<kind>-XXXXXX") and, for as long as its object
// lives, a lock on a file inside it: an open-file-description lock (as
// InstanceLock's), which the system drops however the process ends, which no
// other descriptor of the process drops, and which an exec'd program does not
// inherit (a forked child shares it until it ends or execs). The lock's file
// gets its name only once it is locked. A new folder of a kind first removes
// every folder of that kind that the user's processes left: each whose lock
// no one holds, and one that never got its lock (its process was killed
// between making it and locking it) once it is an hour old. A folder another
// program of the user works in right now stays, and so does every folder
// of another user's.
class WorkFolder {
public:
    explicit WorkFolder(const QString& kind);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    bool IsValid() const { return !path_.isEmpty(); }
    const QString& Path() const { return path_; }
    QString FilePath(const QString& name) const;
    // Why it could not be made: the system's error number.
    int Error() const { return error_; }

    // The name of the folders of a kind, for the tests: the prefix before
    // the six characters that tell them apart, and the lock's file inside.
    static QString Prefix(const QString& kind);
    static QString LockName();

private:
    QString path_;
    int lock_ = -1;
    int error_ = 0;
    // The process that made it: a forked child that leaves through the
    // destructors removes nothing of its parent's.
    pid_t owner_ = 0;
};

} // namespace fw
