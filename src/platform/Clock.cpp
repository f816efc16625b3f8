/*
 * Gives the program's current time and date, or a fixed time once a valid one is set.
 */
#include "platform/Clock.h"

namespace fw {
namespace {
QDateTime g_fixed;
}

QDateTime Now()
{
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

QDate Today()
{
    return Now().date();
}

void SetFixedNow(const QDateTime& now)
{
    g_fixed = now;
}

} // namespace fw
