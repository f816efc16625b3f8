#pragma once

#include "platform/files/FileIdentity.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include <sys/types.h>

namespace fw {

// The mark that a process has a local database file open: a lock on the
// database file itself, so that every name that reaches the file meets it
// (a symbolic link, a hard link, a bind mount, a linked folder, any spelling
// of the path). The system drops it when the process ends however it ends:
// a crash leaves nothing behind that would keep the file shut.
//
// The lock is an open-file-description lock (fcntl F_OFD_SETLK) on one byte
// at 2^62, far past the end of any database. SQLite's own locks are POSIX
// locks on bytes near 1 GiB: the two never overlap, so neither stands in the
// other's way, and unlike SQLite's this lock is not dropped when the process
// closes some other descriptor of the file. Closing the lock's own
// descriptor, though, drops SQLite's locks of the process on the file, as
// closing any descriptor of it does: a lock is given up only once no
// connection of the process has its file open (GlobaleDaten drops the
// database before its lock). The lock needs the file open for writing, so
// another user who may only read the file cannot keep its owner out.
//
// On a network file system the lock is a byte-range lock as any other: NFS
// (version 4, or 3 with its lock service) and SMB servers hold it for every
// client, so instances on two machines meet it too; the byte lies beyond any
// data, so a server that enforces byte-range locks (Windows) refuses no read
// or write of SQLite's. A mount without locks ("nolock", "local_lock=all")
// keeps it on one machine; a file system that offers none at all (ENOLCK)
// makes Take fail, and the file is refused. (Not flock: on NFS and SMB Linux
// makes a flock a lock of the whole file on the server, under an owner of
// its own, and there it would refuse SQLite's own locks of the process.)
//
// A file that does not exist yet has nothing to lock: Take gives a lock
// without a file, and the one writer of whole files puts the new file in
// place only where no file has appeared meanwhile, with the lock already on
// it (fw::WholeFileWriter). The same writer carries a lock over to the new
// file when it replaces a file the process holds (a new database built in
// its place, an imported or fetched copy), before anyone can open the new
// one.
//
// Within one process every Take of one file shares one lock: a second
// connection to the open file (a check, a copy) is no second instance.
class InstanceLock {
public:
    struct Attempt {
        std::shared_ptr<InstanceLock> lock; // null when it was not taken
        bool heldElsewhere = false;         // another process holds it
        int error = 0;                      // otherwise: why it could not be asked
        // Who holds it, when heldElsewhere: 0 for an instance of the program
        // (an open-file-description lock names no process), the process ID
        // when another program holds a classic POSIX lock over the byte (a
        // backup or sync tool that locks the whole file).
        pid_t holder = 0;
    };
    // The process's lock for the database file.
    static Attempt Take(const QString& databasePath);

    // The lock this process holds for the file at the resolved path (see
    // ResolvedPath): first one taken while no file was there, else the one
    // on the file there now. Null when the process holds none.
    static std::shared_ptr<InstanceLock> HeldFor(const QString& resolvedPath);

    // Whether the lock lies on a file (taken while none was there: not yet).
    bool HasFile() const { return fd_ >= 0; }
    // The file at fd, locked through it already (TryLock), has taken the
    // place of the one held: the lock now lies on it, and keeps fd.
    void MoveTo(int fd);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    InstanceLock(QString key, int fd) : key_(std::move(key)), fd_(fd) {}

    QString key_;           // where the process's table holds it
    int fd_ = -1;           // the locked descriptor; -1 while there is no file
    std::vector<int> more_; // other descriptors of the same file, kept as long as the lock
};

// Test settings, which the program itself never sets.
struct InstanceLockForTests {
    // Runs when Take has handed out a lock on a place where no file is, with
    // the path asked: another process may put a file there right after.
    static inline std::function<void(const QString& path)> placeLockTaken;
};

// Puts the lock on a file opened for writing: 0, or the system's error
// (EAGAIN or EACCES when another holds it, another number when the file
// system cannot be asked).
int TryLock(int fd);
// Whether TryLock's error says that another holds the lock.
bool HeldByAnother(int error);
// The process that holds a classic POSIX lock over the lock's byte of the
// file at fd; 0 when none does, or only an open-file-description lock (an
// instance of the program).
pid_t PosixLockHolder(int fd);

} // namespace fw
