// Frames shown from the main loop's clock at their dates, off X11.

#include "pet/TimerPresenter.h"

#include "PresenterFrames.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <vector>

namespace tesk {
namespace {

using Clock = TimerPresenter::Clock;
using std::chrono::milliseconds;
using test::framesAt;

// The presenter's clock moves 5 ms at each reading, whatever the machine's
// load: frames become due in turn and are never late.
struct Record {
    // Due dates in each test are built from this starting reading. For example, a frame 30 ms
    // ahead becomes due only after about six readings of the 5 ms hook.
    Clock::time_point clock = Clock::now();
    // Read through the second hook; while false the presenter queues pushed frames but shows none.
    bool active = true;
    // Holds each shown frame's framesPerSecond, which framesAt sets to the frame's index, so it
    // records the order of showing.
    std::vector<int> shown;
    std::vector<Clock::time_point> shownAt;
    std::vector<Clock::time_point> dueOf;
    // Queue length each time the presenter asks for more frames.
    std::vector<std::size_t> waitingWhenHungry;
    int overdue = 0;
    // Set just after the presenter is built and before any push, because the show and hungry hooks
    // call back into it through this pointer.
    TimerPresenter* presenter = nullptr;

    // The braced list fills Hooks positionally: clock, active, show, overdue, hungry.
    TimerPresenter::Hooks hooks() {
        return {
            [this] { return clock += milliseconds(5); },
            [this] { return active; },
            [this](DrawnFrame& frame) {
                shown.push_back(frame.framesPerSecond);
                shownAt.push_back(clock);
                dueOf.push_back(frame.due);
                // Handing the sprite back makes it the presenter's shown sprite, which is why
                // shownSprite() is not null at the end of the first test.
                presenter->replaceShown(std::move(frame.sprite));
            },
            [this] { ++overdue; },
            [this] { waitingWhenHungry.push_back(presenter->queued()); },
        };
    }
};

// Four frames 20 ms apart, the first 30 ms ahead, fall due at +30, +50, +70 and +90 ms.
TEST(TimerPresenter, ShowsEachFrameInOrderNotBeforeItsDate) {
    Record record;
    TimerPresenter presenter(record.hooks());
    record.presenter = &presenter;
    presenter.push(framesAt(record.clock + milliseconds(30), 4, milliseconds(20)));
    EXPECT_TRUE(presenter.isBusy());
    ASSERT_TRUE(test::eventually([&] { return record.shown.size() == 4; }, 5000));
    EXPECT_EQ(record.shown, (std::vector<int>{0, 1, 2, 3}));
    for (std::size_t i = 0; i < record.shown.size(); ++i)
        EXPECT_GE(record.shownAt[i], record.dueOf[i] - PetFrameSource::kEarly) << i;
    // More were asked for once fewer than two waited.
    ASSERT_FALSE(record.waitingWhenHungry.empty());
    for (std::size_t waiting : record.waitingWhenHungry)
        EXPECT_LT(waiting, 2u);
    EXPECT_EQ(record.overdue, 0);
    EXPECT_FALSE(presenter.isBusy());
    EXPECT_FALSE(presenter.shownSprite().image.isNull());
}

TEST(TimerPresenter, OverdueFramesAreLetGoNotShown) {
    Record record;
    TimerPresenter presenter(record.hooks());
    record.presenter = &presenter;
    // All three frames are already a second late, so none is shown; one overdue call and one
    // request for more frames with an empty queue follow.
    presenter.push(framesAt(record.clock - milliseconds(1000), 3, milliseconds(20)));
    ASSERT_TRUE(test::eventually([&] { return record.overdue == 1; }, 5000));
    EXPECT_TRUE(record.shown.empty());
    EXPECT_EQ(presenter.queued(), 0u);
    EXPECT_EQ(record.waitingWhenHungry, (std::vector<std::size_t>{0}));
}

TEST(TimerPresenter, ShowsNothingWhileInactiveOrStopped) {
    Record record;
    record.active = false;
    TimerPresenter presenter(record.hooks());
    record.presenter = &presenter;
    presenter.push(framesAt(record.clock, 2, milliseconds(10)));
    EXPECT_FALSE(presenter.isBusy());
    EXPECT_EQ(presenter.queued(), 2u);

    record.active = true;
    // A frame a minute away keeps the presenter busy, so that stop() can be seen cancelling it.
    presenter.push(framesAt(record.clock + milliseconds(60000), 1, milliseconds(0)));
    EXPECT_TRUE(presenter.isBusy());
    presenter.stop();
    EXPECT_FALSE(presenter.isBusy());
    EXPECT_EQ(presenter.queued(), 0u);
    test::runEventsFor(50);
    EXPECT_TRUE(record.shown.empty());
    // Their buffers are drawn into again.
    int spares = 0;
    while (!presenter.takeSpare().image.isNull())
        ++spares;
    // Three buffers: the two frames queued while inactive plus the one a minute away.
    EXPECT_EQ(spares, 3);
}

}  // namespace
}  // namespace tesk
