#pragma once

// What the benchmarks take from their environment: the number of rows
// (ZOLVO_BENCH_ROWS, 100,000 by default) and the PostgreSQL server of
// scripts/test (ZOLVO_PG_HOST, _PORT, _USER, _PASSWORD, _DATABASE).

#include "platform/database/Database.h"
#include "support/PgServer.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace benchumgebung {

// Ends the benchmark with the reason: a check before the timing failed.
[[noreturn]] inline void Fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

inline int Rows()
{
    const QByteArray n = qgetenv("ZOLVO_BENCH_ROWS");
    return n.isEmpty() ? 100000 : n.toInt();
}

using testsupport::PgAvailable;
using testsupport::PgMaintenanceParams;

// Runs a statement on the maintenance database (creating and dropping the
// benchmark's own database); ends the program without a server.
inline void Admin(const QString& sql)
{
    fw::PostgreSQLConnection admin(PgMaintenanceParams());
    if (!admin.Connect()) {
        std::fprintf(stderr, "no PostgreSQL server: run with the variables scripts/test exports\n");
        std::exit(1);
    }
    admin.SQLExecute(sql);
}

// The libpq connection string of a database on the server.
inline QByteArray LibpqInfo(const fw::ServerParams& s)
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
        .arg(s.host)
        .arg(s.port)
        .arg(s.database, s.user, s.password)
        .toUtf8();
}

} // namespace benchumgebung
