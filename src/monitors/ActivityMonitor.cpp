#include "monitors/ActivityMonitor.h"

namespace tesk {

namespace {

bool countsAsTickInterval(double seconds) {
    return seconds > 0 && seconds < 10;
}

}  // namespace

ActivityMonitor::ActivityMonitor(const Clock& clock)
    : clock_(clock), lastTick_(clock.now()), day_(lastTick_.toLocalTime().date()) {}

void ActivityMonitor::tick(const std::optional<QString>& currentApp,
                           const std::optional<QString>& appName, double idleFor) {
    const QDateTime now = clock_.now();
    const double since = double(lastTick_.msecsTo(now)) / 1000.0;
    lastTick_ = now;
    summary.isIdle = idleFor > idleThreshold;

    // A long gap is sleep or a clock jump, and a negative one a clock set back:
    // neither is time the machine was on.
    if (!countsAsTickInterval(since)) {
        return;
    }
    summary.machineOnSeconds += since;
    if (summary.isIdle) {
        streakApp_.reset();
        streakSeconds_ = 0;
        return;
    }

    if (!summary.firstActive) {
        summary.firstActive = now;
    }
    summary.lastActive = now;
    summary.activeSeconds += since;

    if (currentApp && currentApp == streakApp_) {
        streakSeconds_ += since;
    } else {
        streakApp_ = currentApp;
        streakSeconds_ = since;
    }
    // Strictly longer: on a tie the first application keeps the title.
    if (streakSeconds_ > summary.longestFocusSeconds) {
        summary.longestFocusSeconds = streakSeconds_;
        summary.longestFocusApp = appName ? appName : currentApp;
    }
}

void ActivityMonitor::startDay(const QDate& day) {
    summary = ActivitySummary{};
    streakApp_.reset();
    streakSeconds_ = 0;
    day_ = day;
}

void ActivityMonitor::continueDay(const ActivitySummary& stored) {
    summary = stored;
    summary.isIdle = false;
}

}  // namespace tesk
