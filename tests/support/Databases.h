#pragma once

#include "platform/database/Database.h"
#include "support/PgServer.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// A fresh, empty PostgreSQL database of its own on the server of
// support/PgServer.h, dropped again at the end. A test that needs the server
// fails when it is not there.
class PgTestDatabase {
public:
    PgTestDatabase();
    ~PgTestDatabase();
    const fw::ServerParams& Params() const { return params_; }
    std::unique_ptr<fw::PostgreSQLConnection> Connect() const;

private:
    fw::ServerParams params_;
};

// A fresh, empty SQLite database file in a temporary folder.
class SQLiteTestDatabase {
public:
    SQLiteTestDatabase();
    QString Path() const { return path_; }
    QString Folder() const { return dir_.path(); }
    std::unique_ptr<fw::SQLiteConnection> Connect() const;

private:
    QTemporaryDir dir_;
    QString path_;
};

// Either engine behind one face, for tests that run on both.
enum class Engine { SQLite, PostgreSQL };
std::string EngineName(const testing::TestParamInfo<Engine>& info);

class EngineDatabase {
public:
    explicit EngineDatabase(Engine engine);
    ~EngineDatabase();
    std::unique_ptr<fw::Connection> Connect() const;
    Engine GetEngine() const { return engine_; }
    // The folder of the SQLite file; empty for the server.
    QString Folder() const { return sqlite_ ? sqlite_->Folder() : QString(); }

private:
    Engine engine_;
    std::unique_ptr<SQLiteTestDatabase> sqlite_;
    std::unique_ptr<PgTestDatabase> pg_;
};

} // namespace testsupport
