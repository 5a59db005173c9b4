#pragma once

#include "app/ContextServices.h"
#include "app/SamplingCoordinator.h"
#include "model/AppState.h"
#include "model/NotificationBus.h"
#include "platform/DefaultsStore.h"
#include "preferences/PreferencesStore.h"
#include "storage/DayKey.h"
#include "storage/UsageStore.h"
#include "support/TempDir.h"

#include <QTimeZone>
#include <memory>
#include <optional>
#include <vector>

namespace tesk::test {

struct FakeFrontmost final : FrontmostAppSource {
    std::optional<FrontmostApp> app;
    std::optional<FrontmostApp> frontmost() override { return app; }
    void show(const QString& id) { app = FrontmostApp{id, id + QStringLiteral(" App"), {}}; }
};

struct FakeIdle final : IdleSource {
    double seconds = 0;
    double secondsSinceLastInput() override { return seconds; }
};

struct CountingLoad final : SystemLoadSource {
    int samples = 0;
    SystemLoad sample() override {
        ++samples;
        return SystemLoad{0.25, 1, 4, 0.25};
    }
};

struct CountingNetwork final : NetworkSource {
    int samples = 0;
    NetworkThroughput sample() override {
        ++samples;
        return NetworkThroughput{10, 20, QStringLiteral("home")};
    }
};

struct FixedBattery final : BatterySource {
    BatteryInfo info;
    BatteryInfo sample() override { return info; }
};

// A coordinator over real stores in a private folder, with a hand-driven
// clock and fake platform sources.
class CoordinatorFixture {
public:
    explicit CoordinatorFixture(QDateTime start)
        : clock(std::move(start)),
          defaults(dir.file(QStringLiteral("defaults.json"))),
          preferences(defaults, bus, UnitSystem::metric),
          store(UsageStore::openInFolder(dir.path())) {}

    void build() {
        appUsage = std::make_unique<AppUsageMonitor>(frontmost, clock);
        activity = std::make_unique<ActivityMonitor>(clock);
        input = std::make_unique<InputMonitor>(clock, nullptr);
        state = std::make_unique<AppState>(clock.now());
        CoordinatorMonitors monitors{*appUsage, *input, *activity, idle};
        monitors.systemLoad = &load;
        monitors.network = &network;
        monitors.battery = &battery;
        monitors.context = context;
        coordinator = std::make_unique<SamplingCoordinator>(*state, clock, *store, preferences, bus,
                                                            monitors);
    }

    // One fast tick after `seconds` of wall time.
    void tickAfter(double seconds) {
        clock.advance(seconds);
        coordinator->countTime();
    }

    std::optional<std::pair<ActivitySummary, InputRhythm>> storedDay(const QDate& day) {
        return store->loadDailyStats(dayKey(day));
    }

    TempDir dir;
    ManualClock clock;
    DefaultsStore defaults;
    NotificationBus bus;
    PreferencesStore preferences;
    std::unique_ptr<UsageStore> store;
    FakeFrontmost frontmost;
    FakeIdle idle;
    CountingLoad load;
    CountingNetwork network;
    FixedBattery battery;
    ContextServices* context = nullptr;  // set before build() to sample the day's context
    std::unique_ptr<AppUsageMonitor> appUsage;
    std::unique_ptr<ActivityMonitor> activity;
    std::unique_ptr<InputMonitor> input;
    std::unique_ptr<AppState> state;
    std::unique_ptr<SamplingCoordinator> coordinator;
};

inline QDateTime localTime(int y, int m, int d, int h, int min, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

}  // namespace tesk::test
