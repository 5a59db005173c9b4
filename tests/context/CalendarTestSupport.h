#pragma once

#include "support/Eventually.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>
#include <ctime>
#include <functional>

namespace tesk::test {

// Sets the process time zone for one test and restores it afterwards.
class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* zone)
        : old_(qgetenv("TZ")), hadOld_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneGuard() {
        if (hadOld_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

private:
    QByteArray old_;
    bool hadOld_;
};

// An iCalendar object holding `components` (lines of text).
inline QByteArray vcalendar(const QStringList& components) {
    QStringList lines{QStringLiteral("BEGIN:VCALENDAR"), QStringLiteral("VERSION:2.0"),
                      QStringLiteral("PRODID:-//Tesk tests//EN")};
    lines << components << QStringLiteral("END:VCALENDAR");
    return lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

}  // namespace tesk::test
