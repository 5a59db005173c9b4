/*
 * Computes sunrise and sunset from position and date with an almanac formula, without the network.
 * sunEventOn yields a UTC time on the given calendar date; solar shifts each event into the local
 * day, converts it to the zone and rates the current moment with daylightFraction.
 */
#include "context/SolarCalculator.h"

#include <cmath>

namespace tesk::SolarCalculator {

namespace {

constexpr double degrees = M_PI / 180.0;
// cos(90°50'): the sun's centre 50' below the horizon (refraction and radius).
constexpr double officialZenithCosine = -0.01453808050249674;

double sinDeg(double x) {
    return std::sin(x * degrees);
}
double cosDeg(double x) {
    return std::cos(x * degrees);
}
double tanDeg(double x) {
    return std::tan(x * degrees);
}
double acosDeg(double x) {
    return std::acos(x) / degrees;
}
double atanDeg(double x) {
    return std::atan(x) / degrees;
}

// x reduced into [0, range).
double wrap(double x, double range) {
    // fmod keeps the sign of x, so -30 in a range of 360 becomes 330.
    const double r = std::fmod(x, range);
    return r < 0 ? r + range : r;
}

std::optional<QDateTime> sunEventOn(bool rise, const Coordinate& at, const QDate& day) {
    // An invalid date is treated as day 1.
    const int n = day.isValid() ? day.dayOfYear() : 1;
    const double lngHour = at.longitude / 15.0;
    // The day of year plus a fraction from 6 or 18 hours, shifted by the longitude in hours at 15
    // degrees per hour.
    const double t = n + ((rise ? 6.0 : 18.0) - lngHour) / 24.0;
    const double meanAnomaly = 0.9856 * t - 3.289;
    const double trueLongitude =
        wrap(meanAnomaly + 1.916 * sinDeg(meanAnomaly) + 0.020 * sinDeg(2 * meanAnomaly) + 282.634,
             360.0);

    const double sinDec = 0.39782 * sinDeg(trueLongitude);
    const double cosDec = std::cos(std::asin(sinDec));
    const double cosH =
        (officialZenithCosine - sinDec * sinDeg(at.latitude)) / (cosDec * cosDeg(at.latitude));
    // Also catches the NaN and infinity of the poles.
    if (!(std::abs(cosH) <= 1.0))
        return std::nullopt;

    double rightAscension = wrap(atanDeg(0.91764 * tanDeg(trueLongitude)), 360.0);
    // atan returns a value within one quadrant; this moves the right ascension into the quadrant
    // of the true longitude, so a true longitude of 200 with an atan result of 18.5 gives 180 +
    // 18.5 = 198.5.
    rightAscension +=
        std::floor(trueLongitude / 90.0) * 90.0 - std::floor(rightAscension / 90.0) * 90.0;
    const double raHours = rightAscension / 15.0;

    // Sunrise takes the hour angle before noon, 360 minus acos; dividing by 15 turns degrees into
    // hours.
    const double hourAngle = (rise ? 360.0 - acosDeg(cosH) : acosDeg(cosH)) / 15.0;
    const double ut = wrap(hourAngle + raHours - 0.06571 * t - 6.622 - lngHour, 24.0);
    const int hour = int(ut);
    // Truncated, not rounded: ut = 5.999 gives 05:59.
    const int minute = int((ut - hour) * 60.0);

    // The UTC time is placed on the requested date even when the event belongs to a neighbouring
    // UTC day; solar corrects this by whole days.
    const QDateTime result(day, QTime(hour, minute), QTimeZone::utc());
    if (!result.isValid())
        return std::nullopt;
    return result;
}

}  // namespace

std::optional<QDateTime> sunEvent(bool rise, const Coordinate& at, const QDateTime& date,
                                  const QTimeZone& zone) {
    return sunEventOn(rise, at, date.toTimeZone(zone).date());
}

double daylightFraction(const QDateTime& now, const std::optional<QDateTime>& sunrise,
                        const std::optional<QDateTime>& sunset) {
    // Zero when either time is missing, the order is reversed or now lies outside the daylight
    // span.
    if (!sunrise || !sunset || *sunset <= *sunrise || now < *sunrise || now > *sunset)
        return 0;
    const double rise = double(sunrise->toMSecsSinceEpoch()) / 1000.0;
    const double set = double(sunset->toMSecsSinceEpoch()) / 1000.0;
    const double at = double(now.toMSecsSinceEpoch()) / 1000.0;
    // Rises from 0 at sunrise to 1 at midday and back: sunrise 06:00, sunset 18:00 and now 09:00
    // give sin(π/4) ≈ 0.71.
    return std::sin(M_PI * (at - rise) / (set - rise));
}

SolarInfo solar(const Coordinate& at, const QDateTime& date, const QTimeZone& zone) {
    const QDate day = date.toTimeZone(zone).date();
    const QDateTime dayStart = day.startOfDay(zone);
    const QDateTime nextDayStart = day.addDays(1).startOfDay(zone);
    auto localEvent = [&](bool rise) -> std::optional<QDateTime> {
        std::optional<QDateTime> event = sunEventOn(rise, at, day);
        if (!event)
            return std::nullopt;
        // Whole days at a time into [dayStart, nextDayStart).
        if (dayStart.isValid() && nextDayStart.isValid()) {
            // In a zone two hours behind UTC, local day D runs from 02:00 UTC on D; a sunset
            // computed at 01:00 UTC on D is 23:00 local on D-1 and moves one day on, to 23:00
            // local on D.
            while (*event < dayStart)
                event = event->addSecs(86400);
            while (*event >= nextDayStart)
                event = event->addSecs(-86400);
        }
        return event->toTimeZone(zone);
    };
    SolarInfo info;
    info.sunrise = localEvent(true);
    info.sunset = localEvent(false);
    info.daylightFraction = daylightFraction(date, info.sunrise, info.sunset);
    return info;
}

SolarInfo solar(const Coordinate& at, const QDateTime& date) {
    return solar(at, date, QTimeZone::systemTimeZone());
}

}  // namespace tesk::SolarCalculator
