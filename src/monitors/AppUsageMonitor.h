#pragma once

#include "model/MonitorRecords.h"
#include "seams/Clock.h"
#include "seams/FrontmostAppSource.h"

#include <QDate>
#include <QHash>
#include <optional>
#include <vector>

namespace tesk {

// Today's foreground time per application and the count of app switches.
class AppUsageMonitor {
public:
    AppUsageMonitor(FrontmostAppSource& source, const Clock& clock);

    // Continues the day from its stored records and count of switches (the
    // caller reads them).
    void restore(std::vector<AppUsage> stored, int switches = 0);

    // Every few seconds: the time since the last sample goes to the application
    // in front now. No time is counted while idle or across a gap of 10 s or more.
    void tick(bool idle);
    // At a switch, before the next tick: the time since the last sample goes
    // to the application that was in front at that sample, the one the user
    // had in front until the switch.
    void closeInterval(bool idle);
    // An application was activated (the platform's activation event).
    void noteActivation(const QString& bundleID);

    // Starts `day` empty: no records, no switches (the caller has saved the
    // day that ended). The current-application fields stay.
    void startDay(const QDate& day);
    const QDate& day() const { return day_; }

    const QHash<QString, AppUsage>& usageByBundle() const { return usage_; }
    std::vector<AppUsage> records() const;
    const std::optional<QString>& currentBundleID() const { return currentBundleID_; }
    const std::optional<QString>& currentAppName() const { return currentAppName_; }

    int appSwitches = 0;

private:
    void credit(const FrontmostApp& front, bool idle);

    FrontmostAppSource& source_;
    const Clock& clock_;
    QHash<QString, AppUsage> usage_;
    std::optional<QString> currentBundleID_;
    std::optional<QString> currentAppName_;
    std::optional<QString> lastBundleID_;
    std::optional<FrontmostApp> lastFront_;
    QDateTime lastSample_;
    QDate day_;
};

}  // namespace tesk
