/*
 * Checks the AppState model only through its public accessors. It covers a freshly built state,
 * the top app taken from the ranked list, and the mood fraction, which comes from the hour until
 * solar data is set and from that data afterwards. It also checks that every setter call emits the
 * changed signal. Each test builds its own state at a fixed instant from at(), so no result
 * depends on the wall clock.
 */
#include "model/AppState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tesk {
namespace {

// Every instant falls on the same day, and minute defaults to 30, so each case sits half past its
// hour.
QDateTime at(int hour, int minute = 30) {
    return QDateTime(QDate(2026, 6, 1), QTime(hour, minute));
}

TEST(AppState, StartsEmptyWithNoTopApp) {
    AppState state(at(9));
    EXPECT_FALSE(state.topApp());
    EXPECT_EQ(state.focus(), FocusState::unknown);
    EXPECT_TRUE(state.battery().isPresent);
    EXPECT_FALSE(state.weather());
    EXPECT_EQ(state.now(), at(9));
}

TEST(AppState, TopAppIsTheFirstRankedApp) {
    AppState state(at(9));
    state.setRankedApps({{QStringLiteral("a"), QStringLiteral("A"), 30, {}},
                         {QStringLiteral("b"), QStringLiteral("B"), 10, {}}});
    EXPECT_EQ(state.topApp()->bundleID, QStringLiteral("a"));
}

TEST(AppState, MoodFollowsTheHourWithoutASunrise) {
    struct Case {
        int hour;
        double mood;
    };
    // The expected values trace a half sine from 6:30 to 18:30 with its peak at 12:30. At 9:30 and
    // 15:30 the hour is a quarter of that span from either end, so both expect sin(pi/4) ≈ 0.7071.
    // Hours outside the span, such as 3:30 and 21:30, expect 0.
    const double diagonal = std::sin(std::numbers::pi / 4);
    for (const Case& c : {Case{12, 1}, Case{6, 0}, Case{3, 0}, Case{21, 0}, Case{9, diagonal},
                          Case{15, diagonal}, Case{18, 0}}) {
        AppState state(at(c.hour));
        // The 1e-15 tolerance absorbs rounding such as sin(pi) not being exactly zero at 18:30,
        // and the GE check makes sure that rounding never turns into a negative mood.
        EXPECT_NEAR(state.moodFraction(), c.mood, 1e-15) << c.hour << ":30";
        EXPECT_GE(state.moodFraction(), 0) << c.hour << ":30";
    }
}

TEST(AppState, MoodIsTheDaylightFractionOnceTheSunIsKnown) {
    // At 23:30 the hour rule would give 0, so 0.37 can only come from the daylight fraction in
    // SolarInfo.
    AppState state(at(23));
    state.setSolar(SolarInfo{at(6), at(20), 0.37});
    EXPECT_DOUBLE_EQ(state.moodFraction(), 0.37);
}

TEST(AppState, EveryAssignmentAnnouncesAChangeEvenWhenEqual) {
    AppState state(at(9));
    std::vector<AppState::Field> seen;
    // The lambda captures seen by reference and records each field in the order the signal fires.
    QObject::connect(&state, &AppState::changed, [&](AppState::Field f) { seen.push_back(f); });
    // The same value is set twice, and focus is set to the value it already holds, yet all three
    // calls are expected to emit: no equality check suppresses the signal.
    state.setUptimeSeconds(0);
    state.setUptimeSeconds(0);
    state.setFocus(FocusState::unknown);
    EXPECT_EQ(seen, (std::vector{AppState::Field::uptimeSeconds, AppState::Field::uptimeSeconds,
                                 AppState::Field::focus}));
}

}  // namespace
}  // namespace tesk
