// Frames shown from the presenter's own thread at their dates.

#include "pet/FramePresenter.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace tesk {
namespace {

using Clock = FramePresenter::Clock;
using std::chrono::milliseconds;

std::vector<DrawnFrame> framesAt(Clock::time_point first, int count, milliseconds step) {
    std::vector<DrawnFrame> frames(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        frames[std::size_t(i)].due = first + i * step;
        frames[std::size_t(i)].framesPerSecond = i;  // tells the frames apart
    }
    return frames;
}

// What the presenter did, as its hooks saw it.
struct Record {
    std::mutex mutex;
    std::vector<int> shown;
    std::vector<Clock::time_point> shownAt;
    std::vector<Clock::time_point> dueOf;
    int dropped = 0;
    std::atomic<int> hungry = 0;

    FramePresenter::Hooks hooks() {
        return {
            [] { return Clock::now(); },
            [this](DrawnFrame& frame) {
                const std::lock_guard lock(mutex);
                shown.push_back(frame.framesPerSecond);
                shownAt.push_back(Clock::now());
                dueOf.push_back(frame.due);
            },
            [this](DrawnFrame&&) { ++dropped; },
            [this] { ++hungry; },
        };
    }
    std::size_t shownCount() {
        const std::lock_guard lock(mutex);
        return shown.size();
    }
};

TEST(FramePresenter, ShowsEachFrameInOrderNotBeforeItsDate) {
    Record record;
    FramePresenter presenter(record.hooks(), 2);
    presenter.push(framesAt(Clock::now() + milliseconds(30), 6, milliseconds(20)));
    ASSERT_TRUE(test::eventually([&] { return record.shownCount() == 6; }, 5000));
    EXPECT_EQ(presenter.queued(), 0u);
    const std::lock_guard lock(record.mutex);
    EXPECT_EQ(record.shown, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (std::size_t i = 0; i < record.shown.size(); ++i)
        EXPECT_GE(record.shownAt[i], record.dueOf[i] - FramePresenter::kEarly) << i;
    EXPECT_EQ(record.dropped, 0);
    // It asked for more once when two were left, and not again until given more.
    EXPECT_EQ(record.hungry, 1);
}

TEST(FramePresenter, OverdueFramesAreLetGoAndMoreAskedFor) {
    Record record;
    FramePresenter presenter(record.hooks(), 0);
    presenter.push(framesAt(Clock::now() - milliseconds(1000), 4, milliseconds(20)));
    ASSERT_TRUE(test::eventually([&] { return record.hungry == 1; }, 5000));
    EXPECT_EQ(record.shownCount(), 0u);
    EXPECT_EQ(presenter.queued(), 0u);
    const std::lock_guard lock(record.mutex);
    EXPECT_EQ(record.dropped, 4);
}

TEST(FramePresenter, ClearingLetsQueuedFramesGoAndShowsNothingMore) {
    Record record;
    FramePresenter presenter(record.hooks(), 0);
    presenter.push(framesAt(Clock::now() + milliseconds(60000), 3, milliseconds(20)));
    EXPECT_EQ(presenter.queued(), 3u);
    presenter.clear();
    EXPECT_EQ(presenter.queued(), 0u);
    test::runEventsFor(100);
    EXPECT_EQ(record.shownCount(), 0u);
    const std::lock_guard lock(record.mutex);
    EXPECT_EQ(record.dropped, 3);
}

}  // namespace
}  // namespace tesk
