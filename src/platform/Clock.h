#pragma once

#include <QDate>
#include <QDateTime>

namespace fw {

// "Now" and "today" of the whole program. Tests fix the clock; the program
// never sets it.
QDateTime Now();
QDate Today();
void SetFixedNow(const QDateTime& now); // an invalid value returns to the system clock

} // namespace fw
