#pragma once

#include "pet/PetRandom.h"
#include "preferences/PreferenceTypes.h"

#include <chrono>
#include <memory>
#include <optional>

namespace tesk {

enum class PetBehavior { idle, walk, sit, look, groom, sleep, stretch };

// Everything the artist needs for one frame. Blends run from 0 to 1.
struct PetPose {
    struct Point {
        double x = 0;
        double y = 0;
    };

    double x = 200;  // the pet's centre, in view points
    bool facingRight = true;
    double stride = 0;  // walk-cycle phase in radians
    double walk = 0;
    double lift = 0;  // vertical lift, in pet heights
    double sit = 0;
    double sleep = 0;
    double blink = 0;   // eyelid closure
    double look = 0;    // head turn, toward 1, 0 or -0.4
    double time = 0;    // engine seconds since creation
    double tail = 0.4;  // tail raise
    double squash = 0;  // impulse on turning and landing, decays to 0
    double groom = 0;
    double tuck = 0;  // withdrawal into the shell (turtle only)
    Point gaze;       // direction of the eyes
};

// What the view hands the engine on every frame.
struct PetFrame {
    std::chrono::steady_clock::time_point date;  // monotonic: wall-clock jumps must not count
    PetKind kind = PetKind::cat;                 // the preferred kind
    double height = 88;                          // the pet's height in points
    double minX = 60;                            // walkable range of the pet's centre
    double maxX = 600;
    bool userIdle = false;
};

// The pet's behaviour machine and animation state, advanced once per drawn
// frame. Deterministic apart from its random source.
class PetEngine {
public:
    using Clock = std::chrono::steady_clock;

    // User idleness (engine seconds) after which the pet falls asleep.
    static constexpr double sleepAfterIdle = 45;
    static constexpr double stretchSeconds = 1.6;
    // Engine time advances by at most this much per frame.
    static constexpr double maxFrameStep = 0.1;
    static constexpr double firstFrameStep = 1.0 / 24;

    explicit PetEngine(PetKind kind, std::unique_ptr<RandomSource> random =
                                         std::make_unique<SeededRandom>(SeededRandom::freshSeed()));

    // The frame update: adopts the kind and range, advances engine time by the
    // (capped) time since the previous frame, handles sleep and waking, picks
    // the next behaviour when the current one ends, then moves the pose.
    void update(const PetFrame& frame);

    void enter(PetBehavior behavior);
    // The next behaviour by the kind's weights; only walking may repeat
    // itself at once. Does nothing while asleep.
    void chooseNext();
    void step(double dt);

    const PetPose& pose() const { return pose_; }
    PetKind kind() const { return kind_; }
    PetBehavior behavior() const { return behavior_; }
    double timeLeft() const { return timeLeft_; }
    double targetX() const { return targetX_; }
    double idleFor() const { return idleFor_; }
    double minX() const { return minX_; }
    double maxX() const { return maxX_; }
    double height() const { return height_; }

    // The walkable range (an inverted one collapses onto `minX`) and the
    // pet's height; `x` is clamped into the range. Every frame update sets
    // them from its frame.
    void setStage(double minX, double maxX, double height);
    void setPosition(double x, bool facingRight);

private:
    void trackIdleness(bool userIdle, double dt);
    double walkStep(double dt, double strideBefore);
    void easeBlends(double moving, double dt);
    void advanceWalkCycle(double dt);
    void blinkEyes(double dt);
    void turnHead(double dt);
    void moveGaze(double dt);
    void pickWalkTarget();

    PetPose pose_;
    PetKind kind_;
    PetBehavior behavior_ = PetBehavior::idle;
    double timeLeft_ = 2;
    double targetX_ = 200;
    std::optional<Clock::time_point> lastDate_;
    double blinkIn_ = 3;
    double blinkLeft_ = 0;
    double lookTarget_ = 0;
    double lookIn_ = 0;
    double idleFor_ = 0;
    std::unique_ptr<RandomSource> random_;
    double minX_ = 60;
    double maxX_ = 600;
    double height_ = 88;
};

}  // namespace tesk
