#pragma once

#include "app/DayBook.h"
#include "model/AppState.h"
#include "monitors/ActivityMonitor.h"
#include "monitors/AppUsageMonitor.h"
#include "monitors/InputMonitor.h"
#include "monitors/Sources.h"
#include "seams/Clock.h"
#include "seams/IdleSource.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <optional>

namespace tesk {

class IntegrationFetcher;
class NotificationBus;
struct ContextServices;
struct Coordinate;
class PreferencesStore;
class UsageStore;
enum class WidgetKind;

// What the coordinator samples. The vitals sources may be null on a system
// that cannot provide them; their snapshot fields then keep their values.
struct CoordinatorMonitors {
    AppUsageMonitor& appUsage;
    InputMonitor& input;
    ActivityMonitor& activity;
    IdleSource& idle;
    SystemLoadSource* systemLoad = nullptr;
    NetworkSource* network = nullptr;
    BatterySource* battery = nullptr;
    DiskUptimeSource* diskUptime = nullptr;
    DeviceBatterySource* deviceBatteries = nullptr;  // sampled off the main thread
    DesktopSource* desktop = nullptr;
    // Location, weather, daily content, calendar, reminders and focus; null
    // where they are not wanted (tests of the local monitors).
    ContextServices* context = nullptr;
    // The connected services and the user's own endpoints; null where they
    // are not wanted.
    IntegrationFetcher* integrations = nullptr;
};

// The heartbeat: four repeating timers on the main thread decide what to
// sample, write the results into the snapshot, and keep the day's totals in
// the usage store. Time per application is counted on the 3 s tick and at
// each application switch, so nothing needs a wake-up every second; a timer
// at each minute's start turns the clock.
class SamplingCoordinator : public QObject {
    Q_OBJECT
public:
    static constexpr int mediumIntervalMs = 3000;
    static constexpr int slowIntervalMs = 45000;
    static constexpr int persistIntervalMs = 60000;
    static constexpr int integrationsIntervalMs = 600000;
    static constexpr qint64 weatherIntervalSeconds = 1800;

    // Restores today's totals from the store and registers the observers.
    SamplingCoordinator(AppState& state, const Clock& clock, UsageStore& store,
                        PreferencesStore& preferences, NotificationBus& bus,
                        CoordinatorMonitors monitors, QObject* parent = nullptr);

    // Starts the timers and fills the snapshot at once.
    void start();
    // Saves the day's totals; called every minute and at quit.
    void persist();

    // Counts the time since the last count for the day and publishes what
    // changed: the minute, the application in front, every other time the
    // rhythm and activity. Runs first on each medium tick.
    void countTime();
    // Another application became active: the time until now goes to the one
    // before it, and the new one is published.
    void onActivation();
    void mediumTick();
    void slowTick();
    void fetchIntegrations();

    // The usual active seconds of a day over the 14 most recent earlier days
    // (0 without history), for the rhythm widget; read once per day.
    double usualActiveSeconds();

private:
    bool isEnabled(WidgetKind kind) const;
    void followDayBoundary();
    void countTime(double idleFor);
    void publishMinute();
    void scheduleNextMinute();
    InputRhythm liveRhythm() const;
    void publishRhythm();
    void publishRankedApps();
    void onNotification(const QString& name);
    void onPreferencesChanged();
    void sampleDeviceBatteries();
    void sampleContext();
    void fetchDailyContent();
    void maybeFetchWeather();
    void fetchWeather(const Coordinate& at, bool force);
    void onLocationFix(const Coordinate& fix);
    void sampleReminders();
    void onCalendarRead();
    void fetchFreeIntegrations();
    // Runs `assign` with a fetched result on the main thread unless the
    // coordinator is gone by then.
    template <typename Result>
    std::function<void(std::optional<Result>)> whileAlive(
        std::function<void(SamplingCoordinator&, std::optional<Result>)> assign);
    QTimer* makeTimer(int intervalMs, void (SamplingCoordinator::*tick)());

    QTimer minuteTimer_;

    AppState& state_;
    const Clock& clock_;
    UsageStore& store_;
    PreferencesStore& preferences_;
    CoordinatorMonitors monitors_;

    DayBook book_;
    int publishCounter_ = 0;
    qint64 lastPublishedMinute_ = 0;
    // The usual typing speed only changes when earlier days change, that is
    // at a day boundary; it is read once per day instead of every 5 s.
    std::optional<double> usualKpm_;
    std::optional<double> usualActiveSeconds_;
    double lastKpm_ = 0;
    std::optional<QDateTime> lastWeatherFetch_;
    bool deviceSampleRunning_ = false;
    // Work that waits on other processes runs here; destroying the
    // coordinator waits for it, so no task outlives what it reads.
    QThreadPool workers_;
};

template <typename Result>
std::function<void(std::optional<Result>)> SamplingCoordinator::whileAlive(
    std::function<void(SamplingCoordinator&, std::optional<Result>)> assign) {
    return [self = QPointer<SamplingCoordinator>(this),
            assign = std::move(assign)](std::optional<Result> result) {
        if (self)
            assign(*self, std::move(result));
    };
}

}  // namespace tesk
