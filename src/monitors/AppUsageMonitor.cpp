/*
 * Tracks foreground seconds per bundle ID in a hash, fed by tick, which samples the frontmost-app
 * source, and closeInterval, which credits the app seen at the previous sample when a switch
 * happens. Both go through credit, which measures from lastSample_ and moves it to now, so no
 * stretch of time is credited twice. Switch counting is separate: noteActivation compares against
 * the bundle seen at the last tick.
 */
#include "monitors/AppUsageMonitor.h"

namespace tesk {

AppUsageMonitor::AppUsageMonitor(FrontmostAppSource& source, const Clock& clock)
    : source_(source),
      clock_(clock),
      lastSample_(clock.now()),
      day_(lastSample_.toLocalTime().date()) {}

void AppUsageMonitor::restore(std::vector<AppUsage> stored, int switches) {
    appSwitches = switches;
    for (AppUsage& row : stored) {
        // Stored rows have no icon path; the record stays without one all day.
        row.iconPath.reset();
        // insert replaces a record already held under the same bundle ID, so the last of any
        // duplicate stored rows wins.
        usage_.insert(row.bundleID, std::move(row));
    }
}

void AppUsageMonitor::tick(bool idle) {
    std::optional<FrontmostApp> front = source_.frontmost();
    // No app, or one without an ID: the sample time still moves so this gap is never credited
    // later, and the current-app fields keep their last values.
    if (!front || front->bundleID.isEmpty()) {
        lastSample_ = clock_.now();
        return;
    }
    currentBundleID_ = front->bundleID;
    currentAppName_ = front->name.isEmpty() ? front->bundleID : front->name;
    lastBundleID_ = front->bundleID;
    lastFront_ = std::move(front);
    credit(*lastFront_, idle);
}

void AppUsageMonitor::closeInterval(bool idle) {
    if (lastFront_)
        credit(*lastFront_, idle);
    else
        lastSample_ = clock_.now();
}

void AppUsageMonitor::credit(const FrontmostApp& front, bool idle) {
    const QDateTime now = clock_.now();
    const double since = double(lastSample_.msecsTo(now)) / 1000.0;
    lastSample_ = now;
    // lastSample_ has already moved, so a dropped interval (idle, 12 s after a sleep, or negative)
    // never leaks into the next one; 1.5 s since the last sample is credited.
    if (idle || !(since > 0 && since < 10)) {
        return;
    }
    auto record = usage_.find(front.bundleID);
    if (record == usage_.end()) {
        const QString name = front.name.isEmpty() ? front.bundleID : front.name;
        // First sighting today; the name falls back to the bundle ID, and the icon path is taken
        // only here.
        record = usage_.insert(front.bundleID, AppUsage{front.bundleID, name, 0, front.iconPath});
    }
    record->seconds += since;
    // A later non-empty name replaces the stored one; an empty name leaves it.
    if (!front.name.isEmpty()) {
        record->name = front.name;
    }
}

void AppUsageMonitor::noteActivation(const QString& bundleID) {
    if (bundleID.isEmpty()) {
        return;
    }
    // lastBundleID moves only on a tick, so two activations of other
    // applications within one second both count.
    if (lastBundleID_ && *lastBundleID_ == bundleID) {
        return;
    }
    ++appSwitches;
}

void AppUsageMonitor::startDay(const QDate& day) {
    usage_.clear();
    appSwitches = 0;
    day_ = day;
}

std::vector<AppUsage> AppUsageMonitor::records() const {
    // Rows come in the hash's iteration order, which is unspecified.
    return std::vector<AppUsage>(usage_.cbegin(), usage_.cend());
}

}  // namespace tesk
