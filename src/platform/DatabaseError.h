#pragma once

#include <QString>

#include <stdexcept>

namespace fw {

// The one error type of the database layer: a failed statement, row write or
// commit. It carries the engine's code and message and the statement's text,
// never the bound values.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(int code, const QString& message, const QString& statement = QString(),
                  const QString& sqlState = QString());

    int Code() const { return code_; }
    const QString& Message() const { return message_; }
    const QString& Statement() const { return statement_; }
    // PostgreSQL's five-character SQLSTATE; empty for SQLite.
    const QString& SqlState() const { return sqlState_; }

private:
    int code_;
    QString message_;
    QString statement_;
    QString sqlState_;
};

} // namespace fw
