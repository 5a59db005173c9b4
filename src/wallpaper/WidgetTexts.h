#pragma once

// The texts and figures of the local widgets that are not framing of a
// single statistic: the clock, the sun, air quality, the space station,
// reminders, the network, time passing and the desktop and machine chips.

#include "model/ContextRecords.h"
#include "model/MonitorRecords.h"
#include "wallpaper/Blocks.h"
#include "wallpaper/StatFraming.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace tesk {

// "14:05" with the 24-hour clock, else "2:05" (no AM/PM mark).
QString timeString(const QDateTime& now, bool use24Hour);
// "Wednesday, March 11".
QString dateString(const QDateTime& now);
// "Right now: Editor", or "Settling in" with no application.
QString currentAppLine(const std::optional<QString>& appName);
// "Cursor traveled 1.3km", or "Cursor barely moved" up to 1 metre.
QString cursorLine(double metres, const framing::NumberStyle& style);
// "Nothing due today · clear runway", "2 due today · 1 overdue".
QString remindersHeadline(const RemindersSummary& reminders);
// "Home · ↓1.2 MB/s"; "Network" without a name.
QString wifiText(const NetworkThroughput& network);
// "Sunset in 2h 5m · 7:42 PM" and the like; nothing when no sun time is known.
std::optional<QString> sunText(const SolarInfo& solar, const QDateTime& now, bool use24Hour);
// "AQI 42 · good air", or the prompt without a reading.
QString airQualityText(const std::optional<AirQualityInfo>& airQuality);
// "ISS over Chile · passing near you now" and the like.
QString issText(const ISSInfo& iss, const framing::NumberStyle& style);

// How much of the current year (month) of `now` has passed, 0 to 1.
double yearFraction(const QDateTime& now);
double monthFraction(const QDateTime& now);
// ⌊fraction × 100⌋ + "%".
QString percentText(double fraction);
// The width of the filled part of a ranking bar 200 wide, for `seconds`
// against the first (largest) application's `firstSeconds`.
qreal rankingBarWidth(double seconds, double firstSeconds);

// One chip per desktop category with items, in category order.
std::vector<Chip> desktopChips(const DesktopSummary& desktop);
// Battery, processor, memory, disk, network and uptime.
std::vector<Chip> machineChips(const BatteryInfo& battery, const SystemLoad& load,
                               const DiskInfo& disk, const NetworkThroughput& network,
                               double uptimeSeconds);

}  // namespace tesk
