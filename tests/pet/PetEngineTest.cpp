/*
 * Drives PetEngine through its public controls and checks its choices and poses. FrameFeeder plays
 * the part of a view: it keeps its own clock, stamps each PetFrame with a date and idle flag, and
 * hands it to update. That lets tests probe gap handling, idle sleep and stage changes, while
 * other tests call enter, chooseNext and step directly. Randomness comes from SeededRandom for
 * whole runs and statistics, or from test::ScriptedRandom, whose queue of fractions fixes each
 * draw so durations and targets are exact. samePose and recordRun support a determinism check over
 * ten minutes of frames.
 */
#include "pet/PetEngine.h"

#include "ScriptedRandom.h"

#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

namespace tesk {
namespace {

using Clock = PetEngine::Clock;

constexpr PetKind allKinds[] = {PetKind::cat, PetKind::dog, PetKind::monkey, PetKind::turtle,
                                PetKind::rabbit};

// duration_cast truncates toward zero, so 1/24 s becomes a whole number of clock ticks no larger
// than it.
Clock::duration seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// Feeds an engine frames the way a pet view does, on a clock of its own.
class FrameFeeder {
public:
    // The frame's kind defaults to cat and should match the engine's kind, since a different kind
    // in a frame makes the engine switch to it.
    explicit FrameFeeder(PetEngine& engine, PetKind kind = PetKind::cat) : engine_(engine) {
        frame_.kind = kind;
    }

    // Advances the private clock by gap, which may be zero or negative, and sends the frame. A
    // negative gap therefore dates this frame before the previous one.
    void frame(double gap, bool userIdle = false) {
        now_ += seconds(gap);
        frame_.date = now_;
        frame_.userIdle = userIdle;
        engine_.update(frame_);
    }
    void frames(int count, double gap, bool userIdle = false) {
        for (int i = 0; i < count; ++i)
            frame(gap, userIdle);
    }
    // Mutable access lets a test change the kind or stage fields; the change reaches the engine
    // with the next frame.
    PetFrame& settings() { return frame_; }

private:
    PetEngine& engine_;
    PetFrame frame_;
    Clock::time_point now_{};
};

// Every field is compared with exact ==, because the same seed must reproduce identical doubles,
// not merely close ones.
bool samePose(const PetPose& a, const PetPose& b) {
    return a.x == b.x && a.facingRight == b.facingRight && a.stride == b.stride &&
           a.walk == b.walk && a.lift == b.lift && a.sit == b.sit && a.sleep == b.sleep &&
           a.blink == b.blink && a.look == b.look && a.time == b.time && a.tail == b.tail &&
           a.squash == b.squash && a.groom == b.groom && a.tuck == b.tuck && a.gaze.x == b.gaze.x &&
           a.gaze.y == b.gaze.y;
}

// Ten minutes of frames at uneven gaps, with the user stepping away twice.
std::vector<std::pair<PetBehavior, PetPose>> recordRun(std::uint64_t seed) {
    PetEngine engine(PetKind::rabbit, std::make_unique<SeededRandom>(seed));
    FrameFeeder feed(engine, PetKind::rabbit);
    std::vector<std::pair<PetBehavior, PetPose>> run;
    // 24 × 600 = 14400 frames; every seventh gap is 0.08 s and the rest are 1/24 s.
    for (int i = 0; i < 24 * 600; ++i) {
        // Frames 2400–4799 and 9600–11999 are away. Each stretch spans roughly 113 s of frame
        // time, past the 45 s idle limit that brings sleep.
        const bool away = (i / 2400) % 3 == 1;
        feed.frame(i % 7 == 0 ? 0.08 : 1.0 / 24, away);
        run.emplace_back(engine.behavior(), engine.pose());
    }
    return run;
}

TEST(PetEngine, SameSeedReplaysTheSameRun) {
    const auto first = recordRun(1234);
    const auto second = recordRun(1234);
    ASSERT_EQ(first.size(), second.size());
    std::map<PetBehavior, int> seen;
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i].first, second[i].first) << "frame " << i;
        ASSERT_TRUE(samePose(first[i].second, second[i].second)) << "frame " << i;
        ++seen[first[i].first];
    }
    // The run is rich enough to mean something: every behaviour showed up.
    EXPECT_EQ(seen.size(), 7u);

    // Seed 99 must differ somewhere; only poses are compared here.
    const auto other = recordRun(99);
    bool diverged = false;
    for (std::size_t i = 0; i < first.size() && !diverged; ++i)
        diverged = !samePose(first[i].second, other[i].second);
    EXPECT_TRUE(diverged);
}

TEST(PetEngine, StartsIdleAndMakesItsFirstChoiceAtTwoSeconds) {
    PetEngine engine(PetKind::cat, std::make_unique<SeededRandom>(5));
    // Before any frame, the default pose stands at x 200 with tail 0.4.
    EXPECT_EQ(engine.pose().x, 200);
    EXPECT_EQ(engine.pose().tail, 0.4);
    FrameFeeder feed(engine);
    double firstChoiceAt = -1;
    for (int i = 0; i < 60 && firstChoiceAt < 0; ++i) {
        feed.frame(0.0625);
        if (engine.behavior() != PetBehavior::idle)
            firstChoiceAt = engine.pose().time;
    }
    // The first frame counts 1/24 s, every later one its own gap.
    EXPECT_GE(firstChoiceAt, 2.0);
    // Frame n ends at 1/24 + (n − 1) × 0.0625, so the first frame to reach 2 s is frame 33, at
    // about 2.0417. The choice must therefore land within one gap after 2 s.
    EXPECT_LT(firstChoiceAt, 2.0 + 0.0625);
}

TEST(PetEngine, FrameGapsAreCappedAndNeverNegative) {
    PetEngine engine(PetKind::dog, std::make_unique<SeededRandom>(5));
    FrameFeeder feed(engine, PetKind::dog);
    // Even a zero gap counts as 1/24 s on the first frame.
    feed.frame(0);
    EXPECT_DOUBLE_EQ(engine.pose().time, 1.0 / 24);
    feed.frame(3);  // e.g. after the machine slept
    // The 3 s gap is capped at 0.1 s.
    EXPECT_DOUBLE_EQ(engine.pose().time, 1.0 / 24 + 0.1);
    feed.frame(-2);  // a frame dated before the previous one
    // A negative gap adds nothing.
    EXPECT_DOUBLE_EQ(engine.pose().time, 1.0 / 24 + 0.1);
    feed.frame(0.05);
    // The feeder's clock read 0, 3, 1 and now 1.05 s. The gap is taken from the previous frame's
    // date (1 s), so 0.05 s is added even though this date is still before the 3 s frame.
    EXPECT_DOUBLE_EQ(engine.pose().time, 1.0 / 24 + 0.15);
}

// For each kind and each start, 6000 rounds of entering the start and calling chooseNext give the
// frequencies. Sleep and stretch never appear, and groom never appears for the dog or turtle.
TEST(PetEngine, ChoicesFollowTheKindsWeightsAndOnlyWalkingRepeats) {
    const std::map<PetKind, std::map<PetBehavior, double>> weights{
        {PetKind::cat,
         {{PetBehavior::walk, 0.38},
          {PetBehavior::idle, 0.18},
          {PetBehavior::sit, 0.22},
          {PetBehavior::look, 0.12},
          {PetBehavior::groom, 0.10}}},
        {PetKind::dog,
         {{PetBehavior::walk, 0.50},
          {PetBehavior::idle, 0.20},
          {PetBehavior::sit, 0.15},
          {PetBehavior::look, 0.15}}},
        {PetKind::monkey,
         {{PetBehavior::walk, 0.42},
          {PetBehavior::idle, 0.18},
          {PetBehavior::sit, 0.20},
          {PetBehavior::look, 0.14},
          {PetBehavior::groom, 0.06}}},
        {PetKind::turtle,
         {{PetBehavior::walk, 0.45},
          {PetBehavior::idle, 0.25},
          {PetBehavior::sit, 0.20},
          {PetBehavior::look, 0.10}}},
        {PetKind::rabbit,
         {{PetBehavior::walk, 0.40},
          {PetBehavior::idle, 0.22},
          {PetBehavior::sit, 0.18},
          {PetBehavior::look, 0.14},
          {PetBehavior::groom, 0.06}}},
    };
    const PetBehavior starts[] = {PetBehavior::walk, PetBehavior::idle,  PetBehavior::sit,
                                  PetBehavior::look, PetBehavior::groom, PetBehavior::stretch};
    // With 6000 draws, the 0.025 tolerance is about four standard errors even at a probability of
    // 0.5.
    constexpr int draws = 6000;
    for (PetKind kind : allKinds) {
        PetEngine engine(kind, std::make_unique<SeededRandom>(77));
        for (PetBehavior start : starts) {
            std::map<PetBehavior, int> counts;
            for (int i = 0; i < draws; ++i) {
                engine.enter(start);
                engine.chooseNext();
                ++counts[engine.behavior()];
            }
            // The current behaviour's weight is set aside, the rest share it.
            const auto& table = weights.at(kind);
            // For example, a cat after sit sets aside 0.22, so walk is expected at 0.38 / 0.78 ≈
            // 0.487. Walk may repeat, so nothing is set aside after it, and stretch has no weight
            // to remove.
            const double excluded =
                start == PetBehavior::walk || !table.contains(start) ? 0 : table.at(start);
            for (const auto& [behavior, count] : counts) {
                SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " after " << int(start)
                                                << " chose " << int(behavior));
                ASSERT_TRUE(table.contains(behavior));  // never sleep, stretch or groom at 0
                ASSERT_TRUE(behavior != start || start == PetBehavior::walk);
                const double expected = table.at(behavior) / (1 - excluded);
                EXPECT_NEAR(double(count) / draws, expected, 0.025);
            }
        }
    }
}

TEST(PetEngine, WalkTargetIsFarEnoughOrTheSixthDraw) {
    // Range 60..600 around x = 200: a target must lie more than
    // min(88 × 2.5, 540 × 0.35) = 189 away.
    struct Case {
        std::deque<double> fractions;  // duration, then target draws
        double expectedTarget;
        std::size_t drawsLeft;
    };
    // Fractions map as x = 60 + f × 540: near is 50 from 200 (too close) and far is 300 away (far
    // enough).
    const double near = (250.0 - 60) / 540;  // x 250
    const double far = (500.0 - 60) / 540;   // x 500
    // The cases are far at once, far after two near misses, and five near misses followed by a
    // sixth draw (x 300, only 100 away) that is taken anyway. Each case leaves the trailing 0.9
    // unread, so no extra draw happens.
    const Case cases[] = {
        {{0.5, far, 0.9}, 500, 1},
        {{0.5, near, near, far, 0.9}, 500, 1},
        {{0.5, near, near, near, near, near, (300.0 - 60) / 540, 0.9}, 300, 1},
    };
    for (const Case& c : cases) {
        auto script = std::make_unique<test::ScriptedRandom>(c.fractions);
        auto* random = script.get();
        PetEngine engine(PetKind::cat, std::move(script));
        engine.enter(PetBehavior::walk);
        EXPECT_DOUBLE_EQ(engine.timeLeft(), 5);  // halfway through 3..7
        EXPECT_NEAR(engine.targetX(), c.expectedTarget, 1e-9);
        EXPECT_EQ(random->left(), c.drawsLeft);
    }
}

TEST(PetEngine, SleepsAfterTheUserIsAwayAndStretchesOnWaking) {
    PetEngine engine(PetKind::monkey, std::make_unique<SeededRandom>(3));
    FrameFeeder feed(engine, PetKind::monkey);

    // Away for 40 s, back for a moment, away for 40 s more: no sleep.
    feed.frames(400, 0.1, true);
    // One frame with the user present breaks the idle run, so the next 40 s count from zero.
    feed.frame(0.1, false);
    feed.frames(400, 0.1, true);
    EXPECT_NE(engine.behavior(), PetBehavior::sleep);

    feed.frames(60, 0.1, true);  // now more than 45 s in a row
    ASSERT_EQ(engine.behavior(), PetBehavior::sleep);
    // Sleep has no end time of its own, and chooseNext leaves it in place.
    EXPECT_TRUE(std::isinf(engine.timeLeft()));
    engine.chooseNext();
    EXPECT_EQ(engine.behavior(), PetBehavior::sleep);
    feed.frames(100, 0.1, true);
    EXPECT_EQ(engine.behavior(), PetBehavior::sleep);
    EXPECT_GT(engine.pose().sleep, 0.99);
    EXPECT_GT(engine.pose().blink, 0.99);  // eyes shut
    EXPECT_NEAR(engine.pose().tail, 0.05, 0.01);

    // The first frame with the user back starts a 1.5 s stretch and resets the idle count.
    feed.frame(0.1, false);
    EXPECT_EQ(engine.behavior(), PetBehavior::stretch);
    EXPECT_NEAR(engine.timeLeft(), 1.5, 1e-9);
    EXPECT_EQ(engine.idleFor(), 0);
    // The waking frame already advanced 0.1 s, so this is the time just before it.
    const double wokeAt = engine.pose().time - 0.1;
    double highest = 0;
    // The loop ends when the stretch gives way, or after 3 s as a guard.
    while (engine.behavior() == PetBehavior::stretch && engine.pose().time < wokeAt + 3) {
        highest = std::max(highest, engine.pose().lift);
        feed.frame(0.1, false);
    }
    // 1.5 s of stretch plus the waking frame gives about 1.6 s, within one 0.1 s frame.
    EXPECT_NEAR(engine.pose().time - wokeAt, 1.6, 0.1 + 1e-9);
    EXPECT_NEAR(highest, 0.05, 0.002);  // the stretch rises and settles
    EXPECT_NE(engine.behavior(), PetBehavior::sleep);
}

TEST(PetEngine, RabbitHopsAndLandsWhileOthersWalkSteadily) {
    for (PetKind kind : allKinds) {
        SCOPED_TRACE(int(kind));
        // A target far to the right, never reached.
        PetEngine engine(kind,
                         std::make_unique<test::ScriptedRandom>(std::deque<double>{0.5, 0.9}));
        engine.setStage(0, 100000, 88);
        engine.setPosition(100, true);
        engine.enter(PetBehavior::walk);
        ASSERT_EQ(engine.targetX(), 90000);
        double airborne = 0, total = 0;
        int landings = 0;
        // At most 240 steps (10 s); the loop stops once the walk ends.
        for (int i = 0; i < 240 && engine.behavior() == PetBehavior::walk; ++i) {
            const double before = engine.pose().x;
            const double sineBefore = std::sin(engine.pose().stride);
            engine.step(1.0 / 24);
            const double moved = engine.pose().x - before;
            const double sine = std::sin(engine.pose().stride);
            ASSERT_GT(moved, 0);
            total += moved;
            // Distance covered while sin(stride) was positive before the step counts as airborne;
            // the rabbit must cover over 90% of its distance that way.
            if (sineBefore > 0)
                airborne += moved;
            if (kind == PetKind::rabbit) {
                // A landing is the sine crossing from positive to zero or below. Each landing must
                // squash to at least 0.8, and the walk must contain two or more.
                if (sineBefore > 0 && sine <= 0) {
                    ++landings;
                    EXPECT_GE(engine.pose().squash, 0.8);
                }
            } else {
                // Other kinds never lift at any step.
                EXPECT_EQ(engine.pose().lift, 0);
            }
        }
        if (kind == PetKind::rabbit) {
            EXPECT_GT(airborne / total, 0.9);
            EXPECT_GE(landings, 2);
        }
    }
}

TEST(PetEngine, WalkEndsExactlyOnTheTargetAndFacesTheWay) {
    PetEngine engine(PetKind::dog,
                     std::make_unique<test::ScriptedRandom>(std::deque<double>{0.5, 0.1}));
    // Range 0..1000 with fraction 0.1 puts the target at 100, which is 500 left of x 600.
    engine.setStage(0, 1000, 88);
    engine.setPosition(600, true);
    engine.enter(PetBehavior::walk);
    ASSERT_DOUBLE_EQ(engine.targetX(), 100);
    engine.step(1.0 / 24);
    // One step is enough to turn around, and the turn itself squashes.
    EXPECT_FALSE(engine.pose().facingRight);
    EXPECT_GT(engine.pose().squash, 0.7);  // the turn
    for (int i = 0; i < 400 && engine.behavior() == PetBehavior::walk; ++i)
        engine.step(1.0 / 24);
    EXPECT_EQ(engine.behavior(), PetBehavior::idle);
    // The walk must stop at exactly 100, not merely near it, and then idle.
    EXPECT_EQ(engine.pose().x, 100);
}

TEST(PetEngine, AdoptsANewKindAndKeepsInsideTheRange) {
    PetEngine engine(PetKind::cat, std::make_unique<SeededRandom>(8));
    FrameFeeder feed(engine);
    feed.frame(0.1);
    engine.enter(PetBehavior::sit);
    // Changing the kind in the next frame makes the engine adopt it and drop the sit for idle;
    // timeLeft reads 1.4 after that 0.1 s frame.
    feed.settings().kind = PetKind::turtle;
    feed.frame(0.1);
    EXPECT_EQ(engine.kind(), PetKind::turtle);
    EXPECT_EQ(engine.behavior(), PetBehavior::idle);
    EXPECT_NEAR(engine.timeLeft(), 1.4, 1e-9);

    // After the range shrinks to 300..400, the next frame moves x inside it.
    feed.settings().minX = 300;
    feed.settings().maxX = 400;
    feed.frame(0.1);
    EXPECT_GE(engine.pose().x, 300);
    EXPECT_LE(engine.pose().x, 400);

    // An inverted range collapses onto its lower end instead of misbehaving.
    feed.settings().minX = 500;
    feed.settings().maxX = 450;
    feed.frame(0.1);
    EXPECT_EQ(engine.pose().x, 500);
    engine.enter(PetBehavior::walk);
    // With the range collapsed to 500, a new walk targets 500.
    EXPECT_EQ(engine.targetX(), 500);
}

TEST(PetEngine, TurtleTucksInWhileSittingAndOthersNever) {
    for (PetKind kind : allKinds) {
        PetEngine engine(kind, std::make_unique<SeededRandom>(2));
        engine.enter(PetBehavior::sit);
        // 72 steps is 3 s of play.
        for (int i = 0; i < 72; ++i)
            engine.step(1.0 / 24);
        EXPECT_GT(engine.pose().sit, 0.99);
        if (kind == PetKind::turtle)
            EXPECT_GT(engine.pose().tuck, 0.98);
        else
            EXPECT_EQ(engine.pose().tuck, 0);
    }
}

}  // namespace
}  // namespace tesk
