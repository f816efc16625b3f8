#pragma once

// Runs a test's local time in another zone and puts the previous one back.

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace testsupport {

class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (wasSet_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    const QByteArray previous_ = qgetenv("TZ");
    const bool wasSet_ = qEnvironmentVariableIsSet("TZ");
};

} // namespace testsupport
