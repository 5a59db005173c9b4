/*
 * Checks that a TickClock passes its source's readings through until a ClockHold freezes it at one
 * instant. The tests expect nested holds to keep the outer instant, the freeze to apply only on
 * the holding thread, and reading to resume after release. They also expect a hold on a clock that
 * is not a TickClock to leave that clock running.
 */
#include "seams/Clock.h"

#include <gtest/gtest.h>
#include <QThread>

namespace tesk {
namespace {

TEST(TickClockTest, AHoldGivesOneInstantOnItsThreadOnly) {
    ManualClock source{QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59))};
    TickClock clock{source};
    EXPECT_EQ(clock.now(), source.now()) << "unheld, it passes readings through";
    {
        const ClockHold hold(clock);
        const QDateTime held = clock.now();
        // advance counts seconds, as the second test shows, so two seconds from 23:59:59 carries
        // the source into the next day.
        source.advance(2);
        EXPECT_EQ(clock.now(), held) << "midnight passed in the source, not in the tick";
        {
            const ClockHold inner(clock);
            EXPECT_EQ(clock.now(), held) << "an inner hold keeps the outer instant";
        }
        EXPECT_EQ(clock.now(), held);

        QDateTime elsewhere;
        QThread* other = QThread::create([&] { elsewhere = clock.now(); });
        other->start();
        other->wait();
        delete other;
        EXPECT_EQ(elsewhere, source.now()) << "another thread reads the source";
    }
    EXPECT_EQ(clock.now(), source.now()) << "released";
}

TEST(TickClockTest, HoldingAnotherClockDoesNothing) {
    ManualClock source{QDateTime(QDate(2026, 3, 1), QTime(12, 0))};
    const ClockHold hold(source);
    source.advance(5);
    EXPECT_EQ(source.now(), QDateTime(QDate(2026, 3, 1), QTime(12, 0, 5)));
}

}  // namespace
}  // namespace tesk
