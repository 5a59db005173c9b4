/*
 * Checks the framing formatters that turn raw numbers, times and stats into the wallpaper's short
 * texts, by feeding each one edge values and comparing with exact strings. Each test runs under
 * the StatFraming fixture, which pins the default QLocale to US English and puts back the earlier
 * default afterwards, so results do not depend on the machine's locale. A test that needs another
 * locale calls useLocale partway through. NumberStyle values chosen here stand in for the user's
 * preferences, and the last test builds them from a real PreferencesStore through numberStyle to
 * show that preference changes reach the next call.
 */
#include "wallpaper/StatFraming.h"

#include "preferences/PreferencesStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <cmath>
#include <limits>
#include <tuple>

namespace tesk {
namespace {

using namespace framing;

// Non-finite inputs are used throughout to check that every formatter falls back to a zero or
// placeholder text instead of printing a NaN or overflowing.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// The 64-bit extremes check that formatting never negates or scales a value into overflow;
// int64Min has no positive counterpart.
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

// The first field selects the user's locale grouping (true) or fixed comma grouping (false), as
// the German-locale test shows; `us` and `usImperial` differ only in the unit system.
const NumberStyle us{false, UnitSystem::metric};
const NumberStyle usImperial{false, UnitSystem::imperial};
const NumberStyle systemStyle{true, UnitSystem::metric};

// Builds expected strings from UTF-8 literals, so escapes such as the middle dot and no-break
// space compare equal to what the formatters return.
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The user's own locale is set per test, so results do not depend on the
// machine the tests run on.
class StatFraming : public ::testing::Test {
protected:
    // US English is the baseline every expected string assumes; a test may switch locale later,
    // and the destructor undoes that.
    StatFraming() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Restores whatever default locale was in force before this test, so a locale switched inside
    // one test never leaks into the next.
    ~StatFraming() override { QLocale::setDefault(saved_); }
    static void useLocale(QLocale::Language language, QLocale::Territory territory) {
        QLocale::setDefault(QLocale(language, territory));
    }

private:
    // Default-constructed before the constructor body runs, so it holds the default locale that
    // was in force before this fixture replaced it.
    QLocale saved_;
};

TEST_F(StatFraming, CountAbbreviatesLargeNumbersWithoutPromotingToTheNextUnit) {
    // Below 100,000 the full grouped number is shown; from there on K, M and B are used with at
    // most one decimal. When rounding would turn the number into 1000 of a unit (999,500 gives
    // 999.5K, which rounds to 1000K), the full number is kept instead of moving up to 1M.
    // 9,960,000 rounds to 10M, so no decimal is shown. There is no unit above B, so int64Max and
    // int64Min appear in full.
    const std::vector<std::pair<qint64, const char*>> cases{
        {0, "0"},
        {-5, "-5"},
        {99999, "99,999"},
        {100000, "100K"},
        {999499, "999K"},
        {999500, "999,500"},  // would round to 1000K
        {999600, "999,600"},
        {1000000, "1M"},
        {1234567, "1.2M"},
        {-2500000, "-2.5M"},
        {9960000, "10M"},
        {999500000, "999,500,000"},
        {1500000000, "1.5B"},
        {999499999999, "999B"},
        {999500000000, "999,500,000,000"},
        {int64Max, "9,223,372,036,854,775,807"},
        {int64Min, "-9,223,372,036,854,775,808"},
    };
    // Streaming n into the failure message shows which input broke.
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(count(n, us), s(expected)) << n;
}

TEST_F(StatFraming, SystemNumberFormatFollowsTheUsersLocale) {
    // Under German Germany the system style groups with dots and puts the euro sign after a
    // no-break space with a decimal comma. The fixed `us` style keeps comma grouping and a leading
    // symbol.
    useLocale(QLocale::German, QLocale::Germany);
    EXPECT_EQ(count(99999, systemStyle), s("99.999"));
    EXPECT_EQ(count(99999, us), s("99,999"));
    // 125050 minor units of EUR are 1250.50 euros.
    EXPECT_EQ(money(125050, s("EUR"), systemStyle), s("1.250,50\u00A0\u20AC"));
    EXPECT_EQ(money(125050, s("EUR"), us), s("\u20AC1,250.50"));
    EXPECT_EQ(count(1234567, systemStyle), s("1.2M"));  // abbreviations stay as they are
}

TEST_F(StatFraming, MoneyUsesTheMinorUnitsOfEachCurrency) {
    struct Case {
        qint64 minor;
        const char* currency;
        const char* expected;
    };
    // Amounts are given in the currency's minor units: 1250 USD cents are $12.50, and 1234 BHD
    // fils with three decimals are 1.234. Whole amounts drop their zero decimals, so 125000 gives
    // $1,250. Currency codes are matched regardless of case, an empty code falls back to dollars,
    // and codes without a symbol show as the code plus a no-break space. 123400000 cents is
    // 1,234,000 dollars, which abbreviates to $1.2M. The sign comes before the symbol in full
    // amounts and after it in abbreviated ones.
    const std::vector<Case> cases{
        {1250, "usd", "$12.50"},
        {1250, "USD", "$12.50"},
        {125000, "usd", "$1,250"},
        {5, "usd", "$0.05"},
        {-1250, "usd", "-$12.50"},
        {123400000, "usd", "$1.2M"},
        {-123400000, "usd", "$-1.2M"},
        {25000000, "eur", "\u20AC250K"},
        {1250, "jpy", "\u00A51,250"},  // yen have no minor unit
        {99999, "JPY", "\u00A599,999"},
        {150000000000, "JPY", "\u00A5150B"},
        {1, "krw", "\u20A91"},
        {1234, "bhd", "BHD\u00A01.234"},  // three decimals
        {1000, "BHD", "BHD\u00A01"},
        {1005, "KWD", "KWD\u00A01.005"},
        {1250, "chf", "CHF\u00A012.50"},
        {1250, "", "$12.50"},
        {int64Min, "usd", "-$92,233,720,368,547,758.08"},
        {int64Max, "JPY", "\u00A59,223,372,036,854,775,807"},
    };
    // Each failure reports both the amount and the currency.
    for (const Case& c : cases)
        EXPECT_EQ(money(c.minor, s(c.currency), us), s(c.expected)) << c.minor << c.currency;
}

TEST_F(StatFraming, MinorUnitsFollowIso4217) {
    // Zero-decimal and three-decimal currencies are listed by code, matched without regard to
    // case; every other code, including an empty or unknown one, gets 2 decimals.
    const std::vector<std::pair<const char*, int>> cases{
        {"JPY", 0}, {"krw", 0}, {"BHD", 3}, {"kwd", 3}, {"JOD", 3}, {"OMR", 3},
        {"TND", 3}, {"USD", 2}, {"eur", 2}, {"", 2},    {"XYZ", 2},
    };
    for (const auto& [code, digits] : cases)
        EXPECT_EQ(currencyMinorUnits(s(code)), digits) << code;
}

TEST_F(StatFraming, DurationsAndShortDurations) {
    // Seconds are truncated, not rounded, so 59.9 gives 59s and 3659 gives 1h, because the 59
    // leftover seconds are dropped and a zero minute part is left out. Hours never roll over into
    // days, so 90000 gives 25h. Negative and non-finite inputs all give 0s.
    const std::vector<std::pair<double, const char*>> durations{
        {0, "0s"},    {59, "59s"},  {59.9, "59s"},   {60, "1m"},      {3599, "59m"},
        {3600, "1h"}, {3659, "1h"}, {3660, "1h 1m"}, {7500, "2h 5m"}, {90000, "25h"},
        {-5, "0s"},   {nan, "0s"},  {inf, "0s"},     {-inf, "0s"},
    };
    for (const auto& [seconds, expected] : durations)
        EXPECT_EQ(duration(seconds), s(expected)) << seconds;
    // 1e300 is beyond any integer type; the result must still be an hours text rather than a
    // wrapped or empty one.
    EXPECT_TRUE(duration(1e300).endsWith(u'h'));

    // shortDuration takes whole minutes and follows the same h and m layout with no day unit, so
    // 1440 gives 24h.
    const std::vector<std::pair<int, const char*>> minutes{
        {0, "0m"}, {59, "59m"}, {60, "1h"}, {61, "1h 1m"}, {125, "2h 5m"}, {1440, "24h"}};
    for (const auto& [n, expected] : minutes)
        EXPECT_EQ(shortDuration(n), s(expected)) << n;
}

TEST_F(StatFraming, ClockTimeFollowsTheClockPreference) {
    // Only the time of day matters; the date just completes the QDateTime.
    const QDate day(2024, 5, 10);
    // The default is a 12-hour clock with lowercase am/pm and no leading zero, with midnight shown
    // as 12:00 am. Passing true gives a zero-padded 24-hour time.
    const std::vector<std::tuple<QTime, const char*, const char*>> cases{
        {QTime(9, 5), "9:05 am", "09:05"},
        {QTime(0, 0), "12:00 am", "00:00"},
        {QTime(12, 30), "12:30 pm", "12:30"},
        {QTime(23, 59), "11:59 pm", "23:59"},
    };
    for (const auto& [time, twelve, twentyFour] : cases) {
        EXPECT_EQ(clockTime(QDateTime(day, time)), s(twelve));
        EXPECT_EQ(clockTime(QDateTime(day, time), true), s(twentyFour));
    }
}

TEST_F(StatFraming, DistancesFollowTheUnitSystem) {
    struct Case {
        double metres;
        NumberStyle style;
        const char* expected;
    };
    // Metric shows whole metres, truncated (999.9 gives 999m), below 1000 and kilometres with one
    // decimal from 1000 on. Imperial converts 300 m to 984 ft (300 / 0.3048 ≈ 984.25), and one
    // statute mile, 1609.344 m, gives 1.0mi. NaN, negative and infinite distances give zero in the
    // smallest unit of the chosen system.
    const std::vector<Case> cases{
        {999.9, us, "999m"},
        {1000, us, "1.0km"},
        {1340, us, "1.3km"},
        {300, usImperial, "984ft"},
        {1609.344, usImperial, "1.0mi"},
        {nan, us, "0m"},
        {-20, usImperial, "0ft"},
        {inf, us, "0m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(distance(c.metres, c.style), s(c.expected)) << c.metres;

    // kilometers rounds to a whole number and adds a space before the unit: 6371.5 gives 6,372,
    // and 1000 km in imperial gives 621 mi (1000 / 1.609344 ≈ 621.37).
    EXPECT_EQ(kilometers(6371.5, us), s("6,372 km"));
    EXPECT_EQ(kilometers(1000, usImperial), s("621 mi"));
    EXPECT_EQ(kilometers(nan, us), s("0 km"));
    useLocale(QLocale::German, QLocale::Germany);
    // Unlike count, which keeps commas under `us`, kilometers switches to dot grouping here even
    // though the style asks for the fixed format.
    EXPECT_EQ(kilometers(6371, us), s("6.371 km"));  // always the user's own grouping
}

TEST_F(StatFraming, ByteCounts) {
    // The units are decimal, in steps of 1000, with up to two decimals and trailing zeros trimmed.
    // Unlike count, rounding may move up a unit: 999,500 gives 1 MB. Zero and negative sizes both
    // give "Zero KB", and a single byte is singular. 494,384,000,000 bytes give 494.38 GB, and
    // int64Max gives 9.22 EB.
    const std::vector<std::pair<qint64, const char*>> file{
        {0, "Zero KB"},           {-10, "Zero KB"},        {1, "1 byte"},
        {999, "999 bytes"},       {1000, "1 KB"},          {999499, "999 KB"},
        {999500, "1 MB"},         {1500000, "1.5 MB"},     {494384000000, "494.38 GB"},
        {500000000000, "500 GB"}, {1000000000000, "1 TB"}, {int64Max, "9.22 EB"},
    };
    for (const auto& [bytes, expected] : file)
        EXPECT_EQ(byteCount(bytes), s(expected)) << bytes;

    // The binary style divides by 1024 and stops at GB, so 5 << 40 bytes (5 TiB) appear as 5,120
    // GB rather than a TB figure.
    EXPECT_EQ(byteCount(1536 * 1024, ByteCountStyle::binaryKBtoGB), s("1.5 MB"));
    EXPECT_EQ(byteCount(2048, ByteCountStyle::binaryKBtoGB), s("2 KB"));
    EXPECT_EQ(byteCount(qint64(5) << 40, ByteCountStyle::binaryKBtoGB), s("5,120 GB"));
}

TEST_F(StatFraming, TopAppAndTyping) {
    // No app, a top app with only 60 seconds, or a NaN duration all give the opening line. 3725
    // seconds of use give 1h 2m, because the 5 leftover seconds are dropped.
    EXPECT_EQ(topAppHeadline(std::nullopt), s("Your day is just beginning"));
    EXPECT_EQ(topAppHeadline(AppUsage{"e", "Editor", 60, {}}), s("Your day is just beginning"));
    EXPECT_EQ(topAppHeadline(AppUsage{"e", "Editor", nan, {}}), s("Your day is just beginning"));
    EXPECT_EQ(topAppHeadline(AppUsage{"e", "Editor", 3725, {}}),
              s("You've lived in Editor today \u00B7 1h 2m"));

    const std::vector<std::tuple<double, double, const char*>> typingCases{
        {5, 100, "Hands resting"},
        {nan, 40, "Hands resting"},
        {6.5, 0, "Typing 7 a minute"},
        {50, 5, "Typing 50 a minute"},
        {50, nan, "Typing 50 a minute"},
        {46, 40, "Typing 15% faster than your usual"},
        {44, 40, "Typing at your steady pace"},
        {36, 40, "Typing at your steady pace"},
        {34, 40, "Typing 15% slower than your usual \u00B7 easing off"},
        {120, 40, "Typing 200% faster than your usual"},
    };
    for (const auto& [kpm, average, expected] : typingCases)
        EXPECT_EQ(typing(kpm, average), s(expected)) << kpm << " vs " << average;
    // An infinite rate must still produce a typing sentence instead of a resting line or an empty
    // string.
    EXPECT_TRUE(typing(inf, 40).startsWith(u"Typing "));
}

TEST_F(StatFraming, SwitchBands) {
    // The cases fix the band edges at 40, 120 and 250 switches, and a negative count is shown as
    // 0.
    const std::vector<std::pair<int, const char*>> cases{
        {0, "0 app switches \u00B7 deep and undistracted"},
        {39, "39 app switches \u00B7 deep and undistracted"},
        {40, "40 app switches \u00B7 an even rhythm"},
        {119, "119 app switches \u00B7 an even rhythm"},
        {120, "120 app switches \u00B7 a busy, mixed day"},
        {249, "249 app switches \u00B7 a busy, mixed day"},
        {250, "250 app switches \u00B7 a fragmented day"},
        {-3, "0 app switches \u00B7 deep and undistracted"},
    };
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(switches(n), s(expected)) << n;
}

TEST_F(StatFraming, ActiveComparesOnlyWithAKnownUsualDay) {
    // Sets only the two fields the active sentence reads; the loop below fixes machineOnSeconds at
    // 7200, which is the "2h on".
    auto summary = [](double active, double on) {
        ActivitySummary a;
        a.activeSeconds = active;
        a.machineOnSeconds = on;
        return a;
    };
    // Under a minimum amount of activity (60 s, or NaN) the text is "just getting started". An
    // average of 600 s is too small to count as a usual day, so the sentence falls back to active
    // time against time on. Against 3000 s, 3700 s counts as more and 2000 s as lighter, while
    // 3200 s (about 7% above) is close enough that no comparison is made. 3700 s shows as 1h 1m
    // because the leftover seconds are dropped.
    const std::vector<std::tuple<double, double, const char*>> cases{
        {60, 3000, "Just getting started"},
        {nan, 3000, "Just getting started"},
        {3700, 600, "Active 1h 1m of 2h on"},  // an average of 600 is no usual day
        {3700, 3000, "Active 1h 1m \u00B7 more than usual"},
        {2000, 3000, "Active 33m \u00B7 a lighter day"},
        {3200, 3000, "Active 53m of 2h on"},
        {3200, nan, "Active 53m of 2h on"},
    };
    for (const auto& [active_, average, expected] : cases)
        EXPECT_EQ(active(summary(active_, 7200), average), s(expected)) << active_;
}

TEST_F(StatFraming, BatteryStates) {
    // Every case has 76%, so only the presence, charging, plugged-in and minutes flags change
    // which sentence is chosen.
    auto info = [](bool present, bool charging, bool plugged, std::optional<int> minutes) {
        BatteryInfo b;
        b.percentage = 76;
        b.isPresent = present;
        b.isCharging = charging;
        b.isPluggedIn = plugged;
        b.minutesRemaining = minutes;
        return b;
    };
    // With no battery present, only "Plugged in" is shown. A charging estimate or time left
    // appears only when the minutes are above zero, so 0 and nullopt both leave it out. 95 minutes
    // read as 1h 35m and 185 minutes as 3h 5m.
    const std::vector<std::pair<BatteryInfo, const char*>> cases{
        {info(false, true, true, 30), "Plugged in"},
        {info(true, true, true, 95), "Charging \u00B7 76%, full in 1h 35m"},
        {info(true, true, true, 0), "Charging \u00B7 76%"},
        {info(true, true, true, std::nullopt), "Charging \u00B7 76%"},
        {info(true, false, true, 30), "Plugged in \u00B7 76%"},
        {info(true, false, false, 185), "76% \u00B7 about 3h 5m left"},
        {info(true, false, false, 0), "76% battery"},
        {info(true, false, false, std::nullopt), "76% battery"},
    };
    for (const auto& [battery_, expected] : cases)
        EXPECT_EQ(battery(battery_), s(expected));
}

TEST_F(StatFraming, MachineLoadDiskAndUptime) {
    // The percentage is padded to two characters (" 5%") so texts line up. The bands are below 20%
    // cool, below 60% steady and from 60% busy. NaN is read as 0%, and usage above 1.0, such as
    // 7.5, is capped at 100%.
    const std::vector<std::pair<double, const char*>> cpuCases{
        {0.05, " 5% CPU \u00B7 cool"},  {0.19, "19% CPU \u00B7 cool"},
        {0.2, "20% CPU \u00B7 steady"}, {0.59, "59% CPU \u00B7 steady"},
        {0.6, "60% CPU \u00B7 busy"},   {1.0, "100% CPU \u00B7 busy"},
        {nan, " 0% CPU \u00B7 cool"},   {7.5, "100% CPU \u00B7 busy"},
    };
    for (const auto& [usage, expected] : cpuCases)
        EXPECT_EQ(cpu(SystemLoad{usage, 0, 0, 0}), s(expected)) << usage;

    // Memory use is rounded, so 0.456 gives 46%; NaN gives 0%.
    EXPECT_EQ(memory(SystemLoad{0, 0, 0, 0.456}), s("46% memory in use"));
    EXPECT_EQ(memory(SystemLoad{0, 0, 0, nan}), s("0% memory in use"));

    // A disk with zero sizes shows only an en dash in place of figures.
    EXPECT_EQ(disk(DiskInfo{0, 0}), s("\u2013"));
    EXPECT_EQ(disk(DiskInfo{250000000000, 500000000000}), s("250 GB free of 500 GB"));

    const std::vector<std::pair<double, const char*>> uptimeCases{
        {30, "Awake for 30s"},      {86399, "Awake for 23h 59m"}, {86400, "Awake for 1d 0h"},
        {90061, "Awake for 1d 1h"}, {nan, "Awake for 0s"},
    };
    for (const auto& [seconds, expected] : uptimeCases)
        EXPECT_EQ(uptime(seconds), s(expected)) << seconds;
}

TEST_F(StatFraming, Weather) {
    auto at = [](double celsius, const char* place) {
        // std::in_place constructs the WeatherInfo inside the optional so fields can be set one by
        // one; a null place leaves locationName unset.
        std::optional<WeatherInfo> w{std::in_place};
        w->temperatureC = celsius;
        if (place)
            w->locationName = QString::fromUtf8(place);
        return w;
    };
    const QString cloudy = s("Partly cloudy");
    // Temperatures are rounded, with -2.5 going to -3 and -0.4 to 0 rather than -0. 21.4 °C
    // converts to 70.52 °F, which shows as 71. The condition is lowercased after the middle dot, a
    // missing location drops the "in" part, and a NaN temperature shows an en dash.
    EXPECT_EQ(weather(std::nullopt, {}, us), s("Weather will appear with location"));
    EXPECT_EQ(weather(at(21.4, "Lisbon"), cloudy, us),
              s("21\u00B0C in Lisbon \u00B7 partly cloudy"));
    EXPECT_EQ(weather(at(21.4, "Lisbon"), cloudy, usImperial),
              s("71\u00B0F in Lisbon \u00B7 partly cloudy"));
    EXPECT_EQ(weather(at(-2.5, nullptr), s("Snow"), us), s("-3\u00B0C \u00B7 snow"));
    EXPECT_EQ(weather(at(-0.4, nullptr), s("Clear"), us), s("0\u00B0C \u00B7 clear"));
    EXPECT_EQ(weather(at(nan, nullptr), s("\u2013"), us), s("\u2013\u00B0C \u00B7 \u2013"));
}

TEST_F(StatFraming, NextMeeting) {
    const QDateTime start(QDate(2024, 5, 10), QTime(14, 30));
    // Takes arguments in a different order from the CalendarSummary aggregate, which is next
    // start, title, meetings today, minutes until.
    auto cal = [&](std::optional<QDateTime> next, int today, std::optional<int> minutes,
                   std::optional<QString> title) {
        return CalendarSummary{std::move(next), std::move(title), today, minutes};
    };
    // With no next meeting, the count for today tells "nothing on your calendar" (0) apart from
    // "no more today". Zero or negative minutes mean the meeting is starting now. From 1 to 59
    // minutes there is a countdown, while 60 or more, or an unknown time, names the meeting.
    // Without a title a generic line is used.
    const std::vector<std::pair<CalendarSummary, const char*>> cases{
        {cal(std::nullopt, 0, std::nullopt, std::nullopt), "Nothing on your calendar"},
        {cal(std::nullopt, 3, std::nullopt, std::nullopt), "No more meetings today"},
        {cal(start, 1, 0, s("Standup")), "A meeting is starting now"},
        {cal(start, 1, -4, s("Standup")), "A meeting is starting now"},
        {cal(start, 1, 1, s("Standup")), "Next up in 1m, at 2:30 pm"},
        {cal(start, 1, 59, s("Standup")), "Next up in 59m, at 2:30 pm"},
        {cal(start, 1, 60, s("Standup")), "Next: Standup at 2:30 pm"},
        {cal(start, 1, std::nullopt, s("Standup")), "Next: Standup at 2:30 pm"},
        {cal(start, 1, 90, std::nullopt), "Next meeting at 2:30 pm"},
    };
    for (const auto& [calendar, expected] : cases)
        EXPECT_EQ(nextMeeting(calendar), s(expected));
    // The second argument switches the start time to a 24-hour clock, as clockTime does.
    EXPECT_EQ(nextMeeting(cal(start, 1, 30, s("Standup")), true), s("Next up in 30m, at 14:30"));
    EXPECT_EQ(nextMeeting(cal(start, 1, 90, s("Standup")), true), s("Next: Standup at 14:30"));
}

TEST_F(StatFraming, DesktopHeadline) {
    // Sets the total and the screenshot slot of counts, which is indexed by the category enum's
    // value; other categories stay zero.
    auto desktop = [](int total, int screenshots, qint64 bytes, bool available = true) {
        DesktopSummary d;
        d.totalItems = total;
        d.counts[std::size_t(DesktopCategory::screenshots)] = screenshots;
        d.screenshotBytes = bytes;
        d.available = available;
        return d;
    };
    // Missing file access beats everything else. Twenty or more screenshots get the clear-a-few
    // line, with the size added only when bytes are above 0, and this wins over the total (25 of
    // 30). A total of 45 is crowded, an empty Desktop is praised, 8 screenshots are "collecting"
    // while 7 are not, and anything else is tidy enough.
    const std::vector<std::pair<DesktopSummary, const char*>> cases{
        {desktop(30, 25, 0, false), "Desktop tidiness needs file access"},
        {desktop(30, 25, 1500000),
         "25 screenshots on your Desktop (1.5 MB) \u00B7 maybe time to clear a few"},
        {desktop(20, 20, 0), "20 screenshots on your Desktop \u00B7 maybe time to clear a few"},
        {desktop(45, 10, 0), "45 items on your Desktop \u00B7 it's getting crowded"},
        {desktop(0, 0, 0), "A clear Desktop \u00B7 nicely done"},
        {desktop(12, 8, 0), "8 screenshots collecting on your Desktop"},
        {desktop(12, 7, 0), "12 items on your Desktop \u00B7 tidy enough"},
    };
    for (const auto& [summary, expected] : cases)
        EXPECT_EQ(desktopHeadline(summary), s(expected));
}

TEST_F(StatFraming, GreetingByLocalHour) {
    const QDate day(2024, 5, 10);
    // The local hour alone picks the greeting: 5:00 to 11:59 morning, 12:00 to 16:59 afternoon,
    // 17:00 to 21:59 evening, and any other hour "Still up".
    const std::vector<std::pair<QTime, const char*>> cases{
        {QTime(4, 59), "Still up"},        {QTime(5, 0), "Good morning"},
        {QTime(11, 59), "Good morning"},   {QTime(12, 0), "Good afternoon"},
        {QTime(16, 59), "Good afternoon"}, {QTime(17, 0), "Good evening"},
        {QTime(21, 59), "Good evening"},   {QTime(22, 0), "Still up"},
    };
    for (const auto& [time, expected] : cases)
        EXPECT_EQ(greeting(QDateTime(day, time)), s(expected)) << expected;
}

TEST_F(StatFraming, ChangedPreferencesShowInTheNextResult) {
    test::TempDir dir;
    // A fresh DefaultsStore on an empty file means every preference starts at its default, with
    // system number format off and metric passed in.
    DefaultsStore defaults(dir.file(QStringLiteral("defaults.json")));
    NotificationBus bus;
    PreferencesStore prefs(defaults, bus, UnitSystem::metric);
    useLocale(QLocale::German, QLocale::Germany);

    // Even in the German locale the default style groups with commas, so the style comes from the
    // preference, not from the locale.
    EXPECT_EQ(count(99999, numberStyle(prefs)), s("99,999"));
    EXPECT_EQ(distance(1340, numberStyle(prefs)), s("1.3km"));

    prefs.setUseSystemNumberFormat(true);
    prefs.setUnitSystem(UnitSystem::imperial);

    // numberStyle is called again after the setters, so new values apply without any rebuild. 1340
    // m is 4396.3 ft, which is below a mile and so shows in feet.
    EXPECT_EQ(count(99999, numberStyle(prefs)), s("99.999"));
    EXPECT_EQ(distance(1340, numberStyle(prefs)), s("4396ft"));
}

}  // namespace
}  // namespace tesk
