#pragma once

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

// Runs the event loop until `done` holds or `ms` have passed; the result of `done`.
inline bool waitUntil(const std::function<bool()>& done, int ms = 15000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

}  // namespace tesk::test
