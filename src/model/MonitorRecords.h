#pragma once

// Plain value records produced by the local monitors and held by the snapshot.

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace tesk {

struct ActivitySummary {
    std::optional<QDateTime> firstActive;
    std::optional<QDateTime> lastActive;
    double activeSeconds = 0;
    double machineOnSeconds = 0;
    int appSwitches = 0;
    double longestFocusSeconds = 0;
    std::optional<QString> longestFocusApp;
    bool isIdle = false;

    friend bool operator==(const ActivitySummary&, const ActivitySummary&) = default;
};

struct AppUsage {
    QString bundleID;
    QString name;
    double seconds = 0;
    std::optional<QString> iconPath;

    friend bool operator==(const AppUsage&, const AppUsage&) = default;
};

struct InputRhythm {
    double keystrokesPerMinute = 0;
    qint64 totalKeystrokes = 0;
    qint64 mouseClicks = 0;
    double mouseDistanceMeters = 0;
    double dailyAverageKPM = 0;
    // Why keys, clicks and travel cannot be counted here; empty where they are.
    QString notCounted;

    friend bool operator==(const InputRhythm&, const InputRhythm&) = default;
};

struct BatteryInfo {
    int percentage = 0;
    bool isCharging = false;
    bool isPluggedIn = false;
    std::optional<int> minutesRemaining;
    std::optional<int> health;
    std::optional<int> cycleCount;
    bool isPresent = true;

    friend bool operator==(const BatteryInfo&, const BatteryInfo&) = default;
};

struct SystemLoad {
    double cpuUsage = 0;
    std::uint64_t memoryUsedBytes = 0;
    std::uint64_t memoryTotalBytes = 0;
    double memoryPressure = 0;

    friend bool operator==(const SystemLoad&, const SystemLoad&) = default;
};

struct DiskInfo {
    std::int64_t freeBytes = 0;
    std::int64_t totalBytes = 0;

    friend bool operator==(const DiskInfo&, const DiskInfo&) = default;
};

struct NetworkThroughput {
    double uploadBytesPerSec = 0;
    double downloadBytesPerSec = 0;
    std::optional<QString> ssid;

    friend bool operator==(const NetworkThroughput&, const NetworkThroughput&) = default;
};

enum class DesktopCategory { screenshots, images, documents, archives, media, folders, other };
inline constexpr std::array<DesktopCategory, 7> allDesktopCategories = {
    DesktopCategory::screenshots, DesktopCategory::images, DesktopCategory::documents,
    DesktopCategory::archives,    DesktopCategory::media,  DesktopCategory::folders,
    DesktopCategory::other};
QString rawValue(DesktopCategory category);
std::optional<DesktopCategory> desktopCategoryFromRaw(const QString& raw);

struct DesktopSummary {
    int totalItems = 0;
    // Items per kind, indexed by the category's position in allDesktopCategories.
    std::array<int, 7> counts{};
    std::int64_t screenshotBytes = 0;
    bool available = false;

    int count(DesktopCategory c) const { return counts[static_cast<std::size_t>(c)]; }
    friend bool operator==(const DesktopSummary&, const DesktopSummary&) = default;
};

enum class FocusState { off, on, unknown };
QString rawValue(FocusState state);
std::optional<FocusState> focusStateFromRaw(const QString& raw);

// The symbol the devices widget draws for a device, chosen from its name.
QString deviceBatterySymbol(const QString& name);

struct DeviceBattery {
    QString name;
    int percent = 0;

    friend bool operator==(const DeviceBattery&, const DeviceBattery&) = default;
};

struct CalendarSummary {
    std::optional<QDateTime> nextEventStart;
    std::optional<QString> nextEventTitle;
    int eventsToday = 0;
    std::optional<int> minutesUntilNext;

    friend bool operator==(const CalendarSummary&, const CalendarSummary&) = default;
};

struct SolarInfo {
    std::optional<QDateTime> sunrise;
    std::optional<QDateTime> sunset;
    double daylightFraction = 0;

    friend bool operator==(const SolarInfo&, const SolarInfo&) = default;
};

struct WeatherInfo {
    double temperatureC = 0;
    std::optional<double> apparentC;
    int code = 0;
    bool isDay = true;
    std::optional<QString> locationName;
    QDateTime updated;

    friend bool operator==(const WeatherInfo&, const WeatherInfo&) = default;
};

// Space the panels take on the primary desktop screen, in logical points.
struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;

    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

}  // namespace tesk
