// Which frame is due when, at what pace: the frame source without drawing.

#include "pet/PetFrameSource.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

using Clock = PetFrameSource::Clock;
using Due = PetFrameSource::Due;
using std::chrono::milliseconds;

// A fixed start for every plan, so due dates can be checked exactly.
const Clock::time_point kStart{std::chrono::seconds(1000)};

// Only the walking range is set; the other stage fields keep their defaults.
PetStage stage() {
    PetStage stage;
    stage.minX = 100;
    stage.maxX = 1800;
    return stage;
}

// Plans kFramesAhead frames from kStart: the first is due at kStart itself, and each later one
// follows by one interval of the previous frame's rate. That interval is truncated to clock ticks,
// as the expected value computed here is.
TEST(PetFrameSource, PlansFramesAtThePaceOfWhatThePetDoes) {
    PetFrameSource source(PetKind::cat, PetBehavior::walk);
    const std::vector<PlannedFrame> frames = source.plan(kStart, stage());
    ASSERT_EQ(frames.size(), std::size_t(PetFrameSource::kFramesAhead));
    EXPECT_EQ(frames.front().due, kStart);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        // Each one interval of the pace after the frame before it.
        const auto interval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / frames[i - 1].framesPerSecond));
        EXPECT_EQ(frames[i].due - frames[i - 1].due, interval) << i;
        EXPECT_GT(frames[i].pose.time, frames[i - 1].pose.time) << i;
    }
    EXPECT_EQ(source.lastDue(), frames.back().due);
    EXPECT_EQ(source.engine().behavior(), PetBehavior::walk);
    // A walking cat plans at 24 frames a second.
    EXPECT_EQ(frames.back().framesPerSecond, 24);
}

TEST(PetFrameSource, ARestingScreenSlowsThePace) {
    PetFrameSource source(PetKind::dog);
    PetStage resting = stage();
    resting.lowFrequency = true;
    const std::vector<PlannedFrame> frames = source.plan(kStart, resting, 3);
    ASSERT_EQ(frames.size(), 3u);
    // At 4 frames a second, frames fall 250 ms apart.
    EXPECT_EQ(frames[1].due - frames[0].due, milliseconds(250));
    EXPECT_EQ(frames[2].framesPerSecond, 4);
}

TEST(PetFrameSource, ForcedSleepHoldsThePetAsleep) {
    PetFrameSource source(PetKind::cat, PetBehavior::sleep);
    Clock::time_point first = kStart;
    // Ten rounds of replanning, each following on from the last due frame, check that forced sleep
    // survives replanning; the sleeping schedule runs at 6 frames a second.
    for (int round = 0; round < 10; ++round) {
        const std::vector<PlannedFrame> frames = source.plan(first, stage());
        EXPECT_EQ(source.engine().behavior(), PetBehavior::sleep);
        first = source.firstDue(true, frames.back().due);
    }
    EXPECT_EQ(source.schedule().framesPerSecond(), 6);
}

// firstDue chooses where the next plan starts. It is right after the last planned frame when
// frames still wait or the last was due at most kOverdue ago; otherwise it is now. restart forgets
// the last frame.
TEST(PetFrameSource, NextFramesFollowOnOrStartAnewFromNow) {
    PetFrameSource source(PetKind::cat);
    // Nothing planned yet: from now.
    EXPECT_EQ(source.firstDue(false, kStart), kStart);
    source.plan(kStart, stage(), 2);
    const Clock::time_point last = source.lastDue();
    const Clock::time_point next = source.schedule().nextFrame(last);
    // Frames still wait: right after the last.
    EXPECT_EQ(source.firstDue(true, last + std::chrono::seconds(5)), next);
    // None wait, but the last was due a moment ago.
    EXPECT_EQ(source.firstDue(false, last + PetFrameSource::kOverdue), next);
    // Long ago.
    const Clock::time_point later = last + PetFrameSource::kOverdue + milliseconds(1);
    EXPECT_EQ(source.firstDue(false, later), later);
    // Let go.
    source.restart();
    // After restart, firstDue returns now, even though now equals the old last frame.
    EXPECT_EQ(source.firstDue(false, last), last);
}

// due classifies a frame against now: from kEarly before its date until kOverdue after it, both
// ends included, it is shown now. Before that window it is later, and after it the frame is
// overdue.
TEST(PetFrameSource, AFrameIsShownFromJustBeforeItsDateUntilItIsOverdue) {
    const Clock::time_point frame = kStart;
    EXPECT_EQ(PetFrameSource::due(frame, frame - milliseconds(3)), Due::later);
    EXPECT_EQ(PetFrameSource::due(frame, frame - PetFrameSource::kEarly), Due::now);
    EXPECT_EQ(PetFrameSource::due(frame, frame), Due::now);
    EXPECT_EQ(PetFrameSource::due(frame, frame + PetFrameSource::kOverdue), Due::now);
    EXPECT_EQ(PetFrameSource::due(frame, frame + PetFrameSource::kOverdue + milliseconds(1)),
              Due::overdue);
}

}  // namespace
}  // namespace tesk
