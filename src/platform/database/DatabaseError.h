#pragma once

#include <QLatin1String>
#include <QString>

#include <optional>
#include <stdexcept>

namespace fw {

// The two engines the program keeps its data on: a SQLite file of its own,
// or a PostgreSQL server.
enum class Engine { SQLite, PostgreSQL };

// The engines' error codes that the program acts on, side by side. Every
// other code only travels in the error's message. SQLite's are its primary
// result codes (the connection turns the extended ones off) but for the two
// below that say why a file could not be read; the server's are SQLSTATEs. A
// broken connection to the server has no code here: the connection's own
// state tells it (DatabaseError::ConnectionLost).

// SQLite: another connection (another program, or the program open on the
// same file in another window) holds the file's lock beyond the busy
// time-out.
constexpr int SQLiteBusyCode = 5;
// SQLite: an allocation of its own failed: the process ran out of memory.
constexpr int SQLiteNoMemoryCode = 7;
// SQLite: a read or write of the file itself failed; the system's error
// number says why (a full disk, a quota, a file size limit among others).
constexpr int SQLiteIoErrorCode = 10;
// SQLite: the file is damaged (a page that does not read as one).
constexpr int SQLiteCorruptCode = 11;
// SQLite: a write found no room: the disk is full, or the file may not grow
// further.
constexpr int SQLiteFullCode = 13;
// SQLite: the file is no database at all.
constexpr int SQLiteNotADatabaseCode = 26;
// Two refusals of a file read without the right to write it keep SQLite's
// extended code, as the primary one (read-only, cannot open) does not say
// what stands in the way. A writer ended in the middle of a transaction and
// left its journal beside the file, which only a connection that may write
// the file can roll back:
constexpr int SQLiteHotJournalCode = 776;
// The file is in write-ahead-log mode, and the index its readers share (a
// file beside it) can neither be opened nor made: its folder cannot be
// written.
constexpr int SQLiteWalIndexCode = 1288;

// The server's errors all carry this code, so that "code != 0" means a
// failure on both engines; what went wrong is in the SQLSTATE.
constexpr int PostgreSQLErrorCode = 1;
// The server chose the transaction as the loser of a deadlock.
inline constexpr QLatin1String PostgreSQLDeadlockState("40P01");
// The server could not serialise the transaction with another one.
inline constexpr QLatin1String PostgreSQLSerializationState("40001");
// A wait for a lock ran out (the session's lock time-out).
inline constexpr QLatin1String PostgreSQLLockNotAvailableState("55P03");
// The server's disk has no room left.
inline constexpr QLatin1String PostgreSQLDiskFullState("53100");
// A limit of the server's configuration was reached. Among others (the
// replication slots, the background workers) it is the state of the
// temporary files a statement may write (temp_file_limit).
inline constexpr QLatin1String PostgreSQLConfigurationLimitState("53400");
// The role may not read or do what the statement asked (a view closed to
// it, a function it may not run).
inline constexpr QLatin1String PostgreSQLInsufficientPrivilegeState("42501");

// The one error type of the database layer: a failed statement, row write or
// commit. It carries the engine's code and message and the statement's text,
// never the bound values.
class DatabaseError : public std::runtime_error {
public:
    // An error the program finds itself, which no engine reported (an unknown
    // column, no open database): it comes from no engine.
    DatabaseError(int code, const QString& message, const QString& statement = QString());
    // An error a connection to the engine reports: the SQLSTATE is the
    // server's, the file and the system's error number are SQLite's.
    DatabaseError(Engine engine, int code, const QString& message, const QString& statement,
                  const QString& sqlState = QString(), const QString& file = QString(), int systemError = 0);

    // Whether a SQLite code says the file is damaged or no database.
    static bool IsDamageCode(int code) { return code == SQLiteCorruptCode || code == SQLiteNotADatabaseCode; }

    // The engine whose connection reported the error; none for an error the
    // program found itself. Code() and SqlState() mean what that engine says.
    std::optional<Engine> GetEngine() const { return engine_; }
    int Code() const { return code_; }
    const QString& Message() const { return message_; }
    const QString& Statement() const { return statement_; }
    // PostgreSQL's five-character SQLSTATE; empty for SQLite.
    const QString& SqlState() const { return sqlState_; }
    // The database file of a SQLite error; empty for the server.
    const QString& File() const { return file_; }
    // The system's error number behind a SQLite error (ENOSPC behind a full
    // disk), 0 when the system reported none.
    int SystemError() const { return systemError_; }
    // The file itself is damaged or no database: no statement can mend that,
    // the user has to check the file (or take a backup).
    bool IsDamage() const { return engine_ == Engine::SQLite && IsDamageCode(code_); }
    // Another connection holds the SQLite file's lock beyond the wait.
    bool IsBusy() const { return SQLiteCode(SQLiteBusyCode); }
    // The database found no room for a write: SQLite's file cannot grow, or
    // the server's disk is full.
    bool IsFull() const { return SQLiteCode(SQLiteFullCode) || State(PostgreSQLDiskFullState); }
    // A read or write of the SQLite file failed; SystemError() says why.
    bool IsIoError() const { return SQLiteCode(SQLiteIoErrorCode); }
    // SQLite found no memory for its work in this process, or the server's
    // client library none for a statement or its answer.
    bool IsOutOfMemory() const { return SQLiteCode(SQLiteNoMemoryCode) || client_ == Client::NoMemory; }
    // The server's client library failed itself, and no answer of the
    // server's (its SQLSTATE) says what became of the statement: a statement
    // that could not be sent, an answer that could not be taken in, the
    // connection gone. Whatever the statement carried, the server never
    // judged it.
    bool ClientFailed() const { return client_ != Client::No; }
    void MarkClientFailed(bool noMemory) { client_ = noMemory ? Client::NoMemory : Client::Failed; }
    // The file, read without the right to write it, holds an unfinished
    // transaction that only a writer can roll back.
    bool IsHotJournal() const { return SQLiteCode(SQLiteHotJournalCode); }
    // The file, in write-ahead-log mode, cannot be read where it lies: the
    // index beside it cannot be made.
    bool IsWalIndexMissing() const { return SQLiteCode(SQLiteWalIndexCode); }
    // The server's temporary files of the statement (a sort or a hash too
    // large for its memory) reached the size its temp_file_limit allows: a
    // file past the size allowed, as for a file of SQLite's. The setting's
    // name stands in the server's words in every language; no other limit
    // of the same state names it.
    bool TempFileLimitReached() const
    {
        return State(PostgreSQLConfigurationLimitState) && message_.contains(QLatin1String("temp_file_limit"));
    }
    // A read outside a transaction could not write its temporary files
    // (SQLite spills a sort too large for its memory into them): the read
    // changed nothing stored, and the connection is as it was before it.
    // SystemError() says why. A write, or a read inside a transaction, is
    // never marked so.
    bool TemporaryFilesFailed() const { return temporaryFiles_; }
    void MarkTemporaryFilesFailed() { temporaryFiles_ = true; }

    // The connection to the server broke (the server went away, or the path
    // to it): the statement's transaction, if one was open, is lost.
    bool ConnectionLost() const { return lost_ != Lost::No; }
    // It broke while a commit was under way: the server may have committed
    // the work or not. Whoever needs to know has to look.
    bool CommitOutcomeUnknown() const { return lost_ == Lost::DuringCommit; }
    void MarkConnectionLost(bool duringCommit) { lost_ = duringCommit ? Lost::DuringCommit : Lost::Connection; }
    // It was broken, and making it anew failed: the server cannot be reached
    // now. Only then is the user told that connecting failed.
    bool ConnectFailed() const { return lost_ == Lost::Connecting; }
    void MarkConnectFailed() { lost_ = Lost::Connecting; }

    // The server rolled the whole transaction back because it met another
    // one: the loser of a deadlock, or a serialization failure. Nothing of it
    // remains, and the same work usually passes when it runs again.
    bool LostToConflict() const { return State(PostgreSQLDeadlockState) || State(PostgreSQLSerializationState); }
    // A wait for a lock ran out (the connection's lock time-out): another
    // installation holds what the statement needed, and has for a while.
    bool LockWaitRanOut() const { return State(PostgreSQLLockNotAvailableState); }
    // The server refused the statement to the program's role.
    bool NotPermitted() const { return State(PostgreSQLInsufficientPrivilegeState); }

private:
    enum class Lost { No, Connection, DuringCommit, Connecting };
    enum class Client { No, Failed, NoMemory };
    bool SQLiteCode(int code) const { return engine_ == Engine::SQLite && code_ == code; }
    bool State(QLatin1String state) const { return engine_ == Engine::PostgreSQL && sqlState_ == state; }

    std::optional<Engine> engine_;
    int code_;
    QString message_;
    QString statement_;
    QString sqlState_;
    QString file_;
    int systemError_ = 0;
    Lost lost_ = Lost::No;
    Client client_ = Client::No;
    bool temporaryFiles_ = false;
};

} // namespace fw
