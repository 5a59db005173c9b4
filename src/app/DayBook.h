#pragma once

#include "model/MonitorRecords.h"

#include <QDate>
#include <QString>

namespace tesk {

class ActivityMonitor;
class AppUsageMonitor;
class InputMonitor;
class UsageStore;

// The day's counters: time per application, the activity summary and the
// input totals, with the day they belong to. It alone saves them under the
// day's key and continues a day from what the store holds, so that a
// restart, a wake or a day boundary loses nothing.
class DayBook {
public:
    // Continues the monitors' day from the store.
    DayBook(UsageStore& store, AppUsageMonitor& appUsage, ActivityMonitor& activity,
            InputMonitor& input);

    const QDate& day() const { return day_; }
    QString key() const;

    // The time since the last tick, credited to the application in front
    // now: `idleFor` is the seconds since the last input.
    void tick(double idleFor);
    // At an application switch: the time since the last tick, credited to
    // the application that was in front until the switch.
    void closeInterval(double idleFor);

    // When `today` is another date: saves the day that ended, starts `today`
    // on every monitor and continues it from the store. False when `today`
    // is the current day.
    bool turnTo(const QDate& today);

    void save();

    ActivitySummary summary() const;
    InputRhythm totals() const;

private:
    void restore();

    UsageStore& store_;
    AppUsageMonitor& appUsage_;
    ActivityMonitor& activity_;
    InputMonitor& input_;
    QDate day_;
};

}  // namespace tesk
