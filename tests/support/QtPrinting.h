#pragma once

#include <QString>

#include <ostream>

// Readable QString values (and lists of them) in failure messages.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}
