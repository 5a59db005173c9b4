/*
 * Drives the calendar and reminders monitors against iCalendar files written to a temporary
 * folder, with the local zone fixed to Berlin and a manual clock set to noon on 12 March 2024.
 * Each test lists its sources in the defaults store and takes a sample to start the background
 * reads. It then waits until the sources are idle and samples again to see what was read. The
 * tests cover which events count for the day and which one is next, zones and midnight, bad or
 * unreadable sources and their logging, and task reminders. A final test holds one source's
 * expansion at the clock to show that sampling is not held up meanwhile.
 */
#include "context/CalendarMonitor.h"
#include "context/RemindersMonitor.h"
#include "context/WebClient.h"

#include "context/CalendarTestSupport.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QScopeGuard>
#include <condition_variable>
#include <mutex>

namespace tesk::test {
namespace {

QString event(const QString& uid, const QString& start, const QString& end, const QString& title) {
    // Each line ends in CRLF as iCalendar requires; a start or end without a zone suffix is a
    // floating local time.
    return QStringLiteral(
               "BEGIN:VEVENT\r\nUID:%1\r\nDTSTART:%2\r\nDTEND:%3\r\nSUMMARY:%4\r\nEND:VEVENT")
        .arg(uid, start, end, title);
}

// Today is Tuesday 12 March 2024 in Berlin.
class CalendarMonitorTest : public ::testing::Test {
protected:
    static QDateTime today(int hour, int minute = 0, int second = 0) {
        return QDateTime(QDate(2024, 3, 12), QTime(hour, minute, second));
    }

    QString writeCalendar(const QString& name, const QStringList& components) {
        const QString path = dir.file(name);
        EXPECT_TRUE(writeFile(path, vcalendar(components)));
        return path;
    }
    // A sample taken once the reads the first one started have finished.
    CalendarSummary sampled() {
        // The first call only starts the reads and may report what was known before; without
        // waiting and sampling again, the result would miss the files just listed.
        calendar.sample();
        EXPECT_TRUE(eventually([&] { return sources.idle(); }));
        return calendar.sample();
    }
    void useSources(const QStringList& entries) {
        defaults.setData(CalendarSources::key, QJsonArray::fromStringList(entries));
    }

    // Members are built in declaration order: the sources need the store, clock and web client,
    // and both monitors read through the same sources, so moving a line above what it uses would
    // break construction.
    TimeZoneGuard zone{"Europe/Berlin"};
    TempDir dir;
    DefaultsStore defaults{dir.file("defaults.json")};
    ManualClock clock{today(12)};
    WebClient web{Endpoints{}};
    CalendarSources sources{defaults, clock, web};
    CalendarMonitor calendar{sources, defaults, clock};
    RemindersMonitor reminders{sources, clock};
};

TEST_F(CalendarMonitorTest, CountsTodaysTimedEventsAndFindsTheNextOne) {
    useSources({writeCalendar(
        "day.ics", {
                       "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20240312\r\nSUMMARY:Holiday\r\n"
                       "END:VEVENT",
                       event("b", "20240312T100000", "20240312T110000", "Planning"),
                       event("c", "20240312T150000", "20240312T160000", "Review"),
                       event("d", "20240313T100000", "20240313T110000", "Tomorrow"),
                   })});

    // The all-day holiday and tomorrow's event are left out, so two timed events count. The next
    // one starts at 15:00, 180 minutes after the clock's 12:00, and its title stays empty until
    // titles are switched on.
    CalendarSummary expected{today(15), std::nullopt, 2, 180};
    EXPECT_EQ(sampled(), expected);

    defaults.setBool(CalendarMonitor::titlesKey, true);
    expected.nextEventTitle = QStringLiteral("Review");
    EXPECT_EQ(sampled(), expected);
}

TEST_F(CalendarMonitorTest, TheNextEventIsTheFirstThatHasNotBegun) {
    useSources(
        {writeCalendar("day.ics", {
                                      event("a", "20240312T113000", "20240312T123000", "Standup"),
                                      event("b", "20240312T150000", "20240312T160000", "Review"),
                                  })});
    struct Case {
        QDateTime now;
        CalendarSummary expected;
    };
    const std::vector<Case> cases{
        // The meeting running now counts but is not next.
        {today(12), {today(15), std::nullopt, 2, 180}},
        // 59 s ahead is 0 whole minutes.
        {today(14, 59, 1), {today(15), std::nullopt, 2, 0}},
        {today(15), {std::nullopt, std::nullopt, 2, std::nullopt}},
        {today(18), {std::nullopt, std::nullopt, 2, std::nullopt}},
    };
    // The later cases keep counting: at 15:00 and at 18:00 nothing is next, yet both events still
    // count for the day.
    for (const Case& c : cases) {
        clock.set(c.now);
        EXPECT_EQ(sampled(), c.expected) << c.now.toString().toStdString();
    }
}

TEST_F(CalendarMonitorTest, EventsAcrossMidnightAndFromOtherZonesCountOnTheLocalDay) {
    useSources({writeCalendar(
        "nights.ics",
        {
            event("a", "20240311T220000", "20240312T013000", "Late shift"),
            event("b", "20240312T230000", "20240313T010000", "Night train"),
            // 20:00 in New York on the 11th is 01:00 on the 12th in Berlin.
            "BEGIN:VEVENT\r\nUID:c\r\nDTSTART;TZID=America/New_York:20240311T200000\r\n"
            "DURATION:PT30M\r\nSUMMARY:Call\r\nEND:VEVENT",
        })});

    // The late shift reaches into the 12th, the night train starts on it and the call lands on it,
    // giving three events; the next is at 23:00, 11 × 60 = 660 minutes after noon.
    EXPECT_EQ(sampled(), (CalendarSummary{today(23), std::nullopt, 3, 660}));

    // Just after midnight only the night train, which runs until 01:00, touches the 13th, and
    // nothing is still to begin.
    clock.set(QDateTime(QDate(2024, 3, 13), QTime(0, 30)));
    EXPECT_EQ(sampled(), (CalendarSummary{std::nullopt, std::nullopt, 1, std::nullopt}));
}

TEST_F(CalendarMonitorTest, AnUnreadableSourceIsLoggedOnceAndTheOthersStillCount) {
    const QString broken = dir.file("broken.ics");
    ASSERT_TRUE(writeFile(broken, "<html>Sign in to see this calendar</html>"));
    const QString missing = dir.file("missing.ics");
    useSources(
        {broken, missing,
         writeCalendar("good.ics", {event("a", "20240312T150000", "20240312T160000", "Review")})});

    LogCapture log;
    // Across three samples 45 seconds apart the good file keeps counting, yet each bad source is
    // logged only once.
    for (int i = 0; i < 3; ++i) {
        clock.advance(45);
        EXPECT_EQ(sampled().eventsToday, 1);
    }
    EXPECT_EQ(log.lines().filter(broken).size(), 1);
    EXPECT_EQ(log.lines().filter(missing).size(), 1);

    // Repaired, the file is read again; broken once more, it is named again.
    ASSERT_TRUE(
        writeFile(broken, vcalendar({event("b", "20240312T170000", "20240312T180000", "Retro")})));
    // The rewrite is picked up without moving the clock, and Retro adds a second event.
    EXPECT_EQ(sampled().eventsToday, 2);
    ASSERT_TRUE(writeFile(broken, "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n"));
    // A calendar cut off in the middle of an event fails again, drops the count back to the good
    // file alone and is logged a second time.
    EXPECT_EQ(sampled().eventsToday, 1);
    EXPECT_EQ(log.lines().filter(broken).size(), 2);
}

TEST_F(CalendarMonitorTest, BadEntriesAreSkippedWithoutLosingTheGoodOnes) {
    const QString good =
        writeCalendar("good.ics", {event("a", "20240312T150000", "20240312T160000", "Review")});
    LogCapture log;
    // A relative path, a number and an unsupported scheme are bad entries; the good file is listed
    // twice and still counts only once.
    defaults.setData(CalendarSources::key,
                     QJsonArray{QStringLiteral("relative/cal.ics"), 42,
                                QStringLiteral("ftp://example.com/cal.ics"), good, good});
    EXPECT_TRUE(calendar.hasAccess());
    EXPECT_EQ(sampled().eventsToday, 1);
    // A second sample checks that the three bad entries are not logged again.
    sampled();
    EXPECT_EQ(log.lines().filter(QStringLiteral("entry")).size(), 3);
}

TEST_F(CalendarMonitorTest, WithoutSourcesNothingIsReadAndTheLastSummaryStays) {
    // With no sources there is no access, the summary is empty and reminders give no value.
    EXPECT_FALSE(calendar.hasAccess());
    EXPECT_EQ(sampled(), CalendarSummary{});
    EXPECT_FALSE(reminders.sample());

    useSources(
        {writeCalendar("day.ics", {event("a", "20240312T150000", "20240312T160000", "Review")})});
    const CalendarSummary withSource = sampled();
    EXPECT_EQ(withSource.eventsToday, 1);

    // Emptying the list removes access but leaves the last summary in place rather than clearing
    // it.
    defaults.setData(CalendarSources::key, QJsonArray{});
    EXPECT_FALSE(calendar.hasAccess());
    EXPECT_EQ(sampled(), withSource);
}

TEST_F(CalendarMonitorTest, RemindersCountOpenTasksDueTodayAndOverdue) {
    auto todo = [](const QString& uid, const QString& extra) {
        return QStringLiteral("BEGIN:VTODO\r\nUID:%1\r\n%2\r\nEND:VTODO").arg(uid, extra);
    };
    useSources({writeCalendar(
        "tasks.ics",
        {
            todo("1", "SUMMARY:Call Anna\r\nDUE:20240312T080000"),
            todo("2", "SUMMARY:Send report\r\nDUE:20240312T235900"),
            todo("3", "SUMMARY:Pay rent\r\nDUE:20240305T090000"),
            todo("4", "DUE:20240311T090000"),  // no title
            todo("5", "SUMMARY:Water plants\r\nDUE;VALUE=DATE:20240312"),
            todo("6", "SUMMARY:Tomorrow\r\nDUE:20240313T000000"),
            todo("7", "SUMMARY:Done\r\nDUE:20240312T090000\r\nSTATUS:COMPLETED"),
            todo("8", "SUMMARY:Done too\r\nDUE:20240310T090000\r\nCOMPLETED:20240310T100000Z"),
            todo("9", "SUMMARY:Someday"),
        })});

    // This sample starts and waits for the reads that the reminders monitor then summarises from
    // the same sources.
    sampled();
    const std::optional<RemindersSummary> summary = reminders.sample();
    ASSERT_TRUE(summary);
    // Sorted by due date: Pay rent, (untitled), Water plants, Call Anna, Send report.
    const RemindersSummary expected{3, 2, {"Pay rent", "Water plants"}, today(12)};
    EXPECT_EQ(*summary, expected);
}

// While armed, holds every expansion at its first look at the clock.
class ExpansionGate {
public:
    // The call counts itself as waiting under the mutex, then blocks until the gate is disarmed;
    // the predicate sends a spurious wake-up back to waiting.
    std::chrono::steady_clock::time_point now() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        opened_.wait(lock, [this] { return !armed_; });
        --waiting_;
        return std::chrono::steady_clock::now();
    }
    void arm() {
        std::lock_guard lock(mutex_);
        armed_ = true;
    }
    void open() {
        std::lock_guard lock(mutex_);
        armed_ = false;
        opened_.notify_all();
    }
    // Lets the test see that an expansion has reached the clock and is blocked there.
    int waiting() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool armed_ = false;
    int waiting_ = 0;
};

TEST(CalendarRefresh, SamplesGoOnWhileAHostileSourceIsExpandedAndItsSaneEventsFollow) {
    TimeZoneGuard zone{"Europe/Berlin"};
    TempDir dir;
    DefaultsStore defaults{dir.file("defaults.json")};
    ManualClock clock{QDateTime(QDate(2024, 3, 12), QTime(12, 0))};
    WebClient web{Endpoints{}};
    // The gate is shared because both the policy's clock function and the scope guard hold it.
    auto gate = std::make_shared<ExpansionGate>();
    CalendarFetchPolicy policy;
    policy.limits.monotonicNow = [gate] { return gate->now(); };
    CalendarSources sources{defaults, clock, web, policy};
    CalendarMonitor calendar{sources, defaults, clock};
    // Declared after the monitor, this guard is destroyed first, so it opens the gate and no
    // expansion stays blocked while the sources are torn down.
    const auto release = qScopeGuard([gate] { gate->open(); });

    const QString good = dir.file("good.ics");
    ASSERT_TRUE(
        writeFile(good, vcalendar({"BEGIN:VEVENT", "UID:g", "DTSTART:20240312T170000",
                                   "DTEND:20240312T180000", "SUMMARY:Retro", "END:VEVENT"})));
    const QString hostile = dir.file("hostile.ics");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESK_CALENDAR_FIXTURES "/hourly-never.ics"), hostile));
    defaults.setData(CalendarSources::key, QJsonArray{good});
    calendar.sample();
    ASSERT_TRUE(eventually([&] { return sources.idle(); }));
    // With the gate disarmed, the good file is read and counted once before the other source is
    // added.
    ASSERT_EQ(calendar.sample().eventsToday, 1);

    LogCapture log;
    gate->arm();
    defaults.setData(CalendarSources::key, QJsonArray{hostile, good});
    calendar.sample();
    // A single waiter means the added source's expansion is stopped at its first clock reading.
    ASSERT_TRUE(eventually([&] { return gate->waiting() == 1; }));
    // Meanwhile, samples keep returning the good file's single event, and the held source reports
    // waiting.
    for (int i = 0; i < 3; ++i) {
        clock.advance(45);
        EXPECT_EQ(calendar.sample().eventsToday, 1);
    }
    EXPECT_EQ(sources.status(hostile).kind, CalendarSourceStatus::Kind::waiting);

    gate->open();
    // Once released, the held source adds one event for today and is marked partial; it is logged
    // once even after a further sample.
    ASSERT_TRUE(eventually([&] { return calendar.sample().eventsToday == 2; }));
    EXPECT_EQ(sources.status(hostile).kind, CalendarSourceStatus::Kind::partial);
    EXPECT_EQ(sources.status(good).kind, CalendarSourceStatus::Kind::readable);
    calendar.sample();
    EXPECT_EQ(log.lines().filter(hostile).size(), 1);
}

}  // namespace
}  // namespace tesk::test
