#include "app/SamplingCoordinator.h"

#include "app/IntegrationFetcher.h"

#include "app/ContextServices.h"
#include "context/SolarCalculator.h"
#include "model/NotificationBus.h"
#include "model/WidgetKind.h"
#include "preferences/PreferencesStore.h"
#include "storage/DayKey.h"
#include "storage/UsageStore.h"

#include <algorithm>

namespace tesk {

namespace {
constexpr double rhythmWindowSeconds = 60;
constexpr int usualDays = 14;

QDate localDate(const QDateTime& t) {
    return t.toLocalTime().date();
}
}  // namespace

SamplingCoordinator::SamplingCoordinator(AppState& state, const Clock& clock, UsageStore& store,
                                         PreferencesStore& preferences, NotificationBus& bus,
                                         CoordinatorMonitors monitors, QObject* parent)
    : QObject(parent),
      state_(state),
      clock_(clock),
      store_(store),
      preferences_(preferences),
      monitors_(monitors),
      book_(store, monitors.appUsage, monitors.activity, monitors.input) {
    publishRankedApps();
    // The day continued from the store is shown whole from the start.
    state_.setRhythm(liveRhythm());
    state_.setActivity(book_.summary());
    if (ContextServices* context = monitors_.context) {
        context->location.setOnUpdate(
            [self = QPointer<SamplingCoordinator>(this)](const Coordinate& fix) {
                if (self)
                    self->onLocationFix(fix);
            });
        // Calendars are read on workers: a finished reading shows at once,
        // not a slow tick later.
        connect(&context->calendarSources, &CalendarSources::updated, this,
                &SamplingCoordinator::onCalendarRead);
    }
    connect(&bus, &NotificationBus::posted, this, &SamplingCoordinator::onNotification);
    minuteTimer_.setSingleShot(true);
    minuteTimer_.setTimerType(Qt::PreciseTimer);
    connect(&minuteTimer_, &QTimer::timeout, this, [this] {
        const ClockHold hold(clock_);
        publishMinute();
        scheduleNextMinute();
    });
}

void SamplingCoordinator::start() {
    monitors_.input.start();
    makeTimer(mediumIntervalMs, &SamplingCoordinator::mediumTick);
    makeTimer(slowIntervalMs, &SamplingCoordinator::slowTick);
    makeTimer(persistIntervalMs, &SamplingCoordinator::persist);
    makeTimer(integrationsIntervalMs, &SamplingCoordinator::fetchIntegrations);
    // A location the user typed is known at once; asking first lets the first
    // slow tick fill the weather, sun and air quality without waiting 45 s.
    if (monitors_.context)
        monitors_.context->location.start();
    mediumTick();
    slowTick();
    fetchIntegrations();
    scheduleNextMinute();
}

// The clock on the wallpaper turns with the minute, not up to a coarse tick
// later; one precise wake a minute costs next to nothing.
void SamplingCoordinator::scheduleNextMinute() {
    constexpr qint64 minuteMs = 60000;
    constexpr int pastTheMinuteMs = 5;
    const qint64 intoMinute = clock_.now().toMSecsSinceEpoch() % minuteMs;
    minuteTimer_.start(int(minuteMs - intoMinute) + pastTheMinuteMs);
}

void SamplingCoordinator::publishMinute() {
    const QDateTime now = clock_.now();
    const qint64 minute = now.toSecsSinceEpoch() / 60;
    if (minute == lastPublishedMinute_)
        return;
    lastPublishedMinute_ = minute;
    state_.setNow(now);
}

QTimer* SamplingCoordinator::makeTimer(int intervalMs, void (SamplingCoordinator::*tick)()) {
    auto* timer = new QTimer(this);
    timer->setInterval(intervalMs);
    // Whole-second timers fire together: the 45 s and 60 s ticks ride on a
    // wake of the 3 s tick instead of each waking the process at a moment of
    // its own.
    timer->setTimerType(Qt::VeryCoarseTimer);
    connect(timer, &QTimer::timeout, this, [this, tick] {
        const ClockHold hold(clock_);
        (this->*tick)();
    });
    timer->start();
    return timer;
}

bool SamplingCoordinator::isEnabled(WidgetKind kind) const {
    return preferences_.placement(kind) != WidgetPlacement::off;
}

// A new local date (midnight, a wake after midnight, a time-zone change)
// first saves the day that ended under its own key, then moves every monitor
// to the new day and continues whatever the store already holds for it.
void SamplingCoordinator::followDayBoundary() {
    if (!book_.turnTo(localDate(clock_.now())))
        return;
    usualKpm_.reset();
    usualActiveSeconds_.reset();
    publishRankedApps();
}

void SamplingCoordinator::persist() {
    followDayBoundary();
    book_.save();
}

InputRhythm SamplingCoordinator::liveRhythm() const {
    InputRhythm rhythm = book_.totals();
    rhythm.keystrokesPerMinute = lastKpm_;
    rhythm.dailyAverageKPM = usualKpm_.value_or(0);
    rhythm.notCounted = monitors_.input.notCounted();
    return rhythm;
}

void SamplingCoordinator::publishRhythm() {
    lastKpm_ = monitors_.input.keystrokesPerMinute(rhythmWindowSeconds);
    if (!usualKpm_)
        usualKpm_ = store_.averageKPM(true, usualDays, book_.key());
    state_.setRhythm(liveRhythm());
}

double SamplingCoordinator::usualActiveSeconds() {
    if (!usualActiveSeconds_)
        usualActiveSeconds_ = store_.averageActiveSeconds(usualDays, book_.key());
    return *usualActiveSeconds_;
}

void SamplingCoordinator::publishRankedApps() {
    std::vector<AppUsage> ranked = monitors_.appUsage.records();
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const AppUsage& a, const AppUsage& b) { return a.seconds > b.seconds; });
    state_.setRankedApps(std::move(ranked));
}

void SamplingCoordinator::countTime() {
    countTime(monitors_.idle.secondsSinceLastInput());
}

void SamplingCoordinator::onActivation() {
    const ClockHold hold(clock_);
    const double idleFor = monitors_.idle.secondsSinceLastInput();
    book_.closeInterval(idleFor);
    countTime(idleFor);
}

void SamplingCoordinator::countTime(double idleFor) {
    followDayBoundary();
    book_.tick(idleFor);
    const AppUsageMonitor& appUsage = monitors_.appUsage;
    ++publishCounter_;

    publishMinute();
    if (state_.currentAppName() != appUsage.currentAppName()) {
        state_.setCurrentAppName(appUsage.currentAppName());
    }
    if (publishCounter_ % 2 == 1) {
        publishRhythm();
        state_.setActivity(book_.summary());
        publishRankedApps();
    }
}

void SamplingCoordinator::mediumTick() {
    // One reading of the idle time serves the count and the battery's rest.
    const double idleFor = monitors_.idle.secondsSinceLastInput();
    countTime(idleFor);
    const BatteryInfo& battery = state_.battery();
    if (battery.isPresent && !battery.isPluggedIn && idleFor > ActivityMonitor::idleThreshold)
        return;
    if (monitors_.systemLoad)
        state_.setLoad(monitors_.systemLoad->sample());
    if (monitors_.network)
        state_.setNetwork(monitors_.network->sample());
}

void SamplingCoordinator::slowTick() {
    if (!monitors_.input.hasTap())
        monitors_.input.start();
    if (monitors_.battery)
        state_.setBattery(monitors_.battery->sample());
    if (monitors_.diskUptime) {
        state_.setDisk(monitors_.diskUptime->sampleDisk());
        state_.setUptimeSeconds(monitors_.diskUptime->sampleUptime());
    }
    if (monitors_.context) {
        state_.setFocus(monitors_.context->focus.sample());
        state_.setCalendar(monitors_.context->calendar.sample());
    }
    if (monitors_.desktop) {
        if (isEnabled(WidgetKind::desktop))
            monitors_.desktop->sample();
        state_.setDesktop(monitors_.desktop->summary());
    }
    if (isEnabled(WidgetKind::reminders))
        sampleReminders();
    if (isEnabled(WidgetKind::devices))
        sampleDeviceBatteries();
    sampleContext();
}

// The web side of the slow tick: each request runs off the main thread and
// its answer is assigned on the main thread.
void SamplingCoordinator::sampleContext() {
    ContextServices* context = monitors_.context;
    if (!context)
        return;
    fetchDailyContent();
    if (!context->location.coordinate()) {
        context->location.requestFix();
        return;
    }
    maybeFetchWeather();
    const Coordinate at = *context->location.coordinate();
    state_.setSolar(SolarCalculator::solar(at, clock_.now()));
    if (isEnabled(WidgetKind::airQuality)) {
        context->airQuality.fetch(
            at, whileAlive<AirQualityInfo>([](SamplingCoordinator& self, auto aqi) {
                if (aqi)
                    self.state_.setAirQuality(*aqi);
            }));
    }
}

void SamplingCoordinator::fetchDailyContent() {
    ContextServices& context = *monitors_.context;
    if (isEnabled(WidgetKind::onThisDay)) {
        context.onThisDay.fetch(whileAlive<OnThisDayInfo>([](SamplingCoordinator& self, auto fact) {
            self.state_.setOnThisDay(std::move(fact));
        }));
    }
    if (isEnabled(WidgetKind::iss)) {
        context.iss.fetch(context.location.coordinate(),
                          whileAlive<ISSInfo>([](SamplingCoordinator& self, auto station) {
                              self.state_.setIss(std::move(station));
                          }));
    }
}

void SamplingCoordinator::maybeFetchWeather() {
    const auto& coordinate = monitors_.context->location.coordinate();
    if (!coordinate)
        return;
    if (lastWeatherFetch_ && lastWeatherFetch_->secsTo(clock_.now()) < weatherIntervalSeconds &&
        lastWeatherFetch_->secsTo(clock_.now()) >= 0)
        return;
    fetchWeather(*coordinate, false);
}

// The time is taken before the request, so a failing one is not repeated
// before the interval either.
void SamplingCoordinator::fetchWeather(const Coordinate& at, bool force) {
    lastWeatherFetch_ = clock_.now();
    ContextServices& context = *monitors_.context;
    context.weather.fetch(at, context.location.placeName(), force,
                          whileAlive<WeatherInfo>([](SamplingCoordinator& self, auto weather) {
                              if (weather)
                                  self.state_.setWeather(*weather);
                          }));
}

void SamplingCoordinator::onLocationFix(const Coordinate& fix) {
    state_.setSolar(SolarCalculator::solar(fix, clock_.now()));
    fetchWeather(fix, true);
}

void SamplingCoordinator::onCalendarRead() {
    state_.setCalendar(monitors_.context->calendar.sample());
    if (isEnabled(WidgetKind::reminders))
        sampleReminders();
}

void SamplingCoordinator::sampleReminders() {
    if (!monitors_.context)
        return;
    if (std::optional<RemindersSummary> reminders = monitors_.context->reminders.sample())
        state_.setReminders(*reminders);
}

void SamplingCoordinator::fetchFreeIntegrations() {
    if (!monitors_.context)
        return;
    if (!isEnabled(WidgetKind::quote)) {
        state_.setQuote(std::nullopt);
        return;
    }
    monitors_.context->quote.fetch(whileAlive<QuoteInfo>(
        [](SamplingCoordinator& self, auto quote) { self.state_.setQuote(std::move(quote)); }));
}

// The device list waits on the power service; it is read on a worker and
// published on the main thread. A slow service never stacks up reads.
void SamplingCoordinator::sampleDeviceBatteries() {
    if (!monitors_.deviceBatteries || deviceSampleRunning_)
        return;
    deviceSampleRunning_ = true;
    DeviceBatterySource* source = monitors_.deviceBatteries;
    workers_.start([this, source] {
        std::vector<DeviceBattery> devices = source->sample();
        QMetaObject::invokeMethod(
            this,
            [this, devices = std::move(devices)]() mutable {
                deviceSampleRunning_ = false;
                state_.setDeviceBatteries(std::move(devices));
            },
            Qt::QueuedConnection);
    });
}

// Every group of connected services publishes its list; a group without a
// ready connection publishes an empty one, which hides its widgets.
void SamplingCoordinator::fetchIntegrations() {
    if (monitors_.integrations) {
        monitors_.integrations->fetch();
    } else {
        state_.setStripeStats({});
        state_.setGithubStats({});
        state_.setCustomResults({});
    }
    state_.setRevenueStats({});
    state_.setAnalyticsStats({});
    state_.setSimpleStats({});
    fetchFreeIntegrations();
}

void SamplingCoordinator::onNotification(const QString& name) {
    if (name == notifications::integrationsChanged) {
        fetchIntegrations();
    } else if (name == notifications::preferencesChanged) {
        onPreferencesChanged();
    }
}

void SamplingCoordinator::onPreferencesChanged() {
    if (monitors_.desktop && isEnabled(WidgetKind::desktop))
        state_.setDesktop(monitors_.desktop->sample());
    if (isEnabled(WidgetKind::reminders))
        sampleReminders();
    if (isEnabled(WidgetKind::quote) && !state_.quote())
        fetchIntegrations();
}

}  // namespace tesk
