// links: tesk_app
// The sampling heart: one fast tick (no database query once the usual speed
// of the day is known) and the minute save with 50 applications.

#include "app/SamplingCoordinator.h"
#include "model/NotificationBus.h"
#include "platform/DefaultsStore.h"
#include "preferences/PreferencesStore.h"
#include "storage/UsageStore.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

using namespace tesk;

struct RotatingFrontmost final : FrontmostAppSource {
    int next = 0;
    int apps = 50;
    std::optional<FrontmostApp> frontmost() override {
        const QString id = QStringLiteral("app.%1").arg(next++ % apps);
        return FrontmostApp{id, id, std::nullopt};
    }
};

struct NeverIdle final : IdleSource {
    double secondsSinceLastInput() override { return 1; }
};

struct Bench {
    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
    DefaultsStore defaults{dir.filePath(QStringLiteral("defaults.json"))};
    NotificationBus bus;
    PreferencesStore preferences{defaults, bus, UnitSystem::metric};
    std::unique_ptr<UsageStore> store = UsageStore::openInFolder(dir.path());
    RotatingFrontmost frontmost;
    NeverIdle idle;
    AppUsageMonitor appUsage{frontmost, clock};
    ActivityMonitor activity{clock};
    InputMonitor input{clock, nullptr};
    AppState state{clock.now()};
    SamplingCoordinator coordinator{state,  clock,
                                    *store, preferences,
                                    bus,    CoordinatorMonitors{appUsage, input, activity, idle}};

    Bench() {
        // Fill the day with 50 applications and learn the usual speed once.
        for (int i = 0; i < 100; ++i)
            tick();
    }
    void tick() {
        clock.advance(1);
        coordinator.countTime();
    }
};

void BM_CountTime(benchmark::State& s) {
    Bench bench;
    for (auto _ : s)
        bench.tick();
}
BENCHMARK(BM_CountTime);

void BM_PersistFiftyApps(benchmark::State& s) {
    Bench bench;
    for (auto _ : s)
        bench.coordinator.persist();
}
BENCHMARK(BM_PersistFiftyApps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
