#pragma once

#include <QDate>
#include <QDateTime>

namespace fw {

// "Now" and "today" of the whole program. Tests fix the clock; the program
// never sets it.
QDateTime Now();
QDate Today();
void SetFixedNow(const QDateTime& now); // an invalid value returns to the system clock

// Waits on the clock: the thread sleeps for the milliseconds given. With a
// fixed clock nothing sleeps and the clock moves on instead, so a test steps
// through a wait without spending its time.
void Pause(int ms);

} // namespace fw
