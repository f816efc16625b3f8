#pragma once

#include <QString>

#include <stdexcept>

namespace fw {

// SQLite's codes for a file that is damaged (a page that does not read as
// one) and for a file that is no database at all.
constexpr int SQLiteCorruptCode = 11;
constexpr int SQLiteNotADatabaseCode = 26;
// SQLite's code for a write that found no room: the disk is full, or the
// file may not grow further.
constexpr int SQLiteFullCode = 13;

// The one error type of the database layer: a failed statement, row write or
// commit. It carries the engine's code and message and the statement's text,
// never the bound values.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(int code, const QString& message, const QString& statement = QString(),
                  const QString& sqlState = QString(), const QString& file = QString(), int systemError = 0);

    // Whether a SQLite code says the file is damaged or no database.
    static bool IsDamageCode(int code) { return code == SQLiteCorruptCode || code == SQLiteNotADatabaseCode; }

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
    bool IsDamage() const { return !file_.isEmpty() && IsDamageCode(code_); }

    // The connection to the server broke (the server went away, or the path
    // to it): the statement's transaction, if one was open, is lost.
    bool ConnectionLost() const { return lost_ != Lost::No; }
    // It broke while a commit was under way: the server may have committed
    // the work or not. Whoever needs to know has to look.
    bool CommitOutcomeUnknown() const { return lost_ == Lost::DuringCommit; }
    void MarkConnectionLost(bool duringCommit) { lost_ = duringCommit ? Lost::DuringCommit : Lost::Connection; }

    // The server rolled the whole transaction back because it met another
    // one: the loser of a deadlock, or a serialization failure. Nothing of it
    // remains, and the same work usually passes when it runs again.
    bool LostToConflict() const { return sqlState_ == QLatin1String("40P01") || sqlState_ == QLatin1String("40001"); }
    // A wait for a lock ran out (the connection's lock time-out): another
    // installation holds what the statement needed, and has for a while.
    bool LockWaitRanOut() const { return sqlState_ == QLatin1String("55P03"); }

private:
    enum class Lost { No, Connection, DuringCommit };
    int code_;
    QString message_;
    QString statement_;
    QString sqlState_;
    QString file_;
    int systemError_;
    Lost lost_ = Lost::No;
};

} // namespace fw
