#pragma once

#include <QString>

#include <memory>
#include <utility>

namespace fw {

// The mark that a process has a local database file open: a lock (flock) on
// a hidden file beside the database, "." + the database's name + ".lock".
// The system drops it when the process ends however it ends, so a crash
// leaves nothing behind that would keep the file shut; a lock file left by
// a killed process is taken over as it stands.
//
// The lock lies on a file of its own, not on the database: SQLite's own
// locks on the database file are POSIX locks, which a process loses on every
// close of any descriptor of that file, and a database file replaced by a
// rename (a new database built beside its target) would leave a lock on the
// database itself behind on the old file. The lock file stays where it is.
//
// Within one process every Take of one file shares one lock: a second
// connection to the open file (a check, a copy) is no second instance.
class InstanceLock {
public:
    // The process's lock for the database file; null when another process
    // holds it. Where the system offers no lock there (a folder that cannot
    // be written, where SQLite could not write the database either, a file
    // system without locks) the lock counts as taken: the file is opened as
    // it always was.
    static std::shared_ptr<InstanceLock> Take(const QString& databasePath);
    // Whether another process holds the lock for the database file.
    static bool HeldElsewhere(const QString& databasePath);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // The lock file's path.
    static QString LockPath(const QString& databasePath);

private:
    InstanceLock(QString key, int fd) : key_(std::move(key)), fd_(fd) {}

    QString key_; // the lock file's path, spelled as the process's table holds it
    int fd_ = -1; // the locked descriptor; -1 where the system offers no lock
};

} // namespace fw
