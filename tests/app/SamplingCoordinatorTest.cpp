#include "CoordinatorFixture.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTimer>
#include <algorithm>
#include <ctime>

namespace tesk::test {
namespace {

using Field = AppState::Field;

const QDate kDay(2026, 3, 10);

// Records which snapshot fields each tick publishes.
struct FieldRecorder {
    explicit FieldRecorder(AppState& state) {
        QObject::connect(&state, &AppState::changed, [this](Field f) { fields.insert(f); });
    }
    QSet<Field> take() { return std::exchange(fields, {}); }
    QSet<Field> fields;
};

void saveHistoryDay(UsageStore& store, const QDate& day, double activeSeconds, qint64 keys) {
    ActivitySummary summary;
    summary.activeSeconds = activeSeconds;
    InputRhythm rhythm;
    rhythm.totalKeystrokes = keys;
    store.saveDailyStats(summary, rhythm, dayKey(day));
}

// The stored day is published whole as soon as the coordinator exists, so a
// snapshot taken before the first tick never pairs today's applications
// with empty totals.
TEST(SamplingCoordinator, ContinuesTodaysStoredTotalsFromTheStart) {
    CoordinatorFixture f(localTime(2026, 3, 10, 14, 0));
    const QString today = dayKey(kDay);
    f.store->saveAppUsage({{QStringLiteral("editor"), QStringLiteral("Editor"), 100, {}},
                           {QStringLiteral("browser"), QStringLiteral("Browser"), 300, {}}},
                          today);
    ActivitySummary summary;
    summary.activeSeconds = 1000;
    summary.machineOnSeconds = 1500;
    summary.appSwitches = 7;
    summary.firstActive = localTime(2026, 3, 10, 8, 30);
    InputRhythm rhythm;
    rhythm.totalKeystrokes = 500;
    rhythm.mouseClicks = 20;
    rhythm.mouseDistanceMeters = 3.5;
    f.store->saveDailyStats(summary, rhythm, today);

    f.build();
    ASSERT_EQ(f.state->rankedApps().size(), 2u);
    EXPECT_EQ(f.state->rankedApps()[0].bundleID, QStringLiteral("browser"));
    EXPECT_EQ(f.state->topApp()->bundleID, QStringLiteral("browser"));
    EXPECT_EQ(f.state->rhythm().totalKeystrokes, 500);
    EXPECT_EQ(f.state->rhythm().mouseClicks, 20);
    EXPECT_DOUBLE_EQ(f.state->activity().activeSeconds, 1000);
    EXPECT_EQ(f.state->activity().appSwitches, 7);

    f.frontmost.show(QStringLiteral("editor"));
    f.input->keyPressed();
    f.coordinator->start();
    EXPECT_EQ(f.state->activity().appSwitches, 7);
    EXPECT_EQ(f.state->activity().firstActive, summary.firstActive);
    EXPECT_EQ(f.state->rhythm().totalKeystrokes, 501);
    EXPECT_EQ(f.state->rhythm().mouseClicks, 20);

    for (int i = 0; i < 4; ++i)
        f.tickAfter(1);
    EXPECT_DOUBLE_EQ(f.state->activity().activeSeconds, 1004);
    EXPECT_DOUBLE_EQ(f.state->activity().machineOnSeconds, 1504);
}

// Intervals of whole seconds on whole-second timers: the ticks that fall due
// together share one wake-up of the process, and nothing wakes it every second.
TEST(SamplingCoordinator, ItsFourTimersRunInWholeSecondsAndShareWakeUps) {
    CoordinatorFixture f(localTime(2026, 3, 10, 9, 0, 55));
    f.build();
    f.coordinator->start();
    const QList<QTimer*> timers = f.coordinator->findChildren<QTimer*>();
    ASSERT_EQ(timers.size(), 4);
    QList<int> intervals;
    for (const QTimer* timer : timers) {
        EXPECT_EQ(timer->timerType(), Qt::VeryCoarseTimer);
        EXPECT_TRUE(timer->isActive());
        intervals << timer->interval();
    }
    std::sort(intervals.begin(), intervals.end());
    EXPECT_EQ(intervals, (QList<int>{3000, 45000, 60000, 600000}));
}

// Time is counted every 3 s; a switch between two counts splits the interval
// at the switch, so each application gets the seconds it was really in front,
// and the longest focus follows the same split.
TEST(SamplingCoordinator, ASwitchBetweenTwoCountsSplitsTheTimeAtTheSwitch) {
    CoordinatorFixture f(localTime(2026, 3, 10, 9, 0));
    f.build();
    f.frontmost.show(QStringLiteral("editor"));
    f.coordinator->countTime();
    f.tickAfter(3);

    f.clock.advance(2);
    f.frontmost.show(QStringLiteral("browser"));
    f.coordinator->onActivation();
    EXPECT_EQ(f.state->currentAppName(), QStringLiteral("browser App"));
    f.tickAfter(1);
    f.tickAfter(3);

    const QHash<QString, AppUsage>& usage = f.appUsage->usageByBundle();
    EXPECT_DOUBLE_EQ(usage.value(QStringLiteral("editor")).seconds, 5);
    EXPECT_DOUBLE_EQ(usage.value(QStringLiteral("browser")).seconds, 4);
    EXPECT_DOUBLE_EQ(f.activity->summary.longestFocusSeconds, 5);
    EXPECT_EQ(f.activity->summary.longestFocusApp, QStringLiteral("editor App"));
}

// The clock turns at the minute's start even when no tick falls there.
TEST(SamplingCoordinator, TheMinuteIsPublishedAsItBegins) {
    CoordinatorFixture f(localTime(2026, 3, 10, 9, 0, 59).addMSecs(900));
    f.build();
    f.coordinator->start();
    f.clock.set(localTime(2026, 3, 10, 9, 1, 0).addMSecs(2));
    EXPECT_TRUE(test::eventually([&] { return f.state->now() >= localTime(2026, 3, 10, 9, 1); }));
}

TEST(SamplingCoordinator, PublishesTheTotalsOnTheFirstAndEveryOtherCount) {
    CoordinatorFixture f(localTime(2026, 3, 10, 9, 0, 54));
    f.build();
    f.frontmost.show(QStringLiteral("editor"));
    FieldRecorder recorder(*f.state);

    const QSet<Field> totals{Field::rhythm, Field::activity, Field::rankedApps};
    f.coordinator->countTime();
    EXPECT_EQ(recorder.take(), (totals + QSet<Field>{Field::now, Field::currentAppName}));

    f.tickAfter(3);  // same app, same minute
    EXPECT_EQ(recorder.take(), QSet<Field>{});
    f.tickAfter(3);  // 09:01:00, a new minute
    EXPECT_EQ(recorder.take(), (totals + QSet<Field>{Field::now}));
    f.frontmost.show(QStringLiteral("browser"));
    f.tickAfter(3);
    EXPECT_EQ(recorder.take(), QSet<Field>{Field::currentAppName});
    f.tickAfter(3);
    EXPECT_EQ(recorder.take(), totals);
    EXPECT_EQ(f.state->now(), localTime(2026, 3, 10, 9, 1, 0));
}

TEST(SamplingCoordinator, OnBatteryAndIdleTheVitalsRest) {
    struct Case {
        bool pluggedIn;
        double idleSeconds;
        bool sampled;
    };
    for (const Case& c : {Case{false, 91, false}, Case{false, 30, true}, Case{true, 500, true}}) {
        CoordinatorFixture f(localTime(2026, 3, 10, 9, 0));
        f.battery.info.isPresent = true;
        f.battery.info.isPluggedIn = c.pluggedIn;
        f.build();
        f.idle.seconds = c.idleSeconds;
        f.coordinator->slowTick();
        f.coordinator->mediumTick();
        EXPECT_EQ(f.load.samples == 1 && f.network.samples == 1, c.sampled)
            << "plugged in " << c.pluggedIn << ", idle " << c.idleSeconds;
    }
}

TEST(SamplingCoordinator, MidnightSplitsTheTotalsBetweenTheTwoDays) {
    CoordinatorFixture f(localTime(2026, 3, 10, 23, 59, 57));
    f.build();
    f.frontmost.show(QStringLiteral("editor"));
    f.coordinator->start();
    f.input->keyPressed();
    f.tickAfter(1);
    f.tickAfter(1);  // 23:59:59
    f.input->keyPressed();
    f.tickAfter(1);  // 00:00:00, the new day
    f.input->keyPressed();
    f.tickAfter(1);
    f.coordinator->persist();

    const auto ended = f.storedDay(kDay);
    ASSERT_TRUE(ended);
    EXPECT_DOUBLE_EQ(ended->first.activeSeconds, 2);
    EXPECT_EQ(ended->second.totalKeystrokes, 2);
    const auto started = f.storedDay(kDay.addDays(1));
    ASSERT_TRUE(started);
    EXPECT_DOUBLE_EQ(started->first.activeSeconds, 2);
    EXPECT_EQ(started->second.totalKeystrokes, 1);
    EXPECT_EQ(started->first.firstActive, localTime(2026, 3, 11, 0, 0, 0));
    const auto apps = f.store->loadAppUsage(dayKey(kDay));
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_DOUBLE_EQ(apps[0].seconds, 2);
}

// The save right after waking from a sleep across midnight, before any tick
// has seen the new day, keeps the evening under the evening's day.
TEST(SamplingCoordinator, SaveAfterSleepingAcrossMidnightKeepsEachDaysTotals) {
    CoordinatorFixture f(localTime(2026, 3, 10, 22, 0));
    f.build();
    f.frontmost.show(QStringLiteral("editor"));
    f.coordinator->start();
    for (int i = 0; i < 30; ++i)
        f.tickAfter(1);
    f.input->keyPressed();
    f.input->buttonPressed(1);

    f.clock.set(localTime(2026, 3, 11, 7, 15));
    f.coordinator->persist();

    const auto evening = f.storedDay(kDay);
    ASSERT_TRUE(evening);
    EXPECT_DOUBLE_EQ(evening->first.activeSeconds, 30);
    EXPECT_EQ(evening->second.totalKeystrokes, 1);
    EXPECT_EQ(evening->second.mouseClicks, 1);
    EXPECT_EQ(evening->first.firstActive, localTime(2026, 3, 10, 22, 0, 1));
    const auto morning = f.storedDay(kDay.addDays(1));
    ASSERT_TRUE(morning);
    EXPECT_DOUBLE_EQ(morning->first.activeSeconds, 0);
    EXPECT_EQ(morning->second.totalKeystrokes, 0);
    EXPECT_FALSE(morning->first.firstActive);

    f.tickAfter(1);
    EXPECT_EQ(f.state->activity().appSwitches, 0);
    EXPECT_DOUBLE_EQ(f.state->rhythm().totalKeystrokes, 0);
    EXPECT_TRUE(f.state->rankedApps().empty());
}

TEST(SamplingCoordinator, PersistSavesTheLiveInputCounters) {
    CoordinatorFixture f(localTime(2026, 3, 10, 9, 0));
    f.build();
    f.coordinator->start();
    for (int i = 0; i < 3; ++i)
        f.input->keyPressed();
    f.input->pointerMoved(0, 0);
    f.input->pointerMoved(300, 400);
    f.coordinator->persist();  // before the next publication
    const auto stored = f.storedDay(kDay);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->second.totalKeystrokes, 3);
    EXPECT_NEAR(stored->second.mouseDistanceMeters, 0.14, 1e-9);
}

TEST(SamplingCoordinator, UsualTypingSpeedComesFromEarlierDaysAndFollowsTheDay) {
    CoordinatorFixture f(localTime(2026, 3, 10, 23, 59, 58));
    saveHistoryDay(*f.store, kDay.addDays(-2), 600, 1000);   // 100 per minute
    saveHistoryDay(*f.store, kDay.addDays(-1), 1200, 1000);  // 50 per minute
    f.build();
    f.coordinator->start();
    EXPECT_DOUBLE_EQ(f.state->rhythm().dailyAverageKPM, 75);

    // Today becomes an earlier day at midnight and joins the average.
    f.idle.seconds = 0;
    f.activity->summary.activeSeconds = 599;  // one more second before midnight
    f.input->totalKeystrokes = 1800;          // 180 per minute
    for (int i = 0; i < 5; ++i)
        f.tickAfter(1);
    EXPECT_DOUBLE_EQ(f.state->rhythm().dailyAverageKPM, (100.0 + 50.0 + 180.0) / 3);
}

TEST(SamplingCoordinator, AChangedIntegrationListIsPublishedAtOnce) {
    CoordinatorFixture f(localTime(2026, 3, 10, 9, 0));
    f.build();
    FieldRecorder recorder(*f.state);
    f.bus.post(notifications::integrationsChanged);
    EXPECT_TRUE(recorder.take().contains(Field::stripeStats));

    // A preference change refetches only while the quote widget waits for a quote.
    f.bus.post(notifications::preferencesChanged);
    EXPECT_TRUE(recorder.take().contains(Field::simpleStats));
    f.state->setQuote(QuoteInfo{QStringLiteral("Less, but better."), QStringLiteral("D. R.")});
    recorder.take();
    f.bus.post(notifications::preferencesChanged);
    EXPECT_FALSE(recorder.take().contains(Field::simpleStats));
}

}  // namespace
}  // namespace tesk::test

namespace tesk::test {
namespace {

// Sets the process time zone for one test.
class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* zone)
        : old_(qgetenv("TZ")), hadOld_(qEnvironmentVariableIsSet("TZ")) {
        set(zone);
    }
    ~TimeZoneGuard() {
        if (hadOld_) {
            qputenv("TZ", old_);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    static void set(const char* zone) {
        qputenv("TZ", zone);
        tzset();
    }

private:
    QByteArray old_;
    bool hadOld_;
};

// Flying east moves the date forward and back again: the day returned to
// continues from its stored totals instead of starting over and overwriting them.
TEST(SamplingCoordinator, ATimeZoneChangeBackToAnEarlierDateContinuesThatDay) {
    TimeZoneGuard zone("UTC");
    CoordinatorFixture f(QDateTime(kDay, QTime(23, 0), QTimeZone::utc()));
    f.build();
    f.frontmost.show(QStringLiteral("editor"));
    f.coordinator->start();
    for (int i = 0; i < 20; ++i)
        f.tickAfter(1);

    TimeZoneGuard::set("Asia/Tokyo");  // 08:00 on the next day there
    for (int i = 0; i < 5; ++i)
        f.tickAfter(1);
    TimeZoneGuard::set("UTC");
    for (int i = 0; i < 5; ++i)
        f.tickAfter(1);
    f.coordinator->persist();

    const auto first = f.storedDay(kDay);
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->first.activeSeconds, 25);
    const auto second = f.storedDay(kDay.addDays(1));
    ASSERT_TRUE(second);
    EXPECT_DOUBLE_EQ(second->first.activeSeconds, 5);
    EXPECT_DOUBLE_EQ(f.store->loadAppUsage(dayKey(kDay)).front().seconds, 25);
}

}  // namespace
}  // namespace tesk::test
