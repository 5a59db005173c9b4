/*
 * Checks how the frame schedule picks a rate from what the engine is doing and from low-frequency
 * mode, and when it times the next frame. It also checks the layout arithmetic: pet heights for
 * each size, the walking range and ground line on a screen, and the canvas and repaint rectangles
 * around a moving pet.
 */
#include "pet/PetLayout.h"
#include "pet/PetSchedule.h"

#include "ScriptedRandom.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

using Clock = PetSchedule::Clock;
using std::chrono::milliseconds;

// Steps at 24 per second, so 0.5 s is 12 steps and 2 s is 48 steps.
void run(PetEngine& engine, double seconds) {
    for (int i = 0; i < int(seconds * 24); ++i)
        engine.step(1.0 / 24);
}

TEST(PetSchedule, FrameRateFollowsWhatThePetDoes) {
    PetEngine engine(PetKind::cat,
                     std::make_unique<test::ScriptedRandom>(std::deque<double>{0.5, 0.99}));
    PetSchedule schedule(engine);
    EXPECT_EQ(schedule.framesPerSecond(), 12);  // standing about

    engine.enter(PetBehavior::walk);
    run(engine, 0.5);
    ASSERT_EQ(engine.behavior(), PetBehavior::walk);
    EXPECT_EQ(schedule.framesPerSecond(), 24);
    // Low frequency overrides the behaviour: 4 fps while walking, and later while asleep.
    schedule.setLowFrequency(true);  // locked or blanked screen
    EXPECT_EQ(schedule.framesPerSecond(), 4);
    schedule.setLowFrequency(false);

    engine.enter(PetBehavior::sit);
    run(engine, 2);
    EXPECT_EQ(schedule.framesPerSecond(), 12);

    engine.enter(PetBehavior::sleep);
    run(engine, 1);
    // After 1 s of sleep the sleep value is still under 0.8 and the pet stays at 12 fps; 2 s more
    // brings it to the sleeping rate of 6.
    EXPECT_LT(engine.pose().sleep, 0.8);
    EXPECT_EQ(schedule.framesPerSecond(), 12);  // still nodding off
    run(engine, 2);
    EXPECT_EQ(schedule.framesPerSecond(), 6);
    schedule.setLowFrequency(true);
    EXPECT_EQ(schedule.framesPerSecond(), 4);
}

TEST(PetSchedule, NextFrameIsOneIntervalAfterTheLastAndNeverOverdue) {
    PetEngine engine(PetKind::dog);
    PetSchedule schedule(engine);
    const Clock::time_point drawn{std::chrono::seconds(100)};
    // Standing about at 12 fps, the next frame is due 1/12 s after the last one was drawn.
    EXPECT_EQ(schedule.nextFrame(drawn) - drawn,
              std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 12)));
    EXPECT_EQ(schedule.delay(drawn, drawn + milliseconds(30)),
              schedule.nextFrame(drawn) - (drawn + milliseconds(30)));
    // 500 ms is well past the 83 ms interval, so the delay is clamped to zero instead of going
    // negative.
    EXPECT_EQ(schedule.delay(drawn, drawn + milliseconds(500)), Clock::duration::zero());
    schedule.setLowFrequency(true);
    // At 4 fps the whole interval is 250 ms.
    EXPECT_EQ(schedule.delay(drawn, drawn), milliseconds(250));
}

TEST(PetLayout, HeightsRangeAndGround) {
    EXPECT_EQ(petHeight(PetSize::small), 64);
    EXPECT_EQ(petHeight(PetSize::medium), 88);
    EXPECT_EQ(petHeight(PetSize::large), 116);

    // A narrow screen still leaves 80 points to walk.
    const PetPlacement narrow = petPlacement(QSizeF(100, 800), 0, 88);
    EXPECT_DOUBLE_EQ(narrow.minX, 79.2);
    EXPECT_DOUBLE_EQ(narrow.maxX, 159.2);
    EXPECT_EQ(narrow.groundY, 790);  // a panel elsewhere: 10 above the edge

    const PetPlacement wide = petPlacement(QSizeF(1920, 1080), 48, 64);
    // Again 0.9 × height: 0.9 × 64 = 57.6, mirrored at the right edge, with the ground 10 above
    // the 48-point panel.
    EXPECT_DOUBLE_EQ(wide.minX, 57.6);
    EXPECT_DOUBLE_EQ(wide.maxX, 1920 - 57.6);
    EXPECT_EQ(wide.groundY, 1080 - 48 - 10);
}

TEST(PetLayout, CanvasSitsOnTheGroundAndRepaintCoversTheMove) {
    const PetPlacement placement = petPlacement(QSizeF(1920, 1080), 0, 100);
    const QRectF before = petCanvasRect(placement, 500, 100);
    // At height 100 the canvas is 340 × 260 and centred on x, reaching 210 above the ground line
    // at 1070 and 50 below it.
    EXPECT_EQ(before, QRectF(500 - 170, 1070 - 210, 340, 260));
    EXPECT_EQ(petOrigin(placement, 500), QPointF(500, 1070));

    const QRectF after = petCanvasRect(placement, 503.4, 100);
    const QRect dirty = petRepaintRect(before, after);
    EXPECT_TRUE(QRectF(dirty).contains(before));
    EXPECT_TRUE(QRectF(dirty).contains(after));
    // A small region, never the screen.
    EXPECT_LE(dirty.width(), 340 + 3.4 + 3);
    EXPECT_LE(dirty.height(), 260 + 2);
}

}  // namespace
}  // namespace tesk
