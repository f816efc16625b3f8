#pragma once

// What the tests of the server connection's sessions share: a connection
// that must be made, and a count asked of the server.

#include "platform/database/Database.h"

#include <memory>
#include <stdexcept>

namespace servertest {

inline std::unique_ptr<fw::PostgreSQLConnection> Verbinde(const fw::ServerParams& params)
{
    auto c = std::make_unique<fw::PostgreSQLConnection>(params);
    if (!c->Connect())
        throw std::runtime_error(c->ErrorMessage().toStdString());
    return c;
}

inline qint64 Zahl(fw::Connection& db, const QString& select, const fw::Params& werte = {})
{
    return db.SQLSelect(select, werte).Value(0).toLongLong();
}

} // namespace servertest
