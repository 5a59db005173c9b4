/*
 * Checks the text builders that turn widget data into display strings. SetUp fixes a US English
 * locale so separators and month and weekday names stay stable. Most cases feed edge inputs (NaN,
 * infinity, negatives, empty optionals, blank names). They expect a fixed fallback sentence or a
 * value clamped into range.
 */
#include "wallpaper/WidgetTexts.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <limits>

namespace tesk {
namespace {

// Broken inputs shared by the clamping cases below.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Seconds are left at zero, so expected strings only need minute precision.
QDateTime at(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

class WidgetTexts : public ::testing::Test {
protected:
    // The default locale is process-wide, so TearDown restores the system locale for any test that
    // runs afterwards.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    // Number style handed to the builders that print distances, with the metric unit system.
    framing::NumberStyle metric{false, UnitSystem::metric};
};

TEST_F(WidgetTexts, ClockFollowsThe24HourPreferenceWithoutAMPM) {
    const QDateTime now = at(2026, 3, 11, 14, 5);
    EXPECT_EQ(timeString(now, true), "14:05");
    // In 12-hour mode the clock drops both AM/PM and the leading zero. Hour 0 prints as 12, giving
    // 12:07.
    EXPECT_EQ(timeString(now, false), "2:05");
    EXPECT_EQ(timeString(at(2026, 3, 11, 0, 7), false), "12:07");
    EXPECT_EQ(dateString(now), "Wednesday, March 11");
}

TEST_F(WidgetTexts, SunLineKeepsAMPMInTwelveHourMode) {
    const QDateTime now = at(2026, 3, 11, 17, 37);
    // Sunrise is 06:50 and sunset 19:42. At 17:37 that leaves 2h 5m, and 12-hour mode keeps PM on
    // the sunset time.
    SolarInfo solar{at(2026, 3, 11, 6, 50), at(2026, 3, 11, 19, 42), 0.5};
    EXPECT_EQ(sunText(solar, now, false), "Sunset in 2h 5m \u00B7 7:42 PM");
    EXPECT_EQ(sunText(solar, now, true), "Sunset in 2h 5m \u00B7 19:42");

    // Before sunrise the sunrise counts; after both the sun is down.
    EXPECT_EQ(sunText(solar, at(2026, 3, 11, 6, 20), true), "Sunset in 13h 22m \u00B7 19:42");
    // A sunrise dated the next day lets the 23:00 case count forward: 23:00 to 06:49 is 7h 49m.
    // 24-hour mode pads the hour to 06.
    SolarInfo tomorrowRise{at(2026, 3, 12, 6, 49), at(2026, 3, 11, 19, 42), 0};
    EXPECT_EQ(sunText(tomorrowRise, at(2026, 3, 11, 23, 0), true),
              "Sunrise in 7h 49m \u00B7 06:49");
    // At 22:00 both times have passed and the sunrise is still dated the same day, so the fixed
    // sentence replaces the countdown.
    EXPECT_EQ(sunText(solar, at(2026, 3, 11, 22, 0), true), "The sun is down for the day");
    // A default SolarInfo yields no line at all.
    EXPECT_EQ(sunText(SolarInfo{}, now, true), std::nullopt);
}

TEST_F(WidgetTexts, RankingBarsAreRelativeToTheFirstWithAMinimum) {
    // Width is a share of a 200-wide track relative to the top entry. 360/3600 of 200 gives 20.
    // 36/3600 would give 2, which is raised to the minimum of 6.
    EXPECT_EQ(rankingBarWidth(3600, 3600), 200);
    EXPECT_EQ(rankingBarWidth(360, 3600), 20);
    EXPECT_EQ(rankingBarWidth(36, 3600), 6);
    // Out of order, empty or broken figures stay within the track.
    EXPECT_EQ(rankingBarWidth(7200, 3600), 200);
    // A zero maximum, a NaN value and a negative-infinite maximum all fall back to the minimum of
    // 6.
    EXPECT_EQ(rankingBarWidth(10, 0), 6);
    EXPECT_EQ(rankingBarWidth(nan, 3600), 6);
    EXPECT_EQ(rankingBarWidth(100, -inf), 6);
}

TEST_F(WidgetTexts, DesktopChipsNameOnlyCategoriesWithItems) {
    DesktopSummary desktop;
    desktop.available = true;
    desktop.totalItems = 4;
    desktop.counts[0] = 1;  // screenshots
    desktop.counts[1] = 3;  // images
    const auto chips = desktopChips(desktop);
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0], (Chip{"camera.viewfinder", "1 screenshot"}));
    EXPECT_EQ(chips[1], (Chip{"photo", "3 images"}));

    // The nonzero counts at indices 4 and 5 become the media and folder chips. The negative last
    // count adds nothing. The noun follows the count: "2 media", "1 folder".
    desktop.counts = {0, 0, 0, 0, 2, 1, -4};
    const auto more = desktopChips(desktop);
    ASSERT_EQ(more.size(), 2u);
    EXPECT_EQ(more[0].text, "2 media");
    EXPECT_EQ(more[1].text, "1 folder");
    // A default-constructed summary produces no chips.
    EXPECT_TRUE(desktopChips(DesktopSummary{}).empty());
}

TEST_F(WidgetTexts, AirQualityBands) {
    // Only the index varies. Each pair sits on either side of the 50/51, 150/151 and 300/301
    // limits.
    const auto text = [](int aqi) { return airQualityText(AirQualityInfo{aqi, {}}); };
    EXPECT_EQ(text(50), "AQI 50 \u00B7 good air");
    EXPECT_EQ(text(51), "AQI 51 \u00B7 moderate air");
    EXPECT_EQ(text(150), "AQI 150 \u00B7 unhealthy for sensitive groups");
    EXPECT_EQ(text(151), "AQI 151 \u00B7 unhealthy air");
    EXPECT_EQ(text(300), "AQI 300 \u00B7 very unhealthy air");
    EXPECT_EQ(text(301), "AQI 301 \u00B7 hazardous air");
    EXPECT_EQ(airQualityText(std::nullopt), "Air quality will appear with location");
    // A negative index reads like a missing reading.
    EXPECT_EQ(text(-3), "Air quality will appear with location");
}

TEST_F(WidgetTexts, SpaceStationNearOrFar) {
    // 1199 km counts as near. 1200 km is printed with the US thousands separator.
    EXPECT_EQ(issText(ISSInfo{"Chile", 1199, 420}, metric),
              "ISS over Chile \u00B7 passing near you now");
    EXPECT_EQ(issText(ISSInfo{"Chile", 1200, 420}, metric),
              "ISS over Chile \u00B7 1,200 km from you");
    // With no place and no distance, the line shows the altitude rounded, 420.4 becoming 420.
    EXPECT_EQ(issText(ISSInfo{std::nullopt, std::nullopt, 420.4}, metric),
              "ISS in orbit \u00B7 420 km up");
    // A blank name and NaN figures reduce to the bare fallback.
    EXPECT_EQ(issText(ISSInfo{QString("  "), nan, nan}, metric), "ISS in orbit");
}

TEST_F(WidgetTexts, RemindersHeadline) {
    // The fields are due today, then overdue. Zero parts are left out of the line, and negatives
    // read as zero.
    EXPECT_EQ(remindersHeadline({2, 1, {}, {}}), "2 due today \u00B7 1 overdue");
    EXPECT_EQ(remindersHeadline({0, 3, {}, {}}), "3 overdue");
    EXPECT_EQ(remindersHeadline({0, 0, {}, {}}), "Nothing due today \u00B7 clear runway");
    EXPECT_EQ(remindersHeadline({-2, -1, {}, {}}), "Nothing due today \u00B7 clear runway");
}

TEST_F(WidgetTexts, NetworkWithoutANameAndBrokenRates) {
    // A missing network name shows as "Network". The formatted rate varies, so only the prefix and
    // the "/s" suffix are checked.
    EXPECT_TRUE(wifiText({0, 1536, std::nullopt}).startsWith("Network \u00B7 \u2193"));
    EXPECT_TRUE(wifiText({0, 1536, std::nullopt}).endsWith("/s"));
    EXPECT_TRUE(wifiText({0, 1536, QString("Home")}).startsWith("Home \u00B7 \u2193"));
    // NaN and negative rates print the same as zero. A huge rate still produces text.
    EXPECT_EQ(wifiText({0, nan, std::nullopt}), wifiText({0, 0, std::nullopt}));
    EXPECT_EQ(wifiText({0, -5, std::nullopt}), wifiText({0, 0, std::nullopt}));
    EXPECT_FALSE(wifiText({0, 1e300, std::nullopt}).isEmpty());
}

TEST_F(WidgetTexts, TimePassing) {
    // July 2 at noon is about half of 2026. February 15 is 14 of February's 28 days, which is 0.5.
    EXPECT_EQ(yearFraction(at(2026, 1, 1, 0, 0)), 0);
    EXPECT_NEAR(yearFraction(at(2026, 7, 2, 12, 0)), 0.5, 0.001);
    EXPECT_NEAR(monthFraction(at(2026, 2, 15, 0, 0)), 0.5, 0.001);
    // percentText truncates, so 0.999 gives 99%, not 100%. NaN clamps to 0% and values above 1
    // clamp to 100%.
    EXPECT_EQ(percentText(0.999), "99%");
    EXPECT_EQ(percentText(nan), "0%");
    EXPECT_EQ(percentText(4), "100%");
    // The last minute of year 9999 still gives nearly the whole year.
    EXPECT_GT(yearFraction(at(9999, 12, 31, 23, 59)), 0.99);
}

TEST_F(WidgetTexts, OtherLines) {
    EXPECT_EQ(currentAppLine(QString("Editor")), "Right now: Editor");
    EXPECT_EQ(currentAppLine(std::nullopt), "Settling in");
    // 1300 prints as 1.3km. Values of 1 or NaN give the fixed sentence instead of a distance.
    EXPECT_EQ(cursorLine(1, metric), "Cursor barely moved");
    EXPECT_EQ(cursorLine(nan, metric), "Cursor barely moved");
    EXPECT_EQ(cursorLine(1300, metric), "Cursor traveled 1.3km");
    // The symbol is picked from words in the device name. A name matching nothing falls back to a
    // battery symbol.
    EXPECT_EQ(deviceBatterySymbol("AirPods Pro"), "airpodspro");
    EXPECT_EQ(deviceBatterySymbol("Magic Trackpad"), "rectangle.and.hand.point.up.left");
    EXPECT_EQ(deviceBatterySymbol("keyboard K380"), "keyboard");
    EXPECT_EQ(deviceBatterySymbol("Stylus"), "battery.75");
}

}  // namespace
}  // namespace tesk
