/*
 * Tests SolarCalculator::solar, which takes a coordinate, a moment and a time zone and returns an
 * optional sunrise and sunset plus a daylight fraction. The parameterised cases require both
 * events to fall on the requested local day and within a minute of reference times. The remaining
 * tests cover polar days with no event or only one, the daylight fraction at and around the
 * events, and that the hour of the request doesn't change which local day is used.
 */
#include "context/SolarCalculator.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

// An unknown zone name gives an invalid QTimeZone; only the parameterised test checks validity.
QDateTime at(const char* zone, const QDate& day, const QTime& time) {
    return QDateTime(day, time, QTimeZone(QByteArray(zone)));
}

// Sunrise and sunset are expected local times on day, in zone.
struct PublishedTimes {
    const char* place;
    Coordinate coordinate;
    const char* zone;
    QDate day;
    QTime sunrise;  // local time of the zone
    QTime sunset;
};

void PrintTo(const PublishedTimes& times, std::ostream* out) {
    *out << times.place;
}

// Reference times: NOAA's solar calculator equations (the NOAA "General Solar
// Position" spreadsheet, refraction 0.833°), evaluated at the event and
// rounded to the minute as NOAA's calculator shows them. The almanac method
// drops the seconds, so a minute either way is its accuracy.
const PublishedTimes publishedTimes[] = {
    {"London, June", {51.5074, -0.1278}, "Europe/London", {2024, 6, 20}, {4, 43}, {21, 21}},
    {"London, December", {51.5074, -0.1278}, "Europe/London", {2024, 12, 21}, {8, 4}, {15, 54}},
    {"New York", {40.7128, -74.0060}, "America/New_York", {2024, 1, 1}, {7, 20}, {16, 39}},
    // Sunset falls after midnight UTC.
    {"Los Angeles", {34.0522, -118.2437}, "America/Los_Angeles", {2024, 6, 21}, {5, 42}, {20, 8}},
    {"Sydney", {-33.8688, 151.2093}, "Australia/Sydney", {2024, 12, 21}, {5, 41}, {20, 6}},
    {"Tokyo", {35.6762, 139.6503}, "Asia/Tokyo", {2024, 3, 20}, {5, 45}, {17, 53}},
    {"Buenos Aires",
     {-34.6037, -58.3816},
     "America/Argentina/Buenos_Aires",
     {2024, 6, 21},
     {8, 0},
     {17, 51}},
    {"Anchorage", {61.2181, -149.9003}, "America/Anchorage", {2024, 12, 21}, {10, 15}, {15, 42}},
    // West of Greenwich but a day ahead of UTC, across the date line.
    {"Kiritimati", {1.87, -157.43}, "Pacific/Kiritimati", {2024, 3, 20}, {6, 34}, {18, 40}},
    {"Apia", {-13.8333, -171.7667}, "Pacific/Apia", {2024, 7, 1}, {6, 51}, {18, 11}},
};

class SolarPublishedTimes : public ::testing::TestWithParam<PublishedTimes> {};

TEST_P(SolarPublishedTimes, AgreeWithinAMinuteOnTheLocalDay) {
    const PublishedTimes& c = GetParam();
    const QTimeZone zone(QByteArray(c.zone));
    ASSERT_TRUE(zone.isValid()) << c.zone;
    // Asking at local noon puts the request inside the day whose events are compared.
    const SolarInfo info =
        SolarCalculator::solar(c.coordinate, QDateTime(c.day, QTime(12, 0), zone), zone);

    ASSERT_TRUE(info.sunrise && info.sunset) << c.place;
    for (const auto& [event, expected] :
         {std::pair{*info.sunrise, c.sunrise}, std::pair{*info.sunset, c.sunset}}) {
        // Each event must land on the requested local date and lie within 60 s of the reference
        // time, and the last check requires whole minutes.
        const QDateTime local = event.toTimeZone(zone);
        EXPECT_EQ(local.date(), c.day) << c.place;
        EXPECT_LE(std::abs(local.secsTo(QDateTime(c.day, expected, zone))), 60)
            << c.place << " got " << local.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(local.time().second(), 0) << c.place;
    }
}

INSTANTIATE_TEST_SUITE_P(Places, SolarPublishedTimes, ::testing::ValuesIn(publishedTimes),
                         [](const auto& info) {
                             std::string name = info.param.place;
                             // "London, June" becomes "LondonJune", because gtest names may hold
                             // only letters, digits and underscores.
                             std::erase_if(name, [](char c) { return !std::isalnum(c); });
                             return name;
                         });

TEST(SolarCalculator, PolarNightAndMidnightSunHaveNoTimesAndNoDaylight) {
    const Coordinate longyearbyen{78.22, 15.65};
    // Both a winter and a summer day give no events, and the fraction is 0 even in midnight sun,
    // so it follows sunrise and sunset rather than whether the sun is up.
    for (const QDate day : {QDate(2024, 12, 21), QDate(2024, 6, 21)}) {
        const SolarInfo info =
            SolarCalculator::solar(longyearbyen, at("Arctic/Longyearbyen", day, {12, 0}),
                                   QTimeZone("Arctic/Longyearbyen"));
        EXPECT_FALSE(info.sunrise) << day.toString().toStdString();
        EXPECT_FALSE(info.sunset) << day.toString().toStdString();
        EXPECT_EQ(info.daylightFraction, 0);
    }
}

TEST(SolarCalculator, DayWithOnlyOneEventNearThePolarCircle) {
    const QTimeZone helsinki("Europe/Helsinki");
    // Near the polar circle a day can have a rise without a set or a set without a rise; either
    // way the fraction stays 0.
    const SolarInfo onlyRise = SolarCalculator::solar(
        {66.1, 25.0}, at("Europe/Helsinki", {2024, 6, 10}, {12, 0}), helsinki);
    EXPECT_TRUE(onlyRise.sunrise);
    EXPECT_FALSE(onlyRise.sunset);
    EXPECT_EQ(onlyRise.daylightFraction, 0);

    const SolarInfo onlySet = SolarCalculator::solar(
        {66.2, 25.0}, at("Europe/Helsinki", {2024, 7, 2}, {12, 0}), helsinki);
    EXPECT_FALSE(onlySet.sunrise);
    EXPECT_TRUE(onlySet.sunset);
    EXPECT_EQ(onlySet.daylightFraction, 0);
}

TEST(SolarCalculator, DaylightFractionIsZeroAtNightAndOneAtMidday) {
    const QTimeZone zone("Europe/Berlin");
    const Coordinate berlin{52.52, 13.405};
    const QDate day(2024, 9, 10);
    const SolarInfo noon = SolarCalculator::solar(berlin, QDateTime(day, {13, 0}, zone), zone);
    ASSERT_TRUE(noon.sunrise && noon.sunset);
    // The midpoint is half the rise-to-set span added to sunrise.
    const QDateTime midpoint = noon.sunrise->addMSecs(noon.sunrise->msecsTo(*noon.sunset) / 2);

    // The fraction peaks at 1 at the midpoint, is 0 one second outside either event and late at
    // night, and lies strictly between 0 and 1 an hour after sunrise.
    EXPECT_NEAR(SolarCalculator::solar(berlin, midpoint, zone).daylightFraction, 1.0, 1e-9);
    EXPECT_EQ(SolarCalculator::solar(berlin, noon.sunrise->addSecs(-1), zone).daylightFraction, 0);
    EXPECT_EQ(SolarCalculator::solar(berlin, noon.sunset->addSecs(1), zone).daylightFraction, 0);
    EXPECT_EQ(SolarCalculator::solar(berlin, QDateTime(day, {23, 30}, zone), zone).daylightFraction,
              0);
    const double morning =
        SolarCalculator::solar(berlin, noon.sunrise->addSecs(3600), zone).daylightFraction;
    EXPECT_GT(morning, 0);
    EXPECT_LT(morning, 1);
}

TEST(SolarCalculator, TheSameLocalDayWhateverTheHourOfTheRequest) {
    // Early morning and late evening in Los Angeles are different UTC days.
    const QTimeZone zone("America/Los_Angeles");
    const Coordinate la{34.0522, -118.2437};
    const QDate day(2024, 6, 21);
    // Requests at 00:05 and 23:55 local both resolve to the same local day, so their sunrises are
    // equal.
    const SolarInfo early = SolarCalculator::solar(la, QDateTime(day, {0, 5}, zone), zone);
    const SolarInfo late = SolarCalculator::solar(la, QDateTime(day, {23, 55}, zone), zone);
    ASSERT_TRUE(early.sunset && late.sunset);
    EXPECT_EQ(early.sunset->toTimeZone(zone).date(), day);
    EXPECT_EQ(late.sunset->toTimeZone(zone).date(), day);
    EXPECT_EQ(early.sunrise, late.sunrise);
}

}  // namespace
}  // namespace tesk
