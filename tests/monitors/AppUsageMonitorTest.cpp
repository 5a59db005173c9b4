/*
 * Exercises AppUsageMonitor with a fake FrontmostAppSource and a ManualClock. On each tick the
 * interval since the previous tick goes to the application seen in front at that previous tick,
 * unless the tick is idle or the interval is out of range, and the monitor then records the app
 * now in front. closeInterval credits the same way without waiting for a tick, and noteActivation
 * counts switches against the app seen in front. startDay, records and restoring usage from a
 * UsageStore in a temporary folder are covered too.
 */
#include "monitors/AppUsageMonitor.h"

#include "storage/DayKey.h"
#include "storage/UsageStore.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using ::testing::UnorderedElementsAre;

const QDateTime morning(QDate(2024, 3, 12), QTime(9, 0));
const QString editor = QStringLiteral("org.example.Editor");
const QString browser = QStringLiteral("org.example.Browser");
const QString terminal = QStringLiteral("org.example.Terminal");

// frontmost() returns whatever the test last set; resetting app simulates nothing in front.
class FakeFrontmostApp : public FrontmostAppSource {
public:
    std::optional<FrontmostApp> frontmost() override { return app; }
    void bringToFront(const QString& bundleID, const QString& name = {},
                      std::optional<QString> iconPath = std::nullopt) {
        app = FrontmostApp{bundleID, name, std::move(iconPath)};
    }
    std::optional<FrontmostApp> app;
};

class AppUsageMonitorTest : public ::testing::Test {
protected:
    // Advances one second per step and passes idle through to tick.
    void seconds(int n, bool idle = false) {
        for (int i = 0; i < n; ++i) {
            clock.advance(1);
            monitor.tick(idle);
        }
    }
    // QHash::value returns a default-constructed AppUsage for a bundle that has no entry.
    double secondsOf(const QString& bundleID) const {
        return monitor.usageByBundle().value(bundleID).seconds;
    }

    ManualClock clock{morning};
    FakeFrontmostApp front;
    AppUsageMonitor monitor{front, clock};
};

TEST_F(AppUsageMonitorTest, ActiveSecondsGoToTheApplicationInFront) {
    front.bringToFront(editor, QStringLiteral("Editor"));
    seconds(3);
    front.bringToFront(browser);
    seconds(2);

    EXPECT_DOUBLE_EQ(secondsOf(editor), 3);
    EXPECT_DOUBLE_EQ(secondsOf(browser), 2);
    // Browser was brought to front without a display name, so its bundle id stands in as the name.
    EXPECT_EQ(monitor.usageByBundle().value(browser).name, browser);
    EXPECT_EQ(monitor.currentBundleID(), browser);
    EXPECT_EQ(monitor.currentAppName(), browser);
    EXPECT_EQ(monitor.day(), morning.date());
}

TEST_F(AppUsageMonitorTest, IdleAndDroppedIntervalsCountNoTimeButFollowTheFront) {
    front.bringToFront(editor, QStringLiteral("Editor"));
    seconds(1);

    front.bringToFront(browser, QStringLiteral("Browser"));
    // The idle seconds move the current app to Browser without crediting any time to it.
    seconds(2, /*idle=*/true);
    EXPECT_EQ(monitor.currentAppName(), QStringLiteral("Browser"));
    // An interval that is too long, one that goes backwards and one of zero each credit nothing.
    for (double gap : {12.0, -60.0, 0.0}) {
        clock.advance(gap);
        monitor.tick(false);
    }

    EXPECT_DOUBLE_EQ(secondsOf(editor), 1);
    // Browser was never credited, so it has no entry at all rather than one with zero seconds.
    EXPECT_FALSE(monitor.usageByBundle().contains(browser));
    seconds(1);
    EXPECT_DOUBLE_EQ(secondsOf(browser), 1);
}

// At a switch the interval since the last tick belongs to the application
// that was in front until then, not to the one the source reports now; idle
// time is not counted either way.
TEST_F(AppUsageMonitorTest, ClosingAnIntervalCreditsTheApplicationSeenAtTheLastTick) {
    clock.advance(2);
    // Nothing has been seen in front yet, so these two seconds go to no application.
    monitor.closeInterval(false);  // nothing seen yet
    front.bringToFront(editor, QStringLiteral("Editor"));
    seconds(1);
    clock.advance(2);
    front.bringToFront(browser);
    // The source now reports browser, but the 2 seconds since the last tick belong to editor,
    // which brings editor to 1 + 2 = 3.
    monitor.closeInterval(false);
    clock.advance(2);
    // An idle close credits these 2 seconds to nobody; the final second then goes to browser.
    monitor.closeInterval(true);
    seconds(1);

    EXPECT_DOUBLE_EQ(secondsOf(editor), 3);
    EXPECT_DOUBLE_EQ(secondsOf(browser), 1);
    EXPECT_EQ(monitor.usageByBundle().size(), 2);
}

TEST_F(AppUsageMonitorTest, NoApplicationInFrontKeepsTheCurrentFields) {
    front.bringToFront(editor, QStringLiteral("Editor"));
    seconds(1);
    // First nothing in front, then an app with an empty bundle id. Neither replaces the current
    // fields, and neither earns time.
    front.app.reset();
    seconds(2);
    front.bringToFront(QString());
    seconds(2);

    EXPECT_EQ(monitor.currentBundleID(), editor);
    EXPECT_EQ(monitor.currentAppName(), QStringLiteral("Editor"));
    EXPECT_DOUBLE_EQ(secondsOf(editor), 1);
    EXPECT_EQ(monitor.usageByBundle().size(), 1);
}

TEST_F(AppUsageMonitorTest, SwitchCountingIgnoresTheApplicationAlreadyInFront) {
    struct Case {
        const char* name;
        std::optional<QString> inFront;
        QStringList activations;
        int switches;
    };
    const Case cases[] = {
        {"A to B", editor, {browser}, 1},
        {"re-activating the front app", editor, {editor}, 0},
        {"B to A to B within a second", browser, {editor, browser}, 1},
        {"two other apps within a second", editor, {browser, terminal}, 2},
        {"nothing in front yet", std::nullopt, {editor}, 1},
        {"no bundle id", editor, {QString()}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock caseClock{morning};
        FakeFrontmostApp caseFront;
        AppUsageMonitor caseMonitor{caseFront, caseClock};
        // Puts the app in front and ticks once, so the monitor has seen it before any activation.
        if (c.inFront) {
            caseFront.bringToFront(*c.inFront);
            caseClock.advance(1);
            caseMonitor.tick(false);
        }
        for (const QString& activated : c.activations) {
            // An activation counts only when it differs from the app seen at the last tick. In "B
            // to A to B" only the activation of editor counts, and an empty id never counts.
            caseMonitor.noteActivation(activated);
        }
        EXPECT_EQ(caseMonitor.appSwitches, c.switches);
    }
}

TEST_F(AppUsageMonitorTest, TheNextTickMovesTheFrontForSwitchCounting) {
    front.bringToFront(editor);
    seconds(1);
    // Browser differs from editor, which was in front at the last tick, so this activation counts
    // once.
    monitor.noteActivation(browser);
    front.bringToFront(browser);
    seconds(1);
    // The tick above saw browser in front, so activating it again adds no switch.
    monitor.noteActivation(browser);

    EXPECT_EQ(monitor.appSwitches, 1);
}

TEST_F(AppUsageMonitorTest, StartDayEmptiesTheDayButKeepsTheCurrentApplication) {
    front.bringToFront(editor, QStringLiteral("Editor"));
    seconds(2);
    monitor.noteActivation(browser);

    const QDate nextDay = morning.date().addDays(1);
    // startDay clears usage and the switch count but keeps the current app's id and name.
    monitor.startDay(nextDay);
    EXPECT_TRUE(monitor.usageByBundle().isEmpty());
    EXPECT_EQ(monitor.appSwitches, 0);
    EXPECT_EQ(monitor.day(), nextDay);
    EXPECT_EQ(monitor.currentBundleID(), editor);
    EXPECT_EQ(monitor.currentAppName(), QStringLiteral("Editor"));

    // Still in front, so activating it again is no switch on the new day either.
    monitor.noteActivation(editor);
    EXPECT_EQ(monitor.appSwitches, 0);
    seconds(1);
    EXPECT_DOUBLE_EQ(secondsOf(editor), 1);
}

TEST_F(AppUsageMonitorTest, RecordsAreTheDaysValues) {
    // The icon path given by the source is kept in the record for editor; browser had none.
    front.bringToFront(editor, QStringLiteral("Editor"), QStringLiteral("/usr/share/editor"));
    seconds(2);
    front.bringToFront(browser, QStringLiteral("Browser"));
    seconds(1);

    EXPECT_THAT(
        monitor.records(),
        UnorderedElementsAre(
            AppUsage{editor, QStringLiteral("Editor"), 2, QStringLiteral("/usr/share/editor")},
            AppUsage{browser, QStringLiteral("Browser"), 1, std::nullopt}));
}

TEST(AppUsageMonitorHistoryTest, ReloadedRecordsContinueWithoutAnIconPath) {
    test::TempDir folder;
    std::unique_ptr<UsageStore> store = UsageStore::openInFolder(folder.path());
    ASSERT_TRUE(store->hasDatabase());
    const QString icon = QStringLiteral("/usr/share/applications/editor.desktop");
    // Usage is saved for this day and for the day before, so loading this day's key must return
    // only the editor row.
    store->saveAppUsage({AppUsage{editor, QStringLiteral("Editor"), 120, icon}}, dayKey(morning));
    store->saveAppUsage({AppUsage{terminal, QStringLiteral("Terminal"), 50, std::nullopt}},
                        dayKey(morning.addDays(-1)));

    ManualClock clock{morning};
    FakeFrontmostApp front;
    AppUsageMonitor monitor{front, clock};
    // The restored editor entry has no icon path even though it was saved with one.
    monitor.restore(store->loadAppUsage(dayKey(morning)));
    ASSERT_EQ(monitor.usageByBundle().size(), 1);
    EXPECT_EQ(monitor.usageByBundle().value(editor),
              (AppUsage{editor, QStringLiteral("Editor"), 120, std::nullopt}));

    front.bringToFront(editor, QStringLiteral("Editor"), icon);
    clock.advance(1);
    monitor.tick(false);
    front.bringToFront(browser, QStringLiteral("Browser"), QStringLiteral("/opt/browser"));
    clock.advance(1);
    monitor.tick(false);

    // Ticking with the icon available adds a second but does not fill in the missing icon path. A
    // new entry such as browser's takes its icon path from the source.
    EXPECT_EQ(monitor.usageByBundle().value(editor),
              (AppUsage{editor, QStringLiteral("Editor"), 121, std::nullopt}));
    EXPECT_EQ(monitor.usageByBundle().value(browser).iconPath, QStringLiteral("/opt/browser"));
}

}  // namespace
}  // namespace tesk
