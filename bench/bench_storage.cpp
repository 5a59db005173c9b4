// links: tesk_storage
#include "storage/UsageStore.h"

#include <benchmark/benchmark.h>
#include <QDate>
#include <QTemporaryDir>

namespace tesk {
namespace {

constexpr int kHistoryDays = 3650;
const QDate kFirstDay(2015, 1, 1);

// Ten years of daily rows, most of them active enough to count.
std::unique_ptr<UsageStore> storeWithHistory(const QTemporaryDir& dir) {
    auto store = UsageStore::openInFolder(dir.filePath("Vimo"));
    auto db = Database::open(dir.filePath("Vimo/vimo.sqlite"));
    db->exec("BEGIN;");
    for (int i = 0; i < kHistoryDays; ++i) {
        db->write("INSERT INTO daily_stats (day, keystrokes, active_seconds) VALUES (?, ?, ?)",
                  {kFirstDay.addDays(i).toString(Qt::ISODate), std::int64_t{1000 + i % 700},
                   double(200 + (i * 37) % 20000)});
    }
    db->exec("COMMIT;");
    return store;
}

QString todayAfterHistory() {
    return kFirstDay.addDays(kHistoryDays).toString(Qt::ISODate);
}

void BM_AverageKpmOverTenYears(benchmark::State& state) {
    QTemporaryDir dir;
    auto store = storeWithHistory(dir);
    const QString today = todayAfterHistory();
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->averageKPM(true, 14, today));
    }
}
BENCHMARK(BM_AverageKpmOverTenYears);

void BM_AverageActiveSecondsOverTenYears(benchmark::State& state) {
    QTemporaryDir dir;
    auto store = storeWithHistory(dir);
    const QString today = todayAfterHistory();
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->averageActiveSeconds(14, today));
    }
}
BENCHMARK(BM_AverageActiveSecondsOverTenYears);

// What the once-a-minute save writes: every application of the day, then the day's totals.
void BM_MinuteSaveOfFiftyApps(benchmark::State& state) {
    QTemporaryDir dir;
    auto store = UsageStore::openInFolder(dir.filePath("Vimo"));
    std::vector<AppUsage> apps;
    for (int i = 0; i < 50; ++i) {
        apps.push_back(
            {QString("org.example.app%1").arg(i), QString("App %1").arg(i), 0.0, std::nullopt});
    }
    ActivitySummary summary;
    summary.firstActive = QDateTime::currentDateTime();
    summary.longestFocusApp = "App 0";
    InputRhythm rhythm;
    const QString day = todayAfterHistory();
    for (auto _ : state) {
        for (AppUsage& app : apps)
            app.seconds += 1;
        summary.activeSeconds += 60;
        summary.lastActive = QDateTime::currentDateTime();
        rhythm.totalKeystrokes += 100;
        store->saveAppUsage(apps, day);
        store->saveDailyStats(summary, rhythm, day);
    }
}
BENCHMARK(BM_MinuteSaveOfFiftyApps)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk

BENCHMARK_MAIN();
