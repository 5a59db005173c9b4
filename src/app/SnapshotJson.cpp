#include "app/SnapshotJson.h"

#include <QJsonArray>
#include <QMetaEnum>
#include <cmath>

namespace tesk {

namespace {

// A number JSON can hold; NaN and infinities become null.
QJsonValue json(double v) {
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue();
}
QJsonValue json(qint64 v) {
    return QJsonValue(v);
}
QJsonValue json(int v) {
    return QJsonValue(v);
}
QJsonValue json(std::uint64_t v) {
    return QJsonValue(double(v));
}
QJsonValue json(const QString& v) {
    return QJsonValue(v);
}
QJsonValue json(const QUuid& v) {
    return v.toString(QUuid::WithoutBraces);
}
QJsonValue json(const QDateTime& v) {
    return v.isValid() ? QJsonValue(v.toOffsetFromUtc(v.offsetFromUtc()).toString(Qt::ISODate))
                       : QJsonValue();
}
QJsonValue json(const QStringList& v) {
    return QJsonArray::fromStringList(v);
}
QJsonValue json(FocusState v) {
    return rawValue(v);
}
QJsonValue json(ContributionLayout v) {
    static const char* names[] = {"m3", "m6", "y1", "y2", "y3", "y4"};
    return QString::fromLatin1(names[static_cast<int>(v)]);
}

// Records, declared ahead of the templates that call them.
QJsonValue json(const AppUsage&);
QJsonValue json(const InputRhythm&);
QJsonValue json(const ActivitySummary&);
QJsonValue json(const BatteryInfo&);
QJsonValue json(const SystemLoad&);
QJsonValue json(const DiskInfo&);
QJsonValue json(const NetworkThroughput&);
QJsonValue json(const WeatherInfo&);
QJsonValue json(const SolarInfo&);
QJsonValue json(const CalendarSummary&);
QJsonValue json(const DesktopSummary&);
QJsonValue json(const StripeStats&);
QJsonValue json(const ContributionDay&);
QJsonValue json(const ContributionRow&);
QJsonValue json(const ContributionGraph&);
QJsonValue json(const GitHubStats&);
QJsonValue json(const CustomAPIValue&);
QJsonValue json(const CustomAPIResult&);
QJsonValue json(const RevenueStats&);
QJsonValue json(const AIUsageStats&);
QJsonValue json(const AnalyticsStats&);
QJsonValue json(const IntegrationChip&);
QJsonValue json(const SimpleIntegrationStats&);
QJsonValue json(const QuoteInfo&);
QJsonValue json(const OnThisDayInfo&);
QJsonValue json(const APODInfo&);
QJsonValue json(const ISSInfo&);
QJsonValue json(const RemindersSummary&);
QJsonValue json(const DeviceBattery&);
QJsonValue json(const AirQualityInfo&);
QJsonValue json(const EdgeInsets&);

template <typename T>
QJsonValue json(const std::optional<T>& v) {
    return v ? json(*v) : QJsonValue();
}
template <typename T>
QJsonValue json(const std::vector<T>& list) {
    QJsonArray array;
    for (const T& item : list)
        array.append(json(item));
    return array;
}

QJsonValue json(const AppUsage& a) {
    return QJsonObject{{QStringLiteral("bundleID"), a.bundleID},
                       {QStringLiteral("name"), a.name},
                       {QStringLiteral("seconds"), json(a.seconds)},
                       {QStringLiteral("iconPath"), json(a.iconPath)}};
}
QJsonValue json(const InputRhythm& r) {
    return QJsonObject{{QStringLiteral("keystrokesPerMinute"), json(r.keystrokesPerMinute)},
                       {QStringLiteral("totalKeystrokes"), json(r.totalKeystrokes)},
                       {QStringLiteral("mouseClicks"), json(r.mouseClicks)},
                       {QStringLiteral("mouseDistanceMeters"), json(r.mouseDistanceMeters)},
                       {QStringLiteral("dailyAverageKPM"), json(r.dailyAverageKPM)},
                       {QStringLiteral("notCounted"),
                        r.notCounted.isEmpty() ? QJsonValue() : QJsonValue(r.notCounted)}};
}
QJsonValue json(const ActivitySummary& a) {
    return QJsonObject{{QStringLiteral("firstActive"), json(a.firstActive)},
                       {QStringLiteral("lastActive"), json(a.lastActive)},
                       {QStringLiteral("activeSeconds"), json(a.activeSeconds)},
                       {QStringLiteral("machineOnSeconds"), json(a.machineOnSeconds)},
                       {QStringLiteral("appSwitches"), json(a.appSwitches)},
                       {QStringLiteral("longestFocusSeconds"), json(a.longestFocusSeconds)},
                       {QStringLiteral("longestFocusApp"), json(a.longestFocusApp)},
                       {QStringLiteral("isIdle"), a.isIdle}};
}
QJsonValue json(const BatteryInfo& b) {
    return QJsonObject{{QStringLiteral("percentage"), b.percentage},
                       {QStringLiteral("isCharging"), b.isCharging},
                       {QStringLiteral("isPluggedIn"), b.isPluggedIn},
                       {QStringLiteral("minutesRemaining"), json(b.minutesRemaining)},
                       {QStringLiteral("health"), json(b.health)},
                       {QStringLiteral("cycleCount"), json(b.cycleCount)},
                       {QStringLiteral("isPresent"), b.isPresent}};
}
QJsonValue json(const SystemLoad& l) {
    return QJsonObject{{QStringLiteral("cpuUsage"), json(l.cpuUsage)},
                       {QStringLiteral("memoryUsedBytes"), json(l.memoryUsedBytes)},
                       {QStringLiteral("memoryTotalBytes"), json(l.memoryTotalBytes)},
                       {QStringLiteral("memoryPressure"), json(l.memoryPressure)}};
}
QJsonValue json(const DiskInfo& d) {
    return QJsonObject{{QStringLiteral("freeBytes"), json(qint64(d.freeBytes))},
                       {QStringLiteral("totalBytes"), json(qint64(d.totalBytes))}};
}
QJsonValue json(const NetworkThroughput& n) {
    return QJsonObject{{QStringLiteral("uploadBytesPerSec"), json(n.uploadBytesPerSec)},
                       {QStringLiteral("downloadBytesPerSec"), json(n.downloadBytesPerSec)},
                       {QStringLiteral("ssid"), json(n.ssid)}};
}
QJsonValue json(const WeatherInfo& w) {
    return QJsonObject{{QStringLiteral("temperatureC"), json(w.temperatureC)},
                       {QStringLiteral("apparentC"), json(w.apparentC)},
                       {QStringLiteral("code"), w.code},
                       {QStringLiteral("isDay"), w.isDay},
                       {QStringLiteral("locationName"), json(w.locationName)},
                       {QStringLiteral("updated"), json(w.updated)}};
}
QJsonValue json(const SolarInfo& s) {
    return QJsonObject{{QStringLiteral("sunrise"), json(s.sunrise)},
                       {QStringLiteral("sunset"), json(s.sunset)},
                       {QStringLiteral("daylightFraction"), json(s.daylightFraction)}};
}
QJsonValue json(const CalendarSummary& c) {
    return QJsonObject{{QStringLiteral("nextEventStart"), json(c.nextEventStart)},
                       {QStringLiteral("nextEventTitle"), json(c.nextEventTitle)},
                       {QStringLiteral("eventsToday"), c.eventsToday},
                       {QStringLiteral("minutesUntilNext"), json(c.minutesUntilNext)}};
}
QJsonValue json(const DesktopSummary& d) {
    QJsonObject counts;
    for (DesktopCategory c : allDesktopCategories)
        counts[rawValue(c)] = d.count(c);
    return QJsonObject{{QStringLiteral("totalItems"), d.totalItems},
                       {QStringLiteral("counts"), counts},
                       {QStringLiteral("screenshotBytes"), json(qint64(d.screenshotBytes))},
                       {QStringLiteral("available"), d.available}};
}
QJsonValue json(const StripeStats& s) {
    return QJsonObject{{QStringLiteral("connectionId"), json(s.connectionId)},
                       {QStringLiteral("label"), s.label},
                       {QStringLiteral("currency"), s.currency},
                       {QStringLiteral("todayRevenueCents"), json(s.todayRevenueCents)},
                       {QStringLiteral("todayPayments"), json(s.todayPayments)},
                       {QStringLiteral("newCustomersToday"), json(s.newCustomersToday)},
                       {QStringLiteral("mrrCents"), json(s.mrrCents)},
                       {QStringLiteral("activeSubscriptions"), json(s.activeSubscriptions)},
                       {QStringLiteral("availableCents"), json(s.availableCents)},
                       {QStringLiteral("updated"), json(s.updated)},
                       {QStringLiteral("error"), json(s.error)}};
}
QJsonValue json(const ContributionDay& d) {
    return QJsonObject{{QStringLiteral("count"), d.count}, {QStringLiteral("level"), d.level}};
}
QJsonValue json(const ContributionRow& r) {
    return QJsonObject{{QStringLiteral("id"), json(r.id)},
                       {QStringLiteral("label"), r.label},
                       {QStringLiteral("weeks"), json(r.weeks)},
                       {QStringLiteral("total"), json(r.total)}};
}
QJsonValue json(const ContributionGraph& g) {
    return QJsonObject{{QStringLiteral("rows"), json(g.rows)},
                       {QStringLiteral("grandTotal"), json(g.grandTotal)}};
}
QJsonValue json(const GitHubStats& g) {
    return QJsonObject{{QStringLiteral("connectionId"), json(g.connectionId)},
                       {QStringLiteral("label"), g.label},
                       {QStringLiteral("username"), g.username},
                       {QStringLiteral("followers"), json(g.followers)},
                       {QStringLiteral("publicRepos"), json(g.publicRepos)},
                       {QStringLiteral("totalStars"), json(g.totalStars)},
                       {QStringLiteral("openPRs"), json(g.openPRs)},
                       {QStringLiteral("contributions"), json(g.contributions)},
                       {QStringLiteral("contributionLayout"), json(g.contributionLayout)},
                       {QStringLiteral("showStats"), g.showStats},
                       {QStringLiteral("updated"), json(g.updated)},
                       {QStringLiteral("error"), json(g.error)}};
}
QJsonValue json(const CustomAPIValue& v) {
    return QJsonObject{{QStringLiteral("id"), json(v.id)},
                       {QStringLiteral("label"), v.label},
                       {QStringLiteral("value"), v.value}};
}
QJsonValue json(const CustomAPIResult& r) {
    return QJsonObject{{QStringLiteral("id"), json(r.id)},
                       {QStringLiteral("name"), r.name},
                       {QStringLiteral("values"), json(r.values)},
                       {QStringLiteral("error"), json(r.error)}};
}
QJsonValue json(const RevenueStats& r) {
    return QJsonObject{{QStringLiteral("id"), json(r.id)},
                       {QStringLiteral("provider"), r.provider},
                       {QStringLiteral("label"), r.label},
                       {QStringLiteral("providerName"), r.providerName},
                       {QStringLiteral("currency"), r.currency},
                       {QStringLiteral("mrrCents"), json(r.mrrCents)},
                       {QStringLiteral("arrCents"), json(r.arrCents)},
                       {QStringLiteral("paidCustomers"), json(r.paidCustomers)},
                       {QStringLiteral("trialUsers"), json(r.trialUsers)},
                       {QStringLiteral("totalRevenueCents"), json(r.totalRevenueCents)},
                       {QStringLiteral("updated"), json(r.updated)},
                       {QStringLiteral("error"), json(r.error)}};
}
QJsonValue json(const AIUsageStats& a) {
    return QJsonObject{{QStringLiteral("id"), json(a.id)},
                       {QStringLiteral("provider"), a.provider},
                       {QStringLiteral("label"), a.label},
                       {QStringLiteral("providerName"), a.providerName},
                       {QStringLiteral("monthCostUSD"), json(a.monthCostUSD)},
                       {QStringLiteral("todayCostUSD"), json(a.todayCostUSD)},
                       {QStringLiteral("updated"), json(a.updated)},
                       {QStringLiteral("error"), json(a.error)}};
}
QJsonValue json(const AnalyticsStats& a) {
    return QJsonObject{{QStringLiteral("id"), json(a.id)},
                       {QStringLiteral("label"), a.label},
                       {QStringLiteral("providerName"), a.providerName},
                       {QStringLiteral("site"), a.site},
                       {QStringLiteral("visitorsToday"), json(a.visitorsToday)},
                       {QStringLiteral("pageviewsToday"), json(a.pageviewsToday)},
                       {QStringLiteral("updated"), json(a.updated)},
                       {QStringLiteral("error"), json(a.error)}};
}
QJsonValue json(const IntegrationChip& c) {
    return QJsonObject{{QStringLiteral("icon"), c.icon}, {QStringLiteral("text"), c.text}};
}
QJsonValue json(const SimpleIntegrationStats& s) {
    return QJsonObject{
        {QStringLiteral("id"), json(s.id)},       {QStringLiteral("provider"), s.provider},
        {QStringLiteral("label"), s.label},       {QStringLiteral("headline"), s.headline},
        {QStringLiteral("chips"), json(s.chips)}, {QStringLiteral("updated"), json(s.updated)},
        {QStringLiteral("error"), json(s.error)}};
}
QJsonValue json(const QuoteInfo& q) {
    return QJsonObject{{QStringLiteral("text"), q.text}, {QStringLiteral("author"), q.author}};
}
QJsonValue json(const OnThisDayInfo& o) {
    return QJsonObject{{QStringLiteral("year"), o.year}, {QStringLiteral("text"), o.text}};
}
QJsonValue json(const APODInfo& a) {
    return QJsonObject{{QStringLiteral("title"), a.title},
                       {QStringLiteral("date"), a.date},
                       {QStringLiteral("hasImage"), a.imageData.has_value()}};
}
QJsonValue json(const ISSInfo& i) {
    return QJsonObject{{QStringLiteral("place"), json(i.place)},
                       {QStringLiteral("distanceKm"), json(i.distanceKm)},
                       {QStringLiteral("altitudeKm"), json(i.altitudeKm)}};
}
QJsonValue json(const RemindersSummary& r) {
    return QJsonObject{{QStringLiteral("dueToday"), r.dueToday},
                       {QStringLiteral("overdue"), r.overdue},
                       {QStringLiteral("topTitles"), json(r.topTitles)},
                       {QStringLiteral("updated"), json(r.updated)}};
}
QJsonValue json(const DeviceBattery& d) {
    return QJsonObject{{QStringLiteral("name"), d.name}, {QStringLiteral("percent"), d.percent}};
}
QJsonValue json(const AirQualityInfo& a) {
    return QJsonObject{{QStringLiteral("aqi"), a.aqi},
                       {QStringLiteral("updated"), json(a.updated)}};
}
QJsonValue json(const EdgeInsets& e) {
    return QJsonObject{{QStringLiteral("top"), json(e.top)},
                       {QStringLiteral("leading"), json(e.leading)},
                       {QStringLiteral("bottom"), json(e.bottom)},
                       {QStringLiteral("trailing"), json(e.trailing)}};
}

}  // namespace

QJsonObject snapshotToJson(const AppState& s) {
    QJsonObject out;
    out[QStringLiteral("rankedApps")] = json(s.rankedApps());
    out[QStringLiteral("currentAppName")] = json(s.currentAppName());
    out[QStringLiteral("rhythm")] = json(s.rhythm());
    out[QStringLiteral("activity")] = json(s.activity());
    out[QStringLiteral("battery")] = json(s.battery());
    out[QStringLiteral("load")] = json(s.load());
    out[QStringLiteral("disk")] = json(s.disk());
    out[QStringLiteral("network")] = json(s.network());
    out[QStringLiteral("uptimeSeconds")] = json(s.uptimeSeconds());
    out[QStringLiteral("weather")] = json(s.weather());
    out[QStringLiteral("solar")] = json(s.solar());
    out[QStringLiteral("calendar")] = json(s.calendar());
    out[QStringLiteral("focus")] = json(s.focus());
    out[QStringLiteral("desktop")] = json(s.desktop());
    out[QStringLiteral("stripeStats")] = json(s.stripeStats());
    out[QStringLiteral("githubStats")] = json(s.githubStats());
    out[QStringLiteral("customResults")] = json(s.customResults());
    out[QStringLiteral("revenueStats")] = json(s.revenueStats());
    out[QStringLiteral("aiUsage")] = json(s.aiUsage());
    out[QStringLiteral("analyticsStats")] = json(s.analyticsStats());
    out[QStringLiteral("simpleStats")] = json(s.simpleStats());
    out[QStringLiteral("quote")] = json(s.quote());
    out[QStringLiteral("onThisDay")] = json(s.onThisDay());
    out[QStringLiteral("apod")] = json(s.apod());
    out[QStringLiteral("iss")] = json(s.iss());
    out[QStringLiteral("reminders")] = json(s.reminders());
    out[QStringLiteral("deviceBatteries")] = json(s.deviceBatteries());
    out[QStringLiteral("airQuality")] = json(s.airQuality());
    out[QStringLiteral("now")] = json(s.now());
    out[QStringLiteral("dockInsets")] = json(s.dockInsets());
    out[QStringLiteral("topApp")] = json(s.topApp());
    out[QStringLiteral("moodFraction")] = json(s.moodFraction());
    return out;
}

}  // namespace tesk
