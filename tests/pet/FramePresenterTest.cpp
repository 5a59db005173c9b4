// Frames shown from the presenter's own thread at their dates.

#include "pet/FramePresenter.h"

#include "PresenterFrames.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace tesk {
namespace {

using Clock = FramePresenter::Clock;
using std::chrono::milliseconds;
using test::framesAt;

std::size_t sparesOf(PetPresenter& presenter) {
    std::size_t spares = 0;
    while (!presenter.takeSpare().image.isNull())
        ++spares;
    return spares;
}

// What the presenter did, as its hooks saw it.
struct Record {
    std::mutex mutex;
    std::vector<int> shown;
    std::vector<Clock::time_point> shownAt;
    std::vector<Clock::time_point> dueOf;
    std::vector<QRect> redrawn;
    std::atomic<bool> fits = true;
    std::atomic<int> hungry = 0;

    FramePresenter::Hooks hooks() {
        return {
            [] { return Clock::now(); },
            [this](const DrawnFrame&) { return bool(fits); },
            [this](const QRect& area) {
                const std::lock_guard lock(mutex);
                redrawn.push_back(area);
            },
            [this](const DrawnFrame& frame) {
                const std::lock_guard lock(mutex);
                shown.push_back(frame.framesPerSecond);
                shownAt.push_back(Clock::now());
                dueOf.push_back(frame.due);
            },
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
    // None was let go: each took the place of the one before, whose buffer
    // is kept, and the last is shown.
    EXPECT_EQ(sparesOf(presenter), 5u);
    EXPECT_FALSE(presenter.shownSprite().image.isNull());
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
    EXPECT_EQ(sparesOf(presenter), 4u);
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
    EXPECT_EQ(sparesOf(presenter), 3u);
}

// Pixels drawn ahead go straight to the sink while they fit what lies
// beneath and reach over the pet shown before; otherwise the area is drawn
// again, with the old place of the pet, which stays part of what is drawn.
TEST(FramePresenter, SendsPixelsDrawnAheadOrAsksForTheAreaDrawnAgain) {
    Record record;
    std::mutex sunk;
    std::vector<QRect> targets;
    FramePresenter presenter(record.hooks(), 0);
    presenter.setSink([&](const QImage&, const QRect& target) {
        const std::lock_guard lock(sunk);
        targets.push_back(target);
    });
    std::vector<DrawnFrame> frames = framesAt(Clock::now(), 1, milliseconds(0));
    frames[0].covered = QRect(10, 10, 20, 20);
    frames[0].repaint = QRect(9, 9, 22, 22);
    frames[0].drawn = QImage(22, 22, QImage::Format_ARGB32_Premultiplied);
    frames[0].target = QRect(9, 9, 22, 22);
    presenter.push(std::move(frames));
    ASSERT_TRUE(test::eventually([&] { return record.shownCount() == 1; }, 5000));
    {
        const std::lock_guard lock(sunk);
        EXPECT_EQ(targets, (std::vector<QRect>{QRect(9, 9, 22, 22)}));
    }
    EXPECT_EQ(presenter.shownPet(), QRect(10, 10, 20, 20));

    // Drawn over a ground since changed.
    record.fits = false;
    frames = framesAt(Clock::now(), 1, milliseconds(0));
    frames[0].covered = QRect(40, 10, 20, 20);
    frames[0].repaint = QRect(39, 9, 22, 22);
    frames[0].drawn = QImage(22, 22, QImage::Format_ARGB32_Premultiplied);
    presenter.push(std::move(frames));
    ASSERT_TRUE(test::eventually([&] { return record.shownCount() == 2; }, 5000));
    {
        const std::lock_guard lock(record.mutex);
        EXPECT_EQ(record.redrawn,
                  (std::vector<QRect>{QRect(39, 9, 22, 22) | QRect(10, 10, 20, 20)}));
    }
    EXPECT_EQ(presenter.shownPet(), QRect(40, 10, 20, 20) | QRect(10, 10, 20, 20));
    const std::lock_guard lock(sunk);
    EXPECT_EQ(targets.size(), 1u);
}

}  // namespace
}  // namespace tesk
