#pragma once

#include "model/MonitorRecords.h"
#include "storage/Database.h"

#include <QDateTime>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tesk {

// The per-day history: one daily_stats row per day, one app_usage row per
// application per day. Without a database every load gives nothing, every
// save does nothing, and both averages are 0.
class UsageStore {
public:
    // Creates `folder` (with parents; errors ignored), opens
    // "<folder>/vimo.sqlite" and creates the two tables when missing.
    static std::unique_ptr<UsageStore> openInFolder(const QString& folder);
    // Over an already open database (or none).
    explicit UsageStore(std::unique_ptr<Database> db);

    bool hasDatabase() const { return db_ != nullptr; }

    std::vector<AppUsage> loadAppUsage(const QString& day);
    void saveAppUsage(const std::vector<AppUsage>& apps, const QString& day);
    std::optional<std::pair<ActivitySummary, InputRhythm>> loadDailyStats(const QString& day);
    void saveDailyStats(const ActivitySummary& summary, const InputRhythm& rhythm,
                        const QString& day);
    // `today` is the day key left out when excludingToday is true.
    double averageKPM(bool excludingToday, int days, const QString& today);
    double averageActiveSeconds(int days, const QString& today);

private:
    std::unique_ptr<Database> db_;
};

}  // namespace tesk
