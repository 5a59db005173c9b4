#pragma once

#include "context/Coordinate.h"
#include "model/MonitorRecords.h"

#include <QDateTime>
#include <QTimeZone>
#include <optional>

namespace tesk::SolarCalculator {

// Sunrise and sunset of the local day of `date` in `zone` at `at`, and how far
// the sun has travelled between them at `date`. No network. The times are
// whole minutes, expressed in `zone`; a sun that does not rise or set that
// day leaves the time out.
SolarInfo solar(const Coordinate& at, const QDateTime& date, const QTimeZone& zone);
// In the system's time zone.
SolarInfo solar(const Coordinate& at, const QDateTime& date);

// The sunrise (`rise`) or sunset of the almanac algorithm (zenith 90°50'),
// on the calendar date of `date` in `zone`, before it is moved into that
// local day.
std::optional<QDateTime> sunEvent(bool rise, const Coordinate& at, const QDateTime& date,
                                  const QTimeZone& zone);

// 0 outside [sunrise, sunset] or without both, else sin(π × elapsed share).
double daylightFraction(const QDateTime& now, const std::optional<QDateTime>& sunrise,
                        const std::optional<QDateTime>& sunset);

}  // namespace tesk::SolarCalculator
