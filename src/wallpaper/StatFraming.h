#pragma once

// Every number the wallpaper shows, and the one-line sentences that frame a
// statistic against the user's usual day. Pure functions: the two preferences
// that change how numbers read are passed in, so a changed preference shows at
// the next redraw. Uses QtCore only.

#include "model/MonitorRecords.h"
#include "preferences/PreferenceTypes.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace tesk {

class PreferencesStore;

namespace framing {

// The preferences that change how numbers read.
struct NumberStyle {
    // True: grouped numbers and currencies follow the user's locale; false:
    // they follow "en_US".
    bool useSystemNumberFormat = false;
    UnitSystem units = UnitSystem::metric;

    bool operator==(const NumberStyle&) const = default;
};
NumberStyle numberStyle(const PreferencesStore& prefs);

// Digits after the decimal point of an ISO 4217 currency: 0 for JPY and KRW,
// 3 for BHD, KWD, JOD, OMR and TND, 2 for any other code (case-insensitive).
int currencyMinorUnits(const QString& currencyCode);

// 100000 and more as 100K, 1.2M, 3B; smaller numbers grouped in full.
QString count(qint64 n, const NumberStyle& style);
// An amount in the currency's minor units: $12.50, $1,250, ¥1,250, $1.2M.
QString money(qint64 minorUnits, const QString& currencyCode, const NumberStyle& style);
// 59s, 1m, 1h, 2h 5m. Negative and non-finite values read as 0s.
QString duration(double seconds);
// 45m, 1h, 1h 1m.
QString shortDuration(int minutes);
// "9:05 am" in local time, or "09:05" with the 24-hour clock.
QString clockTime(const QDateTime& date, bool use24Hour = false);
// Cursor travel: 1.3km, 250m, 820ft, 1.2mi.
QString distance(double metres, const NumberStyle& style);
// Distances over the globe, grouped in the user's locale: "6,371 km".
QString kilometers(double km, const NumberStyle& style);

enum class ByteCountStyle {
    file,          // powers of 1000, bytes to exabytes
    binaryKBtoGB,  // powers of 1024, kilobytes to gigabytes only
};
// "Zero KB", "512 bytes", "12 KB", "1.5 MB", "494.38 GB".
QString byteCount(qint64 bytes, ByteCountStyle style = ByteCountStyle::file);

QString topAppHeadline(const std::optional<AppUsage>& top);
QString typing(double kpm, double averageKpm);
QString switches(int appSwitches);
QString active(const ActivitySummary& summary, double averageActiveSeconds);
QString battery(const BatteryInfo& info);
QString cpu(const SystemLoad& load);
QString memory(const SystemLoad& load);
QString disk(const DiskInfo& info);
QString uptime(double seconds);
// `condition` is the weather service's label for the code and day flag of
// `info` ("Partly cloudy"); it is shown in lower case.
QString weather(const std::optional<WeatherInfo>& info, const QString& condition,
                const NumberStyle& style);
QString nextMeeting(const CalendarSummary& calendar, bool use24Hour = false);
QString desktopHeadline(const DesktopSummary& desktop);
// By the local hour of `date`.
QString greeting(const QDateTime& date);

}  // namespace framing
}  // namespace tesk
