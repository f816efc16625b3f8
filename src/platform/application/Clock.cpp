/*
 * Keeps one optional fixed time: while it holds a valid value, Now, Today and Pause use it instead
 * of the system clock and real sleeping.
 */
#include "platform/application/Clock.h"

#include <QThread>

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

void Pause(int ms)
{
    if (g_fixed.isValid())
        g_fixed = g_fixed.addMSecs(ms);
    else
        QThread::msleep(ulong(ms));
}

} // namespace fw
