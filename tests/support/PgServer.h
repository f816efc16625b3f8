#pragma once

// The throwaway PostgreSQL server that scripts/test starts, as its
// variables give it (ZOLVO_PG_HOST, _PORT, _USER, _PASSWORD, _DATABASE).
// Header only: the tests, benchmarks and fuzz targets read it alike.

#include "platform/Database.h"

#include <QString>

namespace testsupport {

inline bool PgAvailable()
{
    return !qEnvironmentVariableIsEmpty("ZOLVO_PG_HOST") && !qEnvironmentVariableIsEmpty("ZOLVO_PG_PORT");
}

// The server's maintenance database.
inline fw::ServerParams PgMaintenanceParams()
{
    fw::ServerParams p;
    p.host = qEnvironmentVariable("ZOLVO_PG_HOST");
    p.port = qEnvironmentVariable("ZOLVO_PG_PORT").toInt();
    p.user = qEnvironmentVariable("ZOLVO_PG_USER");
    p.password = qEnvironmentVariable("ZOLVO_PG_PASSWORD");
    p.database = qEnvironmentVariable("ZOLVO_PG_DATABASE", QStringLiteral("postgres"));
    return p;
}

} // namespace testsupport
