/*
 * Tests the store that keeps one row per day of activity totals and one row per day and
 * application of usage, in vimo.sqlite inside a given folder. The fixture opens a store in a
 * fresh, not yet existing, folder. Its inspect() opens a second connection on the same file to
 * count rows or read columns directly. Tests cover reading a file written by hand in the stored
 * layout, replacing a day's totals while keeping its first active time, and absent values. They
 * also cover merging application rows, the typing-rate and active-time averages, reopening and use
 * from two threads. Another group covers a store whose file cannot be opened: saves do nothing,
 * loads come back empty, averages are 0, and one line is logged.
 */
#include "storage/UsageStore.h"

#include "QtPrinters.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include "support/Files.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <thread>

namespace tesk {
namespace {

using test::LogCapture;
using test::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Days are passed to the store as ISO date text, and this is the "today" that the averages measure
// back from.
const QString kToday = "2024-03-10";

// First and last active times are stored as seconds since the epoch, so the tests build them the
// same way.
QDateTime at(qint64 epochSeconds) {
    return QDateTime::fromSecsSinceEpoch(epochSeconds);
}

ActivitySummary activeFor(double seconds) {
    ActivitySummary summary;
    summary.activeSeconds = seconds;
    return summary;
}

InputRhythm typed(qint64 keystrokes) {
    InputRhythm rhythm;
    rhythm.totalKeystrokes = keystrokes;
    return rhythm;
}

class UsageStoreTest : public ::testing::Test {
protected:
    // Two levels below the temporary folder, neither of which exists yet, so each test first
    // checks that opening creates the folders.
    QString folder() const { return dir_.file("data/Vimo"); }
    QString file() const { return folder() + "/vimo.sqlite"; }

    void SetUp() override {
        store_ = UsageStore::openInFolder(folder());
        // A store that failed to open would make every test meaningless, so SetUp stops the test
        // here.
        ASSERT_TRUE(store_->hasDatabase());
    }

    // A second connection on the same file, to look at what was stored.
    std::unique_ptr<Database> inspect() const { return Database::open(file()); }

    // The table name is pasted into the SQL, so only fixed names are passed; at(0) throws if the
    // query returned no row.
    std::int64_t count(const QString& table) const {
        auto db = inspect();
        const auto counts = db->query<std::int64_t>(
            "SELECT count(*) FROM " + table, {}, [](const SqlRow& row) { return row.integer(0); });
        return counts.at(0);
    }

    TempDir dir_;
    std::unique_ptr<UsageStore> store_;
};

TEST_F(UsageStoreTest, CreatesFolderAndFileInWriteAheadLogMode) {
    EXPECT_TRUE(QFile::exists(file()));
    auto db = inspect();
    const auto mode = db->query<QString>("PRAGMA journal_mode", {},
                                         [](const SqlRow& row) { return row.text(0); });
    EXPECT_THAT(mode, ElementsAre("wal"));
}

// The file is the user's history: one written in the stored layout without
// the store (by an earlier Tesk, or restored from a backup) reads back through
// it, and what the store writes reads back by column name.
TEST(UsageStoreFileTest, ReadsAndWritesTheStoredLayout) {
    // The folder is made by hand because the layout is written without the store.
    TempDir dir;
    const QString folder = dir.file("data/Vimo");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        auto db = Database::open(folder + "/vimo.sqlite");
        ASSERT_TRUE(db);
        // Written through a plain connection, with the same column names and defaults the store's
        // loads and saves use.
        ASSERT_TRUE(db->exec(
            "CREATE TABLE app_usage (day TEXT NOT NULL, bundle_id TEXT NOT NULL, name TEXT NOT "
            "NULL, seconds REAL NOT NULL DEFAULT 0, PRIMARY KEY (day, bundle_id));"
            "CREATE TABLE daily_stats (day TEXT PRIMARY KEY, keystrokes INTEGER NOT NULL DEFAULT "
            "0, mouse_clicks INTEGER NOT NULL DEFAULT 0, mouse_distance REAL NOT NULL DEFAULT 0, "
            "active_seconds REAL NOT NULL DEFAULT 0, machine_on_seconds REAL NOT NULL DEFAULT 0, "
            "app_switches INTEGER NOT NULL DEFAULT 0, longest_focus_seconds REAL NOT NULL "
            "DEFAULT 0, longest_focus_app TEXT, first_active REAL, last_active REAL);"
            "INSERT INTO daily_stats VALUES ('2024-03-10', 1200, 80, 12.5, 3600, 7200, 14, 900, "
            "'org.gnome.TextEditor', 1710050000, 1710080000);"
            "INSERT INTO app_usage VALUES ('2024-03-10', 'org.gnome.TextEditor', 'Text Editor', "
            "1800);"));
    }
    auto store = UsageStore::openInFolder(folder);
    const auto day = store->loadDailyStats(kToday);
    ASSERT_TRUE(day);
    const auto& [summary, rhythm] = *day;
    EXPECT_EQ(rhythm.totalKeystrokes, 1200);
    EXPECT_EQ(rhythm.mouseClicks, 80);
    EXPECT_DOUBLE_EQ(rhythm.mouseDistanceMeters, 12.5);
    EXPECT_DOUBLE_EQ(summary.activeSeconds, 3600);
    EXPECT_DOUBLE_EQ(summary.machineOnSeconds, 7200);
    EXPECT_EQ(summary.appSwitches, 14);
    EXPECT_DOUBLE_EQ(summary.longestFocusSeconds, 900);
    EXPECT_EQ(summary.longestFocusApp, QStringLiteral("org.gnome.TextEditor"));
    EXPECT_EQ(summary.firstActive, at(1710050000));
    EXPECT_EQ(summary.lastActive, at(1710080000));
    // The hand-written row has no icon, and it loads with std::nullopt.
    EXPECT_THAT(store->loadAppUsage(kToday),
                ElementsAre(AppUsage{"org.gnome.TextEditor", "Text Editor", 1800, std::nullopt}));

    // Saving over the existing day updates the columns that are read back by name below,
    // keystrokes 1500 and active_seconds 4000.
    store->saveDailyStats(activeFor(4000), typed(1500), kToday);
    auto db = Database::open(folder + "/vimo.sqlite");
    const auto saved = db->query<std::pair<std::int64_t, double>>(
        "SELECT keystrokes, active_seconds FROM daily_stats WHERE day = ?", {kToday},
        [](const SqlRow& row) {
            return std::pair{row.integer(0), row.real(1)};
        });
    EXPECT_THAT(saved, ElementsAre(std::pair<std::int64_t, double>{1500, 4000}));
}

// A second save on the same day replaces every field except firstActive, which keeps the morning's
// 1710054000 rather than the evening's 1710090000. The day stays one row, and a day never saved
// loads as nullopt.
TEST_F(UsageStoreTest, DailyStatsRoundTripAndSecondSaveKeepsFirstActive) {
    ActivitySummary morning;
    morning.firstActive = at(1710054000);
    morning.lastActive = at(1710057600);
    morning.activeSeconds = 3000.5;
    morning.machineOnSeconds = 3600;
    morning.appSwitches = 12;
    morning.longestFocusSeconds = 900.25;
    morning.longestFocusApp = "Editor";
    InputRhythm morningInput;
    morningInput.totalKeystrokes = 4200;
    morningInput.mouseClicks = 310;
    morningInput.mouseDistanceMeters = 12.75;
    store_->saveDailyStats(morning, morningInput, kToday);

    auto loaded = store_->loadDailyStats(kToday);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->first, morning);
    EXPECT_EQ(loaded->second, morningInput);

    ActivitySummary evening;
    evening.firstActive = at(1710090000);
    evening.lastActive = at(1710100000);
    evening.activeSeconds = 9000;
    evening.machineOnSeconds = 20000;
    evening.appSwitches = 40;
    evening.longestFocusSeconds = 1800;
    InputRhythm eveningInput;
    eveningInput.totalKeystrokes = 15000;
    eveningInput.mouseClicks = 999;
    eveningInput.mouseDistanceMeters = 40.5;
    store_->saveDailyStats(evening, eveningInput, kToday);

    loaded = store_->loadDailyStats(kToday);
    ASSERT_TRUE(loaded.has_value());
    ActivitySummary expected = evening;
    expected.firstActive = morning.firstActive;
    EXPECT_EQ(loaded->first, expected);
    EXPECT_EQ(loaded->second, eveningInput);
    EXPECT_EQ(count("daily_stats"), 1);
    EXPECT_FALSE(store_->loadDailyStats("2024-03-09").has_value());
}

// The first save has no start, the second brings 1710054000, and the third's 1710060000 is
// ignored, so the kept start is the earliest one given. activeSeconds, by contrast, takes the
// latest save's 30.
TEST_F(UsageStoreTest, FirstActiveIsTakenFromTheFirstSaveThatHasOne) {
    ActivitySummary withoutStart = activeFor(10);
    store_->saveDailyStats(withoutStart, {}, kToday);
    ActivitySummary withStart = activeFor(20);
    withStart.firstActive = at(1710054000);
    store_->saveDailyStats(withStart, {}, kToday);
    ActivitySummary later = activeFor(30);
    later.firstActive = at(1710060000);
    store_->saveDailyStats(later, {}, kToday);

    const auto loaded = store_->loadDailyStats(kToday);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->first.firstActive, at(1710054000));
    EXPECT_EQ(loaded->first.activeSeconds, 30);
}

// Rows are inserted directly with 0, NULL and '' where the store keeps times and the focus
// application; the other columns take their DEFAULT 0. Both rows must load as a default
// ActivitySummary and InputRhythm.
TEST_F(UsageStoreTest, ZeroOrMissingTimesAndEmptyFocusAppReadAsAbsent) {
    auto db = inspect();
    ASSERT_TRUE(db->exec(
        "INSERT INTO daily_stats (day, first_active, last_active, longest_focus_app) VALUES "
        "('2024-03-01', 0, NULL, ''), ('2024-03-02', NULL, 0, NULL);"));

    for (const QString day : {"2024-03-01", "2024-03-02"}) {
        const auto loaded = store_->loadDailyStats(day);
        ASSERT_TRUE(loaded.has_value()) << day.toStdString();
        EXPECT_EQ(loaded->first, ActivitySummary{}) << day.toStdString();
        EXPECT_EQ(loaded->second, InputRhythm{}) << day.toStdString();
    }
}

// The second save replaces the editor's name and seconds and leaves the browser row alone. An
// empty list for another day adds nothing, so two rows remain. ElementsAre also fixes the order,
// editor before browser, and expects no icon on either.
TEST_F(UsageStoreTest, AppUsageReplacesListedAppsAndKeepsOthers) {
    store_->saveAppUsage({{"org.editor", "Editor", 120, std::nullopt},
                          {"org.browser", "Browser", 300, std::nullopt}},
                         kToday);
    store_->saveAppUsage({{"org.editor", "Editor Pro", 500, "/icons/editor.png"}}, kToday);
    store_->saveAppUsage({}, "2024-03-09");

    EXPECT_THAT(store_->loadAppUsage(kToday),
                ElementsAre(AppUsage{"org.editor", "Editor Pro", 500, std::nullopt},
                            AppUsage{"org.browser", "Browser", 300, std::nullopt}));
    EXPECT_THAT(store_->loadAppUsage("2024-03-09"), IsEmpty());
    EXPECT_EQ(count("app_usage"), 2);
}

// Non-ASCII text in the bundle id, the name and the focus application must come back unchanged.
TEST_F(UsageStoreTest, NonAsciiNamesRoundTrip) {
    const AppUsage app{QString::fromUtf8("jp.co.テスト"), QString::fromUtf8("Café Ñandú 日本語 ✓"),
                       42.5, std::nullopt};
    ActivitySummary summary = activeFor(60);
    summary.longestFocusApp = app.name;
    store_->saveAppUsage({app}, kToday);
    store_->saveDailyStats(summary, {}, kToday);

    EXPECT_THAT(store_->loadAppUsage(kToday), ElementsAre(app));
    EXPECT_EQ(store_->loadDailyStats(kToday)->first.longestFocusApp, app.name);
}

// One row of the rate table: whether today is left out, how many recent days are looked at, and
// the expected average in keystrokes per minute.
struct KpmCase {
    bool excludingToday;
    int days;
    double expected;
};

// Gives each instance a readable name in gtest output, such as before_today_last_14.
void PrintTo(const KpmCase& c, std::ostream* out) {
    *out << (c.excludingToday ? "before_today" : "with_today") << "_last_" << c.days;
}

class AverageKpmTest : public UsageStoreTest, public ::testing::WithParamInterface<KpmCase> {};

// Each day's rate is keystrokes divided by active minutes, for example 1000 / (600 / 60) = 100.
// The 200-second day is not counted at all; the day without typing fills a place in the window but
// adds nothing to the average.
TEST_P(AverageKpmTest, AveragesTypingRateOfRecentActiveDays) {
    store_->saveDailyStats(activeFor(600), typed(1000), "2024-03-01");   // 100 per minute
    store_->saveDailyStats(activeFor(1200), typed(1000), "2024-03-02");  // 50 per minute
    store_->saveDailyStats(activeFor(200), typed(5000), "2024-03-03");   // too short to count
    store_->saveDailyStats(activeFor(900), typed(0), "2024-03-04");      // no typing
    store_->saveDailyStats(activeFor(600), typed(6000), kToday);         // 600 per minute

    const KpmCase c = GetParam();
    EXPECT_DOUBLE_EQ(store_->averageKPM(c.excludingToday, c.days, kToday), c.expected);
}

// With 2 days before today the window holds 03-04 and 03-02, skipping the short 03-03, and only
// 03-02's 50 is averaged. With 1 day it holds only 03-04, so the result is 0.
INSTANTIATE_TEST_SUITE_P(Cases, AverageKpmTest,
                         ::testing::Values(KpmCase{true, 14, 75},    // 100 and 50
                                           KpmCase{false, 14, 250},  // 600, 100 and 50
                                           KpmCase{true, 2,
                                                   50},  // the day without typing takes a place
                                           KpmCase{true, 1, 0},  // only the day without typing
                                           KpmCase{false, 1, 600}));

// Before today the non-idle days are 1000 and 3000, an average of 2000, and the idle day is not
// counted. Looking back one day takes the most recent non-idle one, 03-03 with 3000, and today's
// 50000 never counts.
TEST_F(UsageStoreTest, AverageActiveSecondsSkipsTodayAndIdleDays) {
    store_->saveDailyStats(activeFor(1000), {}, "2024-03-01");
    store_->saveDailyStats(activeFor(0), {}, "2024-03-02");
    store_->saveDailyStats(activeFor(3000), {}, "2024-03-03");
    store_->saveDailyStats(activeFor(50000), {}, kToday);

    EXPECT_DOUBLE_EQ(store_->averageActiveSeconds(14, kToday), 2000);
    EXPECT_DOUBLE_EQ(store_->averageActiveSeconds(1, kToday), 3000);
}

// With no rows every average is 0, not a division by zero.
TEST_F(UsageStoreTest, NoHistoryGivesZeroAverages) {
    EXPECT_EQ(store_->averageKPM(true, 14, kToday), 0);
    EXPECT_EQ(store_->averageKPM(false, 14, kToday), 0);
    EXPECT_EQ(store_->averageActiveSeconds(14, kToday), 0);
}

TEST_F(UsageStoreTest, SavedRowsSurviveReopening) {
    ActivitySummary summary = activeFor(700);
    summary.firstActive = at(1710054000);
    store_->saveDailyStats(summary, typed(77), kToday);
    store_->saveAppUsage({{"org.editor", "Editor", 700, std::nullopt}}, kToday);
    // Closing the first store before reopening shows the rows are on disk, not only in an open
    // connection.
    store_.reset();

    LogCapture log;
    auto reopened = UsageStore::openInFolder(folder());
    ASSERT_TRUE(reopened->hasDatabase());
    const auto loaded = reopened->loadDailyStats(kToday);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->first, summary);
    EXPECT_EQ(loaded->second, typed(77));
    EXPECT_THAT(reopened->loadAppUsage(kToday),
                ElementsAre(AppUsage{"org.editor", "Editor", 700, std::nullopt}));
    EXPECT_THAT(log.lines(), IsEmpty());
}

// Both threads share one store: one writes 150 different applications for today, the other 150
// different days starting in 2020, so none collides with kToday. Exact counts and an empty log
// show that no statement was lost or failed.
TEST_F(UsageStoreTest, StatementsFromTwoThreadsDoNotInterfere) {
    constexpr int kRows = 150;
    LogCapture log;
    std::thread apps([&] {
        for (int i = 0; i < kRows; ++i) {
            store_->saveAppUsage({{QString("app.%1").arg(i), "App", double(i), std::nullopt}},
                                 kToday);
            store_->loadAppUsage(kToday);
        }
    });
    std::thread days([&] {
        const QDate first(2020, 1, 1);
        for (int i = 0; i < kRows; ++i) {
            store_->saveDailyStats(activeFor(600), typed(100 + i),
                                   first.addDays(i).toString(Qt::ISODate));
            store_->averageKPM(true, 14, kToday);
        }
    });
    apps.join();
    days.join();

    EXPECT_EQ(count("app_usage"), kRows);
    EXPECT_EQ(count("daily_stats"), kRows);
    EXPECT_EQ(store_->loadAppUsage(kToday).size(), std::size_t{kRows});
    EXPECT_THAT(log.lines(), IsEmpty());
}

// The file is not a database, so the store must keep no history. Saves are dropped, loads are
// empty, averages are 0 and only the open failure is logged. The file keeps its bytes, and nothing
// is created beside it.
TEST(UsageStoreWithoutDatabaseTest, FileThatIsNotADatabaseLeavesStoreWithoutHistory) {
    TempDir dir;
    const QString path = dir.file("vimo.sqlite");
    const QByteArray bytes = "These are my notes, not a database.\n";
    ASSERT_TRUE(test::writeFile(path, bytes));
    LogCapture log;

    auto store = UsageStore::openInFolder(dir.path());
    EXPECT_FALSE(store->hasDatabase());
    ActivitySummary summary = activeFor(600);
    summary.firstActive = at(1710054000);
    store->saveDailyStats(summary, typed(1000), "2024-03-01");
    store->saveAppUsage({{"org.editor", "Editor", 10, std::nullopt}}, "2024-03-01");
    EXPECT_FALSE(store->loadDailyStats("2024-03-01").has_value());
    EXPECT_THAT(store->loadAppUsage("2024-03-01"), IsEmpty());
    EXPECT_EQ(store->averageKPM(false, 14, kToday), 0);
    EXPECT_EQ(store->averageActiveSeconds(14, kToday), 0);

    EXPECT_THAT(log.lines(), ElementsAre("[Vimo] failed to open db at " + path));
    EXPECT_EQ(test::readFile(path), bytes);
    EXPECT_THAT(QDir(dir.path()).entryList(QDir::Files), ElementsAre("vimo.sqlite"));
}

TEST(UsageStoreWithoutDatabaseTest, FolderThatCannotBeCreatedGivesNoHistory) {
    TempDir dir;
    {
        // A file named like the store's folder keeps that folder from being created.
        QFile blocker(dir.file("Vimo"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    LogCapture log;
    auto store = UsageStore::openInFolder(dir.file("Vimo"));
    EXPECT_FALSE(store->hasDatabase());
    // The logged path is the database file inside the folder that could not be made.
    EXPECT_THAT(log.lines(),
                ElementsAre("[Vimo] failed to open db at " + dir.file("Vimo/vimo.sqlite")));
}

}  // namespace
}  // namespace tesk
