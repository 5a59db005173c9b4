#pragma once

#include "model/ContextRecords.h"
#include "model/IntegrationRecords.h"
#include "model/MonitorRecords.h"

#include <QDateTime>
#include <QObject>
#include <optional>
#include <vector>

namespace tesk {

// The one observable snapshot of everything the wallpaper can show. Written
// on the main thread only; every assignment announces a change, also when
// the value is equal, and views redraw from it.
class AppState : public QObject {
    Q_OBJECT
public:
    enum class Field {
        rankedApps,
        currentAppName,
        rhythm,
        activity,
        battery,
        load,
        disk,
        network,
        uptimeSeconds,
        weather,
        solar,
        calendar,
        focus,
        desktop,
        stripeStats,
        githubStats,
        customResults,
        revenueStats,
        aiUsage,
        analyticsStats,
        simpleStats,
        quote,
        onThisDay,
        apod,
        iss,
        reminders,
        deviceBatteries,
        airQuality,
        now,
        dockInsets,
    };
    Q_ENUM(Field)

    // `now` starts at the moment the snapshot is made.
    explicit AppState(QDateTime now, QObject* parent = nullptr);

    const std::vector<AppUsage>& rankedApps() const { return rankedApps_; }
    void setRankedApps(std::vector<AppUsage> value) {
        rankedApps_ = std::move(value);
        emit changed(Field::rankedApps);
    }
    const std::optional<QString>& currentAppName() const { return currentAppName_; }
    void setCurrentAppName(std::optional<QString> value) {
        currentAppName_ = std::move(value);
        emit changed(Field::currentAppName);
    }
    const InputRhythm& rhythm() const { return rhythm_; }
    void setRhythm(InputRhythm value) {
        rhythm_ = std::move(value);
        emit changed(Field::rhythm);
    }
    const ActivitySummary& activity() const { return activity_; }
    void setActivity(ActivitySummary value) {
        activity_ = std::move(value);
        emit changed(Field::activity);
    }
    const BatteryInfo& battery() const { return battery_; }
    void setBattery(BatteryInfo value) {
        battery_ = std::move(value);
        emit changed(Field::battery);
    }
    const SystemLoad& load() const { return load_; }
    void setLoad(SystemLoad value) {
        load_ = std::move(value);
        emit changed(Field::load);
    }
    const DiskInfo& disk() const { return disk_; }
    void setDisk(DiskInfo value) {
        disk_ = std::move(value);
        emit changed(Field::disk);
    }
    const NetworkThroughput& network() const { return network_; }
    void setNetwork(NetworkThroughput value) {
        network_ = std::move(value);
        emit changed(Field::network);
    }
    const double& uptimeSeconds() const { return uptimeSeconds_; }
    void setUptimeSeconds(double value) {
        uptimeSeconds_ = std::move(value);
        emit changed(Field::uptimeSeconds);
    }
    const std::optional<WeatherInfo>& weather() const { return weather_; }
    void setWeather(std::optional<WeatherInfo> value) {
        weather_ = std::move(value);
        emit changed(Field::weather);
    }
    const SolarInfo& solar() const { return solar_; }
    void setSolar(SolarInfo value) {
        solar_ = std::move(value);
        emit changed(Field::solar);
    }
    const CalendarSummary& calendar() const { return calendar_; }
    void setCalendar(CalendarSummary value) {
        calendar_ = std::move(value);
        emit changed(Field::calendar);
    }
    const FocusState& focus() const { return focus_; }
    void setFocus(FocusState value) {
        focus_ = std::move(value);
        emit changed(Field::focus);
    }
    const DesktopSummary& desktop() const { return desktop_; }
    void setDesktop(DesktopSummary value) {
        desktop_ = std::move(value);
        emit changed(Field::desktop);
    }
    const std::vector<StripeStats>& stripeStats() const { return stripeStats_; }
    void setStripeStats(std::vector<StripeStats> value) {
        stripeStats_ = std::move(value);
        emit changed(Field::stripeStats);
    }
    const std::vector<GitHubStats>& githubStats() const { return githubStats_; }
    void setGithubStats(std::vector<GitHubStats> value) {
        githubStats_ = std::move(value);
        emit changed(Field::githubStats);
    }
    const std::vector<CustomAPIResult>& customResults() const { return customResults_; }
    void setCustomResults(std::vector<CustomAPIResult> value) {
        customResults_ = std::move(value);
        emit changed(Field::customResults);
    }
    const std::vector<RevenueStats>& revenueStats() const { return revenueStats_; }
    void setRevenueStats(std::vector<RevenueStats> value) {
        revenueStats_ = std::move(value);
        emit changed(Field::revenueStats);
    }
    const std::vector<AIUsageStats>& aiUsage() const { return aiUsage_; }
    void setAiUsage(std::vector<AIUsageStats> value) {
        aiUsage_ = std::move(value);
        emit changed(Field::aiUsage);
    }
    const std::vector<AnalyticsStats>& analyticsStats() const { return analyticsStats_; }
    void setAnalyticsStats(std::vector<AnalyticsStats> value) {
        analyticsStats_ = std::move(value);
        emit changed(Field::analyticsStats);
    }
    const std::vector<SimpleIntegrationStats>& simpleStats() const { return simpleStats_; }
    void setSimpleStats(std::vector<SimpleIntegrationStats> value) {
        simpleStats_ = std::move(value);
        emit changed(Field::simpleStats);
    }
    const std::optional<QuoteInfo>& quote() const { return quote_; }
    void setQuote(std::optional<QuoteInfo> value) {
        quote_ = std::move(value);
        emit changed(Field::quote);
    }
    const std::optional<OnThisDayInfo>& onThisDay() const { return onThisDay_; }
    void setOnThisDay(std::optional<OnThisDayInfo> value) {
        onThisDay_ = std::move(value);
        emit changed(Field::onThisDay);
    }
    const std::optional<APODInfo>& apod() const { return apod_; }
    void setApod(std::optional<APODInfo> value) {
        apod_ = std::move(value);
        emit changed(Field::apod);
    }
    const std::optional<ISSInfo>& iss() const { return iss_; }
    void setIss(std::optional<ISSInfo> value) {
        iss_ = std::move(value);
        emit changed(Field::iss);
    }
    const RemindersSummary& reminders() const { return reminders_; }
    void setReminders(RemindersSummary value) {
        reminders_ = std::move(value);
        emit changed(Field::reminders);
    }
    const std::vector<DeviceBattery>& deviceBatteries() const { return deviceBatteries_; }
    void setDeviceBatteries(std::vector<DeviceBattery> value) {
        deviceBatteries_ = std::move(value);
        emit changed(Field::deviceBatteries);
    }
    const std::optional<AirQualityInfo>& airQuality() const { return airQuality_; }
    void setAirQuality(std::optional<AirQualityInfo> value) {
        airQuality_ = std::move(value);
        emit changed(Field::airQuality);
    }
    const QDateTime& now() const { return now_; }
    void setNow(QDateTime value) {
        now_ = std::move(value);
        emit changed(Field::now);
    }
    const EdgeInsets& dockInsets() const { return dockInsets_; }
    void setDockInsets(EdgeInsets value) {
        dockInsets_ = std::move(value);
        emit changed(Field::dockInsets);
    }

    // The first of rankedApps, absent when there is none.
    std::optional<AppUsage> topApp() const;
    // 0 to 1; drives the colours that follow the time of day.
    double moodFraction() const;

signals:
    void changed(tesk::AppState::Field field);

private:
    std::vector<AppUsage> rankedApps_{};
    std::optional<QString> currentAppName_{};
    InputRhythm rhythm_{};
    ActivitySummary activity_{};
    BatteryInfo battery_{};
    SystemLoad load_{};
    DiskInfo disk_{};
    NetworkThroughput network_{};
    double uptimeSeconds_ = 0;
    std::optional<WeatherInfo> weather_{};
    SolarInfo solar_{};
    CalendarSummary calendar_{};
    FocusState focus_ = FocusState::unknown;
    DesktopSummary desktop_{};
    std::vector<StripeStats> stripeStats_{};
    std::vector<GitHubStats> githubStats_{};
    std::vector<CustomAPIResult> customResults_{};
    std::vector<RevenueStats> revenueStats_{};
    std::vector<AIUsageStats> aiUsage_{};
    std::vector<AnalyticsStats> analyticsStats_{};
    std::vector<SimpleIntegrationStats> simpleStats_{};
    std::optional<QuoteInfo> quote_{};
    std::optional<OnThisDayInfo> onThisDay_{};
    std::optional<APODInfo> apod_{};
    std::optional<ISSInfo> iss_{};
    RemindersSummary reminders_{};
    std::vector<DeviceBattery> deviceBatteries_{};
    std::optional<AirQualityInfo> airQuality_{};
    QDateTime now_{};
    EdgeInsets dockInsets_{};
};

}  // namespace tesk
