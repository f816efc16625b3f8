#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <cerrno>
#include <functional>
#include <optional>

#include <sys/types.h>

namespace fw {

// How writing a file whole came out: written, or not, and then the system's
// error number when the system refused something, ECANCELED when the writer
// was cancelled, and 0 only when WriteFileWhole's content could not be made
// (its maker knows why).
struct FileWritten {
    bool ok = false;
    int error = 0;

    explicit operator bool() const { return ok; }
};

// Who may read the file written.
enum class FileAccess {
    Usual,     // an existing file keeps its rights; a new one gets the usual ones (the umask's)
    OwnerOnly, // its owner alone (0600), whatever rights the file had: it holds a secret
};

// Every file the program writes is written whole, through this one writer:
// the content goes to a temporary file beside the target, block by block,
// every block checked, and only once it is complete, flushed and synced to
// the disk is it renamed over the target, after which the folder is synced.
// Until then the target stays as it was, byte for byte; on any failure (a
// full disk, a file size limit, a folder that cannot be written) or without
// Commit() the temporary file is removed and the target is untouched.
//
//     fw::WholeFileWriter datei(pfad);
//     if (!datei.Open())
//         return datei.Result();
//     datei.write(kopf);          // or a QTextStream, QImage::save ... on it
//     datei.write(zeilen);
//     return datei.Commit();      // the failure of any write before, too
//
// A file that another writer builds through its path (SQLite a database)
// is built at TempPath() in place of the device, and put in place the same
// way.
//
// The temporary file is ".<target's name>.zolvo-" and six letters or digits,
// and its owner's alone (0600) while it is built: it may hold what others
// must not read before it is complete (a copy of a server's database, a
// secret). It takes its rights just before the rename. A write that is
// killed leaves it behind; the next write of the same target removes what
// such writes left, the journal files SQLite keeps beside a database
// included. Only files with that mark are removed, and only those no living
// writer holds: the writer keeps a lock (flock) on its temporary file until
// it is renamed or removed. Where the file system offers no locks, nothing
// is removed. The lock is the instance lock's kind (fw::InstanceLock): when
// the process holds the instance lock of the target, the new file takes it
// over as it takes the target's place, and a target that did not exist when
// the lock was taken is made only where no file has appeared meanwhile.
//
// Rights: where the file system has none (a FAT stick), the file is written
// all the same; the mount decides who may read it. A link at the target is
// followed: the file it leads to is replaced, the link stays.
class WholeFileWriter final : public QIODevice {
public:
    explicit WholeFileWriter(const QString& path, FileAccess access = FileAccess::Usual);
    ~WholeFileWriter() override;
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // A new file takes the rights of this file in place of the usual ones
    // (an existing target keeps its own).
    void SetRightsOf(const QString& model) { model_ = model; }
    // The rights a new file asks for, narrowed by the umask as for any file
    // the process creates: 0666 unless set (SQLite asks 0644 for a database).
    void SetNewFileRights(mode_t rights) { newRights_ = rights; }
    // The modification time the file is to have in place of the time of the
    // write.
    void SetModificationTime(const QDateTime& time) { modified_ = time; }
    // The file is to be a new one, never put in place of another: Open() and
    // Commit() fail with EEXIST when a file stands at the target, also one
    // that another program put there in between.
    void SetNewOnly() { newOnly_ = true; }
    // The target is a database: the journals SQLite keeps beside it go
    // aside with the old file while the new one takes its place, come back
    // with it when the new file cannot take the place, and go with it when
    // it has. Without this a database's journal would stay beside the new
    // file, to be played back into it. Journals that a program still uses
    // (it has the database open in write-ahead-log mode, or is in the middle
    // of a transaction on it: SQLite's locks lie on the file or the log's
    // index) stay where they are, and Commit() fails with EBUSY. Locks are
    // asked only where journals lie beside the target: a database with none
    // is replaced whoever has it open.
    void SetDatabase() { database_ = true; }

    // Removes what killed writes of the target left, makes the temporary
    // file and opens the device for writing.
    FileWritten Open();
    // The temporary file, for a writer that builds it through its path in
    // place of the device; empty before Open() and once it is gone.
    const QString& TempPath() const { return temp_; }
    // Everything short of the rename: the rest of the buffer written, the
    // file synced to the disk, its rights and time set, the temporary file
    // closed. For a caller that puts the file in place later.
    FileWritten Complete();
    // Complete(), then the file takes the target's place. The failure of any
    // write before it is this result too.
    FileWritten Commit();
    // Drops the temporary file; the target stays as it was. (close(), the
    // device's, only closes the device: what was written stays for Commit.)
    void Cancel();

    // The outcome so far: the first failure, or ok while nothing failed.
    FileWritten Result() const
    {
        return {error_ == 0 && !cancelled_, error_ != 0 ? error_ : cancelled_ ? ECANCELED : 0};
    }
    // The path the file is written to (a link at the target followed).
    const QString& Target() const { return target_; }

    bool isSequential() const override { return true; }
    void close() override;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

private:
    bool WriteOut(const char* data, qint64 len);
    void Fail(int error);
    void Discard();
    void ReleaseLock();

    QString target_;
    QString temp_;
    FileAccess access_;
    QString model_;
    mode_t newRights_ = 0666;
    mode_t rights_ = 0600; // the rights the file takes before the rename
    std::optional<QDateTime> modified_;
    QByteArray buffer_;
    int fd_ = -1;
    int lock_ = -1;     // holds the lock on the temporary file until it is renamed or removed
    int lockError_ = 0; // why there is no lock
    int error_ = 0;
    bool database_ = false;
    bool cancelled_ = false;
    bool newOnly_ = false;
    bool complete_ = false;
    bool committed_ = false;
};

// Removes what SQLite keeps beside a database file while it writes it
// ("-journal", "-wal", "-shm"). Whoever puts another file at a database's
// path calls it first: a journal left by the replaced file would otherwise be
// played back into the new one. False when one of them stays.
bool RemoveDatabaseCompanions(const QString& path);

// The whole file from bytes.
FileWritten WriteFileWhole(const QString& path, QByteArrayView bytes, FileAccess access = FileAccess::Usual);
// The whole file from what write puts on the device; write returns false when
// it cannot make the content (or is to stop), and nothing is replaced.
FileWritten WriteFileWhole(const QString& path, const std::function<bool(QIODevice&)>& write,
                           FileAccess access = FileAccess::Usual);

} // namespace fw
