/*
 * Tests for iCalendar parsing and expansion, read in Berlin time through a zone guard. They cover
 * recurrence rules with their exclusions, added dates and moved or cancelled instances, and times
 * placed by their own zone. They also check all-day and zero-length events, the edges of the
 * search window, refused inputs, and open to-do filtering with a limit. The last test loads
 * calendar fixtures under tight limits and checks which limit stopped the expansion, how much work
 * it took, and which events survive.
 */
#include "context/ICalDocument.h"

#include "context/CalendarTestSupport.h"

#include <gtest/gtest.h>
#include <QFile>

namespace tesk::test {
namespace {

// All times below are read in Berlin: CET (UTC+1) until 31 March 2024, CEST after.
class ICalDocumentTest : public ::testing::Test {
protected:
    // A local-time date in 2024. With the zone guard in place, local time means Berlin.
    static QDateTime local(int month, int day, int hour = 0, int minute = 0) {
        return QDateTime(QDate(2024, month, day), QTime(hour, minute));
    }

    // Wraps the components in a calendar object and reports the parser's error text if it refuses.
    static std::shared_ptr<const ICalDocument> parse(const QStringList& components) {
        QString error;
        auto document = ICalDocument::parse(vcalendar(components), &error);
        EXPECT_TRUE(document) << error.toStdString();
        return document;
    }

    // Start times in sorted order, so cases can compare them whatever order the expansion returns.
    static QList<QDateTime> starts(const std::vector<CalendarOccurrence>& occurrences) {
        QList<QDateTime> list;
        for (const auto& o : occurrences)
            list.append(o.start);
        std::sort(list.begin(), list.end());
        return list;
    }

    // Held for the whole test, so every local() call and every expansion sees Berlin time.
    TimeZoneGuard zone{"Europe/Berlin"};
};

TEST_F(ICalDocumentTest, WeeklyMeetingLeavesOutExceptionsAndShowsTheMovedInstance) {
    auto document = parse({
        "BEGIN:VEVENT",
        "UID:weekly-1",
        "DTSTART;TZID=Europe/Berlin:20230103T100000",
        "DTEND;TZID=Europe/Berlin:20230103T103000",
        "RRULE:FREQ=WEEKLY;BYDAY=TU",
        "EXDATE;TZID=Europe/Berlin:20240305T100000",
        "SUMMARY:Weekly sync",
        "END:VEVENT",
        // 12 March moved to Wednesday afternoon.
        "BEGIN:VEVENT",
        "UID:weekly-1",
        "RECURRENCE-ID;TZID=Europe/Berlin:20240312T100000",
        "DTSTART;TZID=Europe/Berlin:20240313T140000",
        "DTEND;TZID=Europe/Berlin:20240313T143000",
        "SUMMARY:Weekly sync (moved)",
        "END:VEVENT",
        // 19 March cancelled, named by its UTC time.
        "BEGIN:VEVENT",
        "UID:weekly-1",
        "RECURRENCE-ID:20240319T090000Z",
        "STATUS:CANCELLED",
        "DTSTART;TZID=Europe/Berlin:20240319T100000",
        "SUMMARY:Weekly sync",
        "END:VEVENT",
    });
    ASSERT_TRUE(document);

    // The window is 1 March to 3 April. Its Tuesdays are 5, 12, 19 and 26 March and 2 April. 5
    // March is excluded, 12 March moved to 13 March, and 19 March cancelled through its UTC id
    // 09:00Z, which is 10:00 CET. That leaves three occurrences.
    auto found = document->occurrences(local(3, 1), local(4, 3));
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.start < b.start; });
    const std::vector<CalendarOccurrence> expected{
        {local(3, 13, 14), local(3, 13, 14, 30), false, "Weekly sync (moved)"},
        {local(3, 26, 10), local(3, 26, 10, 30), false, "Weekly sync"},
        // After the change to summer time the meeting stays at 10:00.
        {local(4, 2, 10), local(4, 2, 10, 30), false, "Weekly sync"},
    };
    EXPECT_EQ(found, expected);
}

TEST_F(ICalDocumentTest, RecurrenceRulesDatesAndExclusions) {
    struct Case {
        const char* name;
        QStringList lines;
        QDateTime from, to;
        QList<QDateTime> starts;
    };
    // 08:00Z is 09:00 CET. UNTIL at 23:59:59Z on the 12th keeps the 11th and 12th only. The
    // monthly rule with day -1 gives the last day of each month: 29 February in the leap year and
    // 31 March. The six-hourly rule runs 00, 06, 12 and 18 UTC, which is 01, 07, 13 and 19 CET, so
    // the window from midnight to noon holds only 01:00 and 07:00.
    const std::vector<Case> cases{
        {"counted",
         {"DTSTART:20240310T080000Z", "RRULE:FREQ=DAILY;COUNT=3"},
         local(3, 1),
         local(4, 1),
         {local(3, 10, 9), local(3, 11, 9), local(3, 12, 9)}},
        {"until",
         {"DTSTART:20240311T080000Z", "RRULE:FREQ=DAILY;UNTIL=20240312T235959Z"},
         local(3, 1),
         local(4, 1),
         {local(3, 11, 9), local(3, 12, 9)}},
        {"all-day with date exclusion and an added date",
         {"DTSTART;VALUE=DATE:20240311", "RRULE:FREQ=DAILY;COUNT=4", "EXDATE;VALUE=DATE:20240312",
          "RDATE;VALUE=DATE:20240320"},
         local(3, 1),
         local(4, 1),
         {local(3, 11), local(3, 13), local(3, 14), local(3, 20)}},
        {"several exclusions in one line",
         {"DTSTART:20240310T080000Z", "RRULE:FREQ=DAILY;COUNT=5",
          "EXDATE:20240311T080000Z,20240313T080000Z"},
         local(3, 1),
         local(4, 1),
         {local(3, 10, 9), local(3, 12, 9), local(3, 14, 9)}},
        {"monthly since long ago",
         {"DTSTART;TZID=Europe/Berlin:20000131T100000", "RRULE:FREQ=MONTHLY;BYMONTHDAY=-1"},
         local(2, 1),
         local(4, 1),
         {local(2, 29, 10), local(3, 31, 10)}},
        {"hourly since long ago",
         {"DTSTART:20240101T000000Z", "RRULE:FREQ=HOURLY;INTERVAL=6"},
         local(3, 12),
         local(3, 12, 12),
         {local(3, 12, 1), local(3, 12, 7)}},
    };
    // Each case is its own one-event calendar, so the cases cannot affect one another.
    for (const Case& c : cases) {
        QStringList event{"BEGIN:VEVENT", "UID:case", "SUMMARY:Case"};
        event << c.lines << "END:VEVENT";
        auto document = parse(event);
        ASSERT_TRUE(document) << c.name;
        EXPECT_EQ(starts(document->occurrences(c.from, c.to)), c.starts) << c.name;
    }
}

TEST_F(ICalDocumentTest, TimesArePlacedInTheirOwnZones) {
    struct Case {
        const char* start;
        QDateTime expected;
    };
    // On 12 March, Custom/Eastern is already on daylight time, UTC-4 since the second Sunday, 10
    // March. So 09:00 there is 13:00Z, or 14:00 CET. Tokyo 18:00 (UTC+9) is 09:00Z, or 10:00 CET.
    // US Pacific is on daylight time (UTC-7), so 09:00 is 16:00Z, or 17:00 CET.
    const std::vector<Case> cases{
        // A zone of the file (its VTIMEZONE), under a name no zone database knows.
        {"DTSTART;TZID=Custom/Eastern:20240312T090000", local(3, 12, 14)},
        {"DTSTART;TZID=Asia/Tokyo:20240312T180000", local(3, 12, 10)},
        // A Windows zone name, as some servers write it.
        {"DTSTART;TZID=Pacific Standard Time:20240312T090000", local(3, 12, 17)},
        {"DTSTART:20240312T110000Z", local(3, 12, 12)},
        // Floating: the same wall-clock time wherever the user is.
        {"DTSTART:20240312T160000", local(3, 12, 16)},
    };
    const QStringList eastern{"BEGIN:VTIMEZONE",
                              "TZID:Custom/Eastern",
                              "BEGIN:DAYLIGHT",
                              "TZOFFSETFROM:-0500",
                              "TZOFFSETTO:-0400",
                              "DTSTART:20070311T020000",
                              "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU",
                              "END:DAYLIGHT",
                              "BEGIN:STANDARD",
                              "TZOFFSETFROM:-0400",
                              "TZOFFSETTO:-0500",
                              "DTSTART:20071104T020000",
                              "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU",
                              "END:STANDARD",
                              "END:VTIMEZONE"};
    for (const Case& c : cases) {
        auto document = parse(
            eastern + QStringList{"BEGIN:VEVENT", "UID:z", c.start, "DURATION:PT1H", "END:VEVENT"});
        ASSERT_TRUE(document);
        // Every case lasts one hour through DURATION, so the end must follow the start by exactly
        // 3600 s.
        const auto found = document->occurrences(local(3, 12), local(3, 13));
        ASSERT_EQ(found.size(), 1u) << c.start;
        EXPECT_EQ(found[0].start, c.expected) << c.start;
        EXPECT_EQ(found[0].end, c.expected.addSecs(3600)) << c.start;
    }
}

TEST_F(ICalDocumentTest, AllDayEventsAndLengths) {
    auto document = parse({
        "BEGIN:VEVENT",
        "UID:a",
        "DTSTART;VALUE=DATE:20240312",
        "SUMMARY:Holiday",
        "END:VEVENT",
        "BEGIN:VEVENT",
        "UID:b",
        "DTSTART;VALUE=DATE:20240311",
        "DTEND;VALUE=DATE:20240314",
        "SUMMARY:Trip",
        "END:VEVENT",
        "BEGIN:VEVENT",
        "UID:c",
        "DTSTART:20240312T220000",
        "DTEND:20240313T013000",
        "SUMMARY:Night shift",
        "END:VEVENT",
        "BEGIN:VEVENT",
        "UID:d",
        "DTSTART:20240312T120000",
        "SUMMARY:Reminder",
        "END:VEVENT",
        // Ends where the window starts: not inside it.
        "BEGIN:VEVENT",
        "UID:e",
        "DTSTART:20240311T230000",
        "DTEND:20240312T000000",
        "SUMMARY:Before",
        "END:VEVENT",
    });
    ASSERT_TRUE(document);
    // A date with no end lasts one whole day. A date-time with no end or duration has no length at
    // all. The night shift overlaps the window, so it is kept. "Before" ends exactly at the
    // window's start and is left out, so a window includes its start and excludes its end.
    const std::vector<CalendarOccurrence> expected{
        {local(3, 12), local(3, 13), true, "Holiday"},
        {local(3, 11), local(3, 14), true, "Trip"},
        {local(3, 12, 22), local(3, 13, 1, 30), false, "Night shift"},
        {local(3, 12, 12), local(3, 12, 12), false, "Reminder"},
    };
    EXPECT_EQ(document->occurrences(local(3, 12), local(3, 13)), expected);
}

TEST_F(ICalDocumentTest, TextThatIsNotAnICalendarObjectIsRefused) {
    // Refused inputs are: empty text, HTML, a calendar that is never closed, and an event with no
    // calendar around it. Each must also leave an error message.
    const QByteArray inputs[] = {
        "",
        "<html><body>Please sign in</body></html>",
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20240312T100000Z\r\n",
        "BEGIN:VEVENT\r\nDTSTART:20240312T100000Z\r\nEND:VEVENT\r\n",
    };
    for (const QByteArray& input : inputs) {
        QString error;
        EXPECT_FALSE(ICalDocument::parse(input, &error)) << input.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    QString error;
    // A leading UTF-8 byte-order mark must not stop an otherwise valid empty calendar.
    EXPECT_TRUE(ICalDocument::parse("\xEF\xBB\xBF" + vcalendar({}), &error));
}

TEST_F(ICalDocumentTest, OpenTasksLeaveOutCompletedAndCancelledOnes) {
    auto document = parse({
        "BEGIN:VTODO",
        "UID:1",
        "SUMMARY:Open",
        "DUE;TZID=Asia/Tokyo:20240312T180000",
        "END:VTODO",
        "BEGIN:VTODO",
        "UID:2",
        "SUMMARY:By status",
        "STATUS:COMPLETED",
        "END:VTODO",
        "BEGIN:VTODO",
        "UID:3",
        "SUMMARY:By date",
        "COMPLETED:20240311T100000Z",
        "END:VTODO",
        "BEGIN:VTODO",
        "UID:4",
        "SUMMARY:Dropped",
        "STATUS:CANCELLED",
        "END:VTODO",
        "BEGIN:VTODO",
        "UID:5",
        "SUMMARY:Whole day",
        "DUE;VALUE=DATE:20240313",
        "STATUS:NEEDS-ACTION",
        "END:VTODO",
        "BEGIN:VTODO",
        "UID:6",
        "SUMMARY:Someday",
        "END:VTODO",
    });
    ASSERT_TRUE(document);
    // A task is left out if it is completed by status, completed by date, or cancelled. Tokyo
    // 18:00 on 12 March is 10:00 in Berlin. A task without a due date comes last.
    const std::vector<CalendarTask> expected{
        {"Open", local(3, 12, 10)},
        {"Whole day", local(3, 13)},
        {"Someday", std::nullopt},
    };
    EXPECT_EQ(document->openTasks(), expected);

    // A source with more open to-dos than are kept keeps those due first,
    // in file order, and says it was cut.
    for (const qint64 limit : {0, 1, 2, 3}) {
        // Keeping the first `limit` tasks of the full list must match the limited call. The cut
        // flag is set whenever tasks were dropped, that is, for every limit below 3.
        SCOPED_TRACE(limit);
        bool cut = false;
        const std::vector<CalendarTask> kept = document->openTasks(limit, &cut);
        EXPECT_EQ(kept, std::vector<CalendarTask>(expected.begin(), expected.begin() + limit));
        EXPECT_EQ(cut, limit < 3);
    }
}

// A clock that moves one millisecond each time it is read.
struct SteppingClock {
    // Shared, so every copy of the clock, including the one stored in the limits, advances the
    // same time point.
    std::shared_ptr<std::chrono::steady_clock::time_point> now =
        std::make_shared<std::chrono::steady_clock::time_point>();
    // Each read moves time forward by 1 ms and returns the new value, so a budget is used up by
    // reads, not by real time.
    std::chrono::steady_clock::time_point operator()() const {
        return *now += std::chrono::milliseconds(1);
    }
};

TEST_F(ICalDocumentTest, HostileCalendarsCostNoMoreThanTheirBoundsAndKeepTheirSaneEvents) {
    // Caps of 25 instances per source and 8 levels of nesting. The one-hour budget keeps time from
    // being the bound that stops these cases.
    CalendarLimits small;
    small.maxInstancesPerEvent = 5000;
    small.maxInstancesPerSource = 25;
    small.maxNesting = 8;
    small.budget = std::chrono::hours(1);
    CalendarLimits timed;
    timed.budget = std::chrono::milliseconds(10);
    // With a 10 ms budget and 1 ms per clock read, time runs out after a set number of reads, so
    // the time-bound case gives the same result on every run.
    timed.monotonicNow = SteppingClock{};

    struct Case {
        const char* fixture;
        CalendarLimits limits;
        CalendarBound bound;
        QStringList titles;  // what today shows, by start
        qint64 maxExamined;
    };
    // Each case names the bound expected to stop the expansion, the titles today must show, and
    // the most instances that may be examined. An empty title list means the expansion was cut
    // short.
    const std::vector<Case> cases{
        // Walked only around today; the counted rule would walk from 2000.
        {"hourly-never.ics", {}, CalendarBound::eventInstances, {"Review"}, 200},
        // A day of seconds is more than one event may cost.
        {"secondly.ics", {}, CalendarBound::eventInstances, {"Review"}, 10},
        // The counted rule since year one is cut; the uncounted one keeps its phase.
        {"far-years.ics", {}, CalendarBound::eventInstances, {"Daily at ten", "Review"}, 200},
        {"many-events.ics", small, CalendarBound::sourceInstances, {}, 26},
        {"many-events.ics", timed, CalendarBound::time, {}, 41},
        {"deep-nesting.ics", small, CalendarBound::nesting, {"Review"}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        QFile file(QStringLiteral(TESK_CALENDAR_FIXTURES "/") + c.fixture);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString error;
        // The nesting limit applies while parsing, so a calendar that is too deep is handled
        // before any expansion runs.
        const auto document = ICalDocument::parse(file.readAll(), &error, c.limits.maxNesting);
        ASSERT_TRUE(document) << error.toStdString();

        const CalendarExpansion expansion = document->expand(local(3, 12), local(3, 13), c.limits);
        EXPECT_EQ(expansion.bound, c.bound);
        // Bounds the work done, not only the result, so a bound that only trimmed the output late
        // would fail here.
        EXPECT_LE(expansion.examined, c.maxExamined);
        QStringList titles;
        for (const CalendarOccurrence& o : expansion.occurrences)
            titles << o.title;
        // When a source-wide limit stops the expansion, only the events reached before the limit
        // are left. The test checks that some remain and that the first one is "Review".
        if (c.titles.isEmpty()) {
            // Cut short: the events before the bound are still there.
            EXPECT_GT(titles.size(), 0);
            EXPECT_EQ(titles.first(), QStringLiteral("Review"));
        } else {
            EXPECT_EQ(titles, c.titles);
        }
    }
}

}  // namespace
}  // namespace tesk::test
