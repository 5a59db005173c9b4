#include "app/DayBook.h"

#include "monitors/ActivityMonitor.h"
#include "monitors/AppUsageMonitor.h"
#include "monitors/InputMonitor.h"
#include "platform/Log.h"
#include "storage/DayKey.h"
#include "storage/UsageStore.h"

namespace tesk {

DayBook::DayBook(UsageStore& store, AppUsageMonitor& appUsage, ActivityMonitor& activity,
                 InputMonitor& input)
    : store_(store), appUsage_(appUsage), activity_(activity), input_(input), day_(activity.day()) {
    restore();
}

QString DayBook::key() const {
    return dayKey(day_);
}

void DayBook::tick(double idleFor) {
    appUsage_.tick(idleFor > ActivityMonitor::idleThreshold);
    activity_.tick(appUsage_.currentBundleID(), appUsage_.currentAppName(), idleFor);
}

void DayBook::closeInterval(double idleFor) {
    appUsage_.closeInterval(idleFor > ActivityMonitor::idleThreshold);
    activity_.tick(appUsage_.currentBundleID(), appUsage_.currentAppName(), idleFor);
}

bool DayBook::turnTo(const QDate& today) {
    if (today == day_)
        return false;
    save();
    day_ = today;
    appUsage_.startDay(today);
    activity_.startDay(today);
    input_.startDay(today);
    restore();
    return true;
}

void DayBook::restore() {
    const QString dayKey = key();
    const auto stored = store_.loadDailyStats(dayKey);
    appUsage_.restore(store_.loadAppUsage(dayKey), stored ? stored->first.appSwitches : 0);
    if (!stored)
        return;
    activity_.continueDay(stored->first);
    input_.continueDay(stored->second);
    logDetail(appLog(), QStringLiteral("continued %1 from the store").arg(dayKey));
}

void DayBook::save() {
    const QString dayKey = key();
    store_.saveAppUsage(appUsage_.records(), dayKey);
    store_.saveDailyStats(summary(), totals(), dayKey);
}

ActivitySummary DayBook::summary() const {
    ActivitySummary summary = activity_.summary;
    summary.appSwitches = appUsage_.appSwitches;
    return summary;
}

InputRhythm DayBook::totals() const {
    InputRhythm totals;
    totals.totalKeystrokes = input_.totalKeystrokes;
    totals.mouseClicks = input_.mouseClicks;
    totals.mouseDistanceMeters = input_.mouseDistanceMeters;
    return totals;
}

}  // namespace tesk
