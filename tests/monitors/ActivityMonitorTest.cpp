/*
 * Drives ActivityMonitor with a ManualClock: each step advances time and calls tick with the front
 * app's id, its display name and the idle seconds, then the test reads the summary. Together the
 * tests show how idle ticks, dropped gaps, app switches and startDay affect active time,
 * machine-on time and the longest focus streak.
 */
#include "monitors/ActivityMonitor.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

const QDateTime morning(QDate(2024, 3, 12), QTime(9, 0));
const std::optional<QString> editor = QStringLiteral("org.example.Editor");
const std::optional<QString> editorName = QStringLiteral("Editor");
const std::optional<QString> browser = QStringLiteral("org.example.Browser");
const std::optional<QString> browserName = QStringLiteral("Browser");
const std::optional<QString> terminal = QStringLiteral("org.example.Terminal");

class ActivityMonitorTest : public ::testing::Test {
protected:
    // Each step advances one second and then ticks with an idle time of 2, which the tests treat
    // as active; the idle values of 91 and 95 used elsewhere are treated as idle.
    void activeSeconds(int n, const std::optional<QString>& app,
                       const std::optional<QString>& name) {
        for (int i = 0; i < n; ++i) {
            clock.advance(1);
            monitor.tick(app, name, 2);
        }
    }

    // Declared before monitor because members are constructed in declaration order and monitor
    // takes clock in its constructor.
    ManualClock clock{morning};
    ActivityMonitor monitor{clock};
};

TEST_F(ActivityMonitorTest, ActiveSecondsAddToActiveMachineOnAndStreak) {
    activeSeconds(3, editor, editorName);

    const ActivitySummary& s = monitor.summary;
    EXPECT_DOUBLE_EQ(s.activeSeconds, 3);
    EXPECT_DOUBLE_EQ(s.machineOnSeconds, 3);
    EXPECT_DOUBLE_EQ(s.longestFocusSeconds, 3);
    EXPECT_EQ(s.longestFocusApp, editorName);
    // firstActive is the first tick, one second after the start, not the clock's starting instant.
    EXPECT_EQ(s.firstActive, morning.addSecs(1));
    EXPECT_EQ(s.lastActive, morning.addSecs(3));
    EXPECT_FALSE(s.isIdle);
    EXPECT_EQ(monitor.day(), morning.date());
}

TEST_F(ActivityMonitorTest, IdleCountsMachineTimeOnlyAndBreaksTheStreak) {
    activeSeconds(2, editor, editorName);
    clock.advance(1);
    // The idle tick still adds its second to machineOnSeconds, making 3, but activeSeconds stays
    // at 2 and lastActive stays at the last active tick.
    monitor.tick(editor, editorName, 91);

    EXPECT_TRUE(monitor.summary.isIdle);
    EXPECT_DOUBLE_EQ(monitor.summary.machineOnSeconds, 3);
    EXPECT_DOUBLE_EQ(monitor.summary.activeSeconds, 2);
    EXPECT_EQ(monitor.summary.lastActive, morning.addSecs(2));

    // Back in the same application: a new streak, not a continuation.
    activeSeconds(3, editor, editorName);
    EXPECT_FALSE(monitor.summary.isIdle);
    EXPECT_DOUBLE_EQ(monitor.summary.longestFocusSeconds, 3);
    EXPECT_DOUBLE_EQ(monitor.summary.activeSeconds, 5);
}

TEST_F(ActivityMonitorTest, IntervalsOutsideZeroToTenSecondsAddNothing) {
    // 12 and 10 are too long, since 10 itself is excluded, and 0 and -3600 are too short. Only an
    // interval strictly between 0 and 10 seconds counts.
    for (double gap : {12.0, 10.0, 0.0, -3600.0}) {
        SCOPED_TRACE(gap);
        activeSeconds(1, editor, editorName);
        // The snapshot is taken right after a normal active second, so any change comes from the
        // odd interval alone.
        const ActivitySummary before = monitor.summary;

        clock.advance(gap);
        monitor.tick(editor, editorName, 0);
        EXPECT_EQ(monitor.summary, before);
    }
}

TEST_F(ActivityMonitorTest, GapNeitherExtendsNorBreaksTheStreak) {
    activeSeconds(2, editor, editorName);
    clock.advance(12);
    monitor.tick(editor, editorName, 0);
    activeSeconds(1, editor, editorName);

    // The 2 seconds before the dropped 12-second gap and the 1 second after it join into one
    // streak of 3.
    EXPECT_DOUBLE_EQ(monitor.summary.longestFocusSeconds, 3);
}

TEST_F(ActivityMonitorTest, SwitchingApplicationsBreaksTheStreak) {
    activeSeconds(2, editor, editorName);
    activeSeconds(1, browser, browserName);
    activeSeconds(2, editor, editorName);

    // The streaks run 2, 1, 2. The longest stays at 2, and the first editor streak keeps the name.
    EXPECT_DOUBLE_EQ(monitor.summary.longestFocusSeconds, 2);
    EXPECT_EQ(monitor.summary.longestFocusApp, editorName);
}

TEST_F(ActivityMonitorTest, LongestFocusTieKeepsTheFirstApplication) {
    activeSeconds(3, editor, editorName);
    activeSeconds(3, browser, browserName);
    // At a tie of 3 seconds the holder is not replaced, so a streak must be strictly longer to
    // win.
    EXPECT_EQ(monitor.summary.longestFocusApp, editorName);

    // A longer streak wins; without a display name the bundle id stands in.
    activeSeconds(4, terminal, std::nullopt);
    EXPECT_DOUBLE_EQ(monitor.summary.longestFocusSeconds, 4);
    EXPECT_EQ(monitor.summary.longestFocusApp, terminal);
}

TEST_F(ActivityMonitorTest, TimeWithoutAnApplicationNeverExtendsAStreak) {
    activeSeconds(3, std::nullopt, std::nullopt);

    // Each second still counts as active, but with no app to tie them together every second is its
    // own streak of one, and no app is named.
    EXPECT_DOUBLE_EQ(monitor.summary.activeSeconds, 3);
    EXPECT_DOUBLE_EQ(monitor.summary.longestFocusSeconds, 1);
    EXPECT_EQ(monitor.summary.longestFocusApp, std::nullopt);
}

TEST_F(ActivityMonitorTest, StartDayStartsFromZeroWithoutAStreak) {
    activeSeconds(3, editor, editorName);
    clock.advance(1);
    monitor.tick(editor, editorName, 95);
    ASSERT_TRUE(monitor.summary.isIdle);

    const QDate nextDay = morning.date().addDays(1);
    monitor.startDay(nextDay);
    EXPECT_EQ(monitor.summary, ActivitySummary{});
    EXPECT_EQ(monitor.day(), nextDay);

    activeSeconds(3, editor, editorName);
    // startDay also ends the running streak, so the one second after it starts at 1 instead of
    // continuing the previous 3.
    monitor.startDay(nextDay.addDays(1));
    activeSeconds(1, editor, editorName);
    EXPECT_DOUBLE_EQ(monitor.summary.longestFocusSeconds, 1);
    // After startDay a single tick sets firstActive and lastActive to the same instant.
    EXPECT_EQ(monitor.summary.firstActive, monitor.summary.lastActive);
}

}  // namespace
}  // namespace tesk
