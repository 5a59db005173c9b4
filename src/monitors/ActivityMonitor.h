#pragma once

#include "model/MonitorRecords.h"
#include "seams/Clock.h"

#include <QDate>
#include <optional>

namespace tesk {

// The day's activity summary: first and last active moment, active and
// machine-on seconds, idleness and the longest focus streak in one app.
class ActivityMonitor {
public:
    static constexpr double idleThreshold = 90;

    explicit ActivityMonitor(const Clock& clock);

    // Once a second. `idleFor` is the seconds since the last input event.
    // Intervals of 10 s or more (sleep, a suspended process, a clock jump)
    // and intervals of 0 or less are dropped whole.
    void tick(const std::optional<QString>& currentApp, const std::optional<QString>& appName,
              double idleFor);

    // Starts `day` from a zero summary and no streak (the caller has saved the
    // day that ended).
    void startDay(const QDate& day);
    const QDate& day() const { return day_; }
    // Continues the day from its stored summary, awake.
    void continueDay(const ActivitySummary& stored);

    ActivitySummary summary;

private:
    const Clock& clock_;
    QDateTime lastTick_;
    QDate day_;
    std::optional<QString> streakApp_;
    double streakSeconds_ = 0;
};

}  // namespace tesk
