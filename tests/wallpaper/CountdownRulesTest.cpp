#include "preferences/CountdownRules.h"
#include "wallpaper/CountdownText.h"

#include <gtest/gtest.h>
#include <QTimeZone>
#include <ctime>

namespace tesk {
namespace {

using R = CountdownRecurrence;

// Sets the process time zone for one test.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
        : old_(qgetenv("TZ")), hadOld_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZone() {
        if (hadOld_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray old_;
    bool hadOld_;
};

QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Stored events hold UTC instants, as read back from the preferences.
CountdownEvent event(const QDateTime& first, R recurrence, const char* title = "Launch") {
    return {QUuid::createUuid(), QString::fromUtf8(title), first.toUTC(), recurrence};
}

struct RuleCase {
    const char* what;
    QDateTime first;
    R recurrence;
    QDateTime now;
    QDateTime expected;
};

void expectRules(const std::vector<RuleCase>& cases) {
    for (const RuleCase& c : cases) {
        const QDateTime got = effectiveDate(event(c.first, c.recurrence), c.now);
        EXPECT_EQ(got, c.expected) << c.what << ": got " << got.toString(Qt::ISODate).toStdString();
    }
}

TEST(CountdownRules, RecurringEventsRollToTheOccurrenceOfTodayOrLater) {
    TimeZone zone("Europe/Lisbon");
    expectRules({
        {"one-off in the past keeps its date", local(2020, 1, 1, 9), R::none, local(2024, 5, 1),
         local(2020, 1, 1, 9)},
        {"yearly birthday rolls to this year", local(1990, 6, 15, 8), R::yearly,
         local(2024, 3, 1, 12), local(2024, 6, 15, 8)},
        {"yearly, earlier today, stays today", local(1990, 6, 15, 8), R::yearly,
         local(2024, 6, 15, 20), local(2024, 6, 15, 8)},
        {"yearly, day over, rolls to next year", local(1990, 6, 15, 8), R::yearly,
         local(2024, 6, 16, 0, 30), local(2025, 6, 15, 8)},
        {"weekly, first 10 weeks ago, this morning", local(2024, 1, 3, 8), R::weekly,
         local(2024, 3, 13, 15), local(2024, 3, 13, 8)},
        {"future first date is kept", local(2030, 2, 1, 8), R::monthly, local(2024, 3, 13),
         local(2030, 2, 1, 8)},
    });
}

// Each occurrence is counted from the first date, so short months do not
// pull later ones to an earlier day.
TEST(CountdownRules, MonthAndYearStepsClampWithoutDrifting) {
    TimeZone zone("Europe/Lisbon");
    const QDateTime jan31 = local(2024, 1, 31, 10);
    const QDateTime feb29 = local(2024, 2, 29, 10);
    expectRules({
        {"Jan 31 -> leap Feb", jan31, R::monthly, local(2024, 2, 10), local(2024, 2, 29, 10)},
        {"Jan 31 -> Mar 31", jan31, R::monthly, local(2024, 3, 5), local(2024, 3, 31, 10)},
        {"Jan 31 -> Apr 30", jan31, R::monthly, local(2024, 4, 2), local(2024, 4, 30, 10)},
        {"Jan 31 -> May 31", jan31, R::monthly, local(2024, 5, 1), local(2024, 5, 31, 10)},
        {"Jan 31 -> common Feb", jan31, R::monthly, local(2025, 2, 1), local(2025, 2, 28, 10)},
        {"Feb 29 -> common year", feb29, R::yearly, local(2025, 1, 1), local(2025, 2, 28, 10)},
        {"Feb 29 -> after a common year", feb29, R::yearly, local(2025, 3, 1),
         local(2026, 2, 28, 10)},
        {"Feb 29 -> next leap year", feb29, R::yearly, local(2028, 1, 1), local(2028, 2, 29, 10)},
    });
}

TEST(CountdownRules, StopsAfterAThousandSteps) {
    TimeZone zone("Europe/Lisbon");
    const QDateTime first = local(2000, 1, 5, 10);
    const QDateTime got = effectiveDate(event(first, R::weekly), local(2024, 1, 1));
    EXPECT_EQ(got, local(2019, 3, 6, 10));  // 1000 weeks on, still in the past
    EXPECT_EQ(got, first.addDays(7 * maxCountdownSteps));
    EXPECT_EQ(effectiveDate(event(local(1000, 1, 1, 10), R::yearly), local(2024, 1, 1)),
              local(2000, 1, 1, 10));
}

TEST(CountdownRules, LocalDayStartAcrossDaylightSavingChanges) {
    {
        TimeZone zone("Europe/Berlin");  // 2024-03-31 02:00 -> 03:00
        expectRules({
            {"wall time kept across the change", local(2024, 3, 24, 9), R::weekly,
             local(2024, 3, 31, 6), local(2024, 3, 31, 9)},
            {"before the change, earlier today", local(2024, 3, 24, 1, 30), R::weekly,
             local(2024, 3, 31, 10), local(2024, 3, 31, 1, 30)},
            {"autumn: the hour that repeats", local(2024, 10, 20, 9), R::weekly,
             local(2024, 10, 27, 23), local(2024, 10, 27, 9)},
        });
    }
    {
        TimeZone zone("America/Santiago");  // 2024-09-08 starts at 01:00
        const QDateTime got =
            effectiveDate(event(local(2024, 9, 1, 0, 30), R::weekly), local(2024, 9, 8, 12));
        EXPECT_EQ(got.date(), QDate(2024, 9, 8));
        EXPECT_GE(got, QDate(2024, 9, 8).startOfDay());
    }
}

TEST(CountdownRules, TheLastYearsOfTheCalendar) {
    TimeZone zone("UTC");
    expectRules({
        {"one-off in 9999", local(9999, 12, 31, 23), R::none, local(2024, 1, 1),
         local(9999, 12, 31, 23)},
        {"yearly past 9999", local(9999, 6, 1, 8), R::yearly, local(9999, 12, 31),
         local(10000, 6, 1, 8)},
    });
    const CountdownEvent far = event(local(9999, 12, 31, 23), R::none, "Far");
    EXPECT_EQ(countdownText(far, local(2024, 1, 1)),
              QString("Far \u00B7 %1 days").arg(QDate(2024, 1, 1).daysTo(QDate(9999, 12, 31))));
}

TEST(CountdownRules, InvalidDatesAreReturnedAsTheyAre) {
    const CountdownEvent broken{QUuid::createUuid(), "X", QDateTime(), R::weekly};
    EXPECT_FALSE(effectiveDate(broken, QDateTime::currentDateTime()).isValid());
    EXPECT_FALSE(isCountingDown(QDateTime(), QDateTime::currentDateTime()));
    EXPECT_EQ(countdownText(broken, QDateTime::currentDateTime()), QString("X"));
}

TEST(CountdownRules, ShownForADayAfterTheDateSoonestFirstAtMostSix) {
    TimeZone zone("Europe/Lisbon");
    const QDateTime now = local(2024, 5, 10, 12);
    EXPECT_TRUE(isCountingDown(now.addSecs(-23 * 3600), now));
    EXPECT_FALSE(isCountingDown(now.addSecs(-25 * 3600), now));
    EXPECT_FALSE(isCountingDown(now.addSecs(-86400), now));

    std::vector<CountdownEvent> events{
        event(now.addDays(5), R::none, "e"),
        event(now.addSecs(-25 * 3600), R::none, "gone"),
        event(now.addDays(2), R::none, "c"),
        event(now.addDays(1), R::none, "b"),
        event(now.addDays(9), R::none, "g"),
        event(now.addSecs(-3600), R::none, "a"),
        event(now.addDays(2), R::none, "d"),
        event(now.addDays(7), R::none, "f"),
        event(now.addYears(-3).addDays(-1), R::yearly, "yearly"),  // next year's
    };
    QStringList titles;
    for (const DueCountdown& due : dueCountdowns(events, now))
        titles << due.event.title;
    EXPECT_EQ(titles, QStringList({"a", "b", "c", "d", "e", "f"}));
}

TEST(CountdownText, TellsHowFarOffTheDateIs) {
    TimeZone zone("Europe/Lisbon");
    const QDateTime now = local(2024, 5, 10, 12);
    const CountdownEvent once = event(now, R::none);
    const CountdownEvent yearly = event(now, R::yearly);
    struct Case {
        const CountdownEvent& event;
        QDateTime effective;
        const char* expected;
    };
    const std::vector<Case> cases{
        {once, now.addSecs(59), "Launch \u00B7 now"},
        {once, now.addSecs(-60), "Launch \u00B7 now"},
        {once, now.addSecs(60), "Launch \u00B7 in 1m"},
        {once, now.addSecs(89), "Launch \u00B7 in 1m"},  // (89 + 30) / 60 rounds down
        {once, now.addSecs(90), "Launch \u00B7 in 2m"},
        {once, now.addSecs(3599), "Launch \u00B7 in 60m"},
        {once, now.addSecs(3600), "Launch \u00B7 in 1h"},
        {once, local(2024, 5, 10, 23, 59), "Launch \u00B7 in 11h"},
        {once, now.addSecs(-61), "Launch \u00B7 done"},
        {yearly, now.addSecs(-7200), "Launch \u00B7 today!"},
        {once, local(2024, 5, 11, 0, 30), "Launch \u00B7 tomorrow"},
        {once, local(2024, 5, 12), "Launch \u00B7 2 days"},
        {once, local(2024, 5, 9, 23), "Launch \u00B7 done"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(countdownText(c.event, c.effective, now), QString::fromUtf8(c.expected))
            << c.expected;

    // Through the date rule: earlier today, a yearly event waits for its
    // day to end; a one-off one is over.
    const QDateTime twoHoursAgo = now.addSecs(-7200);
    EXPECT_EQ(countdownText(event(twoHoursAgo.addYears(-2), R::yearly, "Birthday"), now),
              QString::fromUtf8("Birthday \u00B7 today!"));
    EXPECT_EQ(countdownText(event(twoHoursAgo, R::none, "Birthday"), now),
              QString::fromUtf8("Birthday \u00B7 done"));
}

TEST(CountdownText, CountsCalendarDaysOnADaylightSavingChange) {
    TimeZone zone("Europe/Berlin");
    const QDateTime now = local(2024, 3, 30, 12);
    const CountdownEvent once = event(now, R::none);
    EXPECT_EQ(countdownText(once, local(2024, 3, 31, 12), now),
              QString::fromUtf8("Launch \u00B7 tomorrow"));  // 23 hours away
    EXPECT_EQ(countdownText(once, local(2024, 4, 1, 0, 30), now),
              QString::fromUtf8("Launch \u00B7 2 days"));
}

}  // namespace
}  // namespace tesk
