#include "support/Databases.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

namespace testsupport {

namespace {
std::atomic<int> g_counter{0};

void Maintenance(const QString& sql)
{
    fw::PostgreSQLConnection admin(PgMaintenanceParams());
    if (!admin.Connect())
        throw fw::DatabaseError(admin.ErrorCode(), admin.ErrorMessage());
    admin.SQLExecute(sql);
}
} // namespace

PgTestDatabase::PgTestDatabase()
{
    if (!PgAvailable()) {
        ADD_FAILURE() << "PostgreSQL test server missing: run the tests through scripts/test";
        throw std::runtime_error("no PostgreSQL test server");
    }
    params_ = PgMaintenanceParams();
    params_.database = QStringLiteral("zt_%1_%2").arg(getpid()).arg(++g_counter);
    // The name is made here from digits, so it is a plain identifier.
    Maintenance(QStringLiteral("CREATE DATABASE %1").arg(params_.database));
}

PgTestDatabase::~PgTestDatabase()
{
    try {
        Maintenance(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(params_.database));
    } catch (...) {
    }
}

std::unique_ptr<fw::PostgreSQLConnection> PgTestDatabase::Connect() const
{
    auto c = std::make_unique<fw::PostgreSQLConnection>(params_);
    if (!c->Connect())
        ADD_FAILURE() << "cannot connect: " << c->ErrorMessage().toStdString();
    return c;
}

SQLiteTestDatabase::SQLiteTestDatabase() : path_(dir_.filePath(QStringLiteral("Projects.rsd")))
{
    QString error;
    if (!fw::SQLiteConnection::CreateDatabaseFile(path_, &error))
        ADD_FAILURE() << "cannot create " << path_.toStdString() << ": " << error.toStdString();
}

std::unique_ptr<fw::SQLiteConnection> SQLiteTestDatabase::Connect() const
{
    auto c = std::make_unique<fw::SQLiteConnection>(path_);
    if (!c->Connect())
        ADD_FAILURE() << "cannot open: " << c->ErrorMessage().toStdString();
    return c;
}

std::string EngineName(const testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

EngineDatabase::EngineDatabase(Engine engine) : engine_(engine)
{
    if (engine == Engine::SQLite)
        sqlite_ = std::make_unique<SQLiteTestDatabase>();
    else
        pg_ = std::make_unique<PgTestDatabase>();
}

EngineDatabase::~EngineDatabase() = default;

std::unique_ptr<fw::Connection> EngineDatabase::Connect() const
{
    if (sqlite_)
        return sqlite_->Connect();
    return pg_->Connect();
}

} // namespace testsupport
