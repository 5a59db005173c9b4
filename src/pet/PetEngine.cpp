/*
 * Runs the pet as a timed state machine with weighted random choices, and eases every pose blend
 * toward its target each frame. update() first adopts the frame's kind and range, then turns the
 * frame date into a capped step. It tracks user idleness and picks a new behaviour when timeLeft_
 * runs out, then calls step(). step() runs the movement, blend, walk-cycle, blink, head, gaze and
 * tail updates in that fixed order on the shared pose_. Every random duration, target and choice
 * comes from the one injected random source.
 */
#include "pet/PetEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace tesk {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double unending = std::numeric_limits<double>::infinity();

struct Weighted {
    PetBehavior behavior;
    double weight;
};

struct KindTraits {
    double restLow, restHigh;  // idle and sit durations
    double walkLow, walkHigh;
    double walkSpeed;   // heights per second
    double strideRate;  // radians per second at full walk
    double tailAtRest;
    std::array<Weighted, 5> weights;  // walk, idle, sit, look, groom
};

// Arguments in the order of the fields, then the five weights.
constexpr KindTraits makeTraits(double restLow, double restHigh, double walkLow, double walkHigh,
                                double speed, double strideRate, double tail, double walk,
                                double idle, double sit, double look, double groom) {
    return {restLow,
            restHigh,
            walkLow,
            walkHigh,
            speed,
            strideRate,
            tail,
            {{{PetBehavior::walk, walk},
              {PetBehavior::idle, idle},
              {PetBehavior::sit, sit},
              {PetBehavior::look, look},
              {PetBehavior::groom, groom}}}};
}

const KindTraits& traits(PetKind kind) {
    // Rows follow PetKind's order, as the trailing comments name them. A zero groom weight means
    // dogs and turtles never groom.
    static constexpr std::array<KindTraits, 5> table{
        makeTraits(4, 12, 3, 7, 0.55, 7, 0.35, 0.38, 0.18, 0.22, 0.12, 0.10),   // cat
        makeTraits(2, 6, 3, 7, 0.75, 8.5, 0.7, 0.50, 0.20, 0.15, 0.15, 0),      // dog
        makeTraits(3, 8, 3, 7, 0.6, 6.5, 0.35, 0.42, 0.18, 0.20, 0.14, 0.06),   // monkey
        makeTraits(5, 16, 6, 14, 0.12, 2.2, 0.35, 0.45, 0.25, 0.20, 0.10, 0),   // turtle
        makeTraits(2, 7, 1.5, 4, 0.95, 5, 0.35, 0.40, 0.22, 0.18, 0.14, 0.06),  // rabbit
    };
    return table[std::size_t(kind)];
}

// Moves `value` toward `target` by the share rate × dt (at most all the way).
void ease(double& value, double target, double rate, double dt) {
    // Example: rate 2 and dt 0.1 close 20% of the gap. A long dt caps the share at 1, so the value
    // lands on the target but never overshoots it.
    value += std::min(rate * dt, 1.0) * (target - value);
}

}  // namespace

PetEngine::PetEngine(PetKind kind, std::unique_ptr<RandomSource> random)
    : kind_(kind), random_(std::move(random)) {
    if (!random_)
        random_ = std::make_unique<SeededRandom>(SeededRandom::freshSeed());
}

void PetEngine::setPosition(double x, bool facingRight) {
    pose_.x = std::clamp(x, minX_, maxX_);
    pose_.facingRight = facingRight;
}

void PetEngine::setStage(double minX, double maxX, double height) {
    height_ = height;
    minX_ = minX;
    // An inverted range would make every clamp and walk target undefined.
    maxX_ = std::max(maxX, minX);
    pose_.x = std::clamp(pose_.x, minX_, maxX_);
}

void PetEngine::update(const PetFrame& frame) {
    // A kind change abandons the current behaviour and settles into idle for 1.5 s.
    if (frame.kind != kind_) {
        kind_ = frame.kind;
        behavior_ = PetBehavior::idle;
        timeLeft_ = 1.5;
    }
    setStage(frame.minX, frame.maxX, frame.height);

    double dt = firstFrameStep;
    if (lastDate_) {
        const double elapsed = std::chrono::duration<double>(frame.date - *lastDate_).count();
        // A gap of 0.5 s counts as 0.1; a date earlier than the last one counts as 0, so time
        // never runs backward.
        dt = std::clamp(elapsed, 0.0, maxFrameStep);
    }
    lastDate_ = frame.date;
    pose_.time += dt;

    trackIdleness(frame.userIdle, dt);
    timeLeft_ -= dt;
    if (timeLeft_ <= 0)
        chooseNext();
    step(dt);
}

void PetEngine::trackIdleness(bool userIdle, double dt) {
    if (userIdle) {
        idleFor_ += dt;
        // Sleep sets timeLeft_ to infinity, so chooseNext() never ends it. Only user activity
        // does, by turning it into a 1.6 s stretch.
        if (idleFor_ > sleepAfterIdle && behavior_ != PetBehavior::sleep) {
            behavior_ = PetBehavior::sleep;
            timeLeft_ = unending;
        }
        return;
    }
    idleFor_ = 0;
    if (behavior_ == PetBehavior::sleep) {
        behavior_ = PetBehavior::stretch;
        timeLeft_ = stretchSeconds;
    }
}

void PetEngine::enter(PetBehavior behavior) {
    behavior_ = behavior;
    const KindTraits& kind = traits(kind_);
    switch (behavior) {
        case PetBehavior::idle:
            // Idle lasts 0.6 of the kind's rest range; for a cat that is 2.4 to 7.2 s.
            timeLeft_ = random_->closed(kind.restLow, kind.restHigh) * 0.6;
            break;
        case PetBehavior::walk:
            timeLeft_ = random_->closed(kind.walkLow, kind.walkHigh);
            pickWalkTarget();
            break;
        case PetBehavior::sit:
            timeLeft_ = random_->closed(kind.restLow, kind.restHigh);
            break;
        case PetBehavior::look:
            timeLeft_ = random_->closed(2, 5);
            // Zero makes the next turnHead() pick a head direction at once.
            lookIn_ = 0;
            break;
        case PetBehavior::groom:
            timeLeft_ = random_->closed(2.5, 5);
            break;
        case PetBehavior::sleep:
            timeLeft_ = unending;
            break;
        case PetBehavior::stretch:
            timeLeft_ = stretchSeconds;
            break;
    }
}

void PetEngine::pickWalkTarget() {
    // Example: height 88 and range 60 to 600 give min(220, 189) = 189. After six draws that all
    // land closer, the last draw is kept anyway.
    const double minDistance = std::min(height_ * 2.5, (maxX_ - minX_) * 0.35);
    for (int draw = 1; draw <= 6; ++draw) {
        targetX_ = random_->closed(minX_, maxX_);
        if (std::abs(targetX_ - pose_.x) > minDistance)
            return;
    }
}

void PetEngine::chooseNext() {
    if (behavior_ == PetBehavior::sleep)
        return;
    std::array<Weighted, 5> weights = traits(kind_).weights;
    double sum = 0;
    for (Weighted& entry : weights) {
        // Zeroing the current behaviour's weight stops it from repeating. Stretch has no weight,
        // so all five behaviours are open after it.
        if (entry.behavior == behavior_ && behavior_ != PetBehavior::walk)
            entry.weight = 0;
        sum += entry.weight;
    }
    double r = random_->halfOpen(0, sum);
    // Rounding in the subtractions can leave a draw just below the sum
    // unmatched; it belongs to the last entry that can be chosen.
    std::optional<PetBehavior> chosen;
    for (const Weighted& entry : weights) {
        if (entry.weight <= 0)
            continue;
        chosen = entry.behavior;
        // Example for a cat leaving idle: sum 0.82 and r = 0.5. Walk takes 0.38, leaving 0.12;
        // sit's 0.22 takes it below zero, so sit is chosen.
        r -= entry.weight;
        if (r < 0)
            break;
    }
    enter(chosen.value_or(PetBehavior::idle));
}

void PetEngine::step(double dt) {
    // Captured before advanceWalkCycle() moves the stride, so the rabbit's hop follows the
    // previous frame's phase.
    const double strideBefore = pose_.stride;
    const double moving = behavior_ == PetBehavior::walk ? walkStep(dt, strideBefore) : 0.0;
    easeBlends(moving, dt);
    advanceWalkCycle(dt);
    if (behavior_ == PetBehavior::stretch)
        pose_.lift = 0.05 * std::sin(pi * (1 - timeLeft_ / stretchSeconds));
    blinkEyes(dt);
    turnHead(dt);
    moveGaze(dt);

    double tailTarget = traits(kind_).tailAtRest;
    if (behavior_ == PetBehavior::walk)
        tailTarget = 1;
    else if (behavior_ == PetBehavior::sleep)
        tailTarget = 0.05;
    ease(pose_.tail, tailTarget, 2, dt);
}

// One frame of walking toward the target; returns the "moving" blend target.
double PetEngine::walkStep(double dt, double strideBefore) {
    const bool toRight = targetX_ > pose_.x;
    if (toRight != pose_.facingRight) {
        pose_.facingRight = toRight;
        // Turning sets a full squash impulse, which easeBlends() then decays.
        pose_.squash = 1;
    }
    // Example: a cat at height 88 with dt 0.1 covers about 4.84 points per frame at full walk.
    const double speed = traits(kind_).walkSpeed * height_ * dt;
    // Arrival within 1.5 frame-steps snaps onto the target and switches to idle. The blend target
    // is still 1 for this frame.
    if (std::abs(targetX_ - pose_.x) <= 1.5 * speed) {
        pose_.x = targetX_;
        enter(PetBehavior::idle);
        return 1;
    }
    double hop = 1;
    if (kind_ == PetKind::rabbit)
        hop = std::sin(strideBefore) > 0 ? 1.4 : 0.05;
    // The 0.2 floor gets the pet moving while the walk blend is still rising from zero.
    const double distance = speed * hop * std::max(pose_.walk, 0.2);
    pose_.x += toRight ? distance : -distance;
    return 1;
}

void PetEngine::easeBlends(double moving, double dt) {
    const bool sitting = behavior_ == PetBehavior::sit || behavior_ == PetBehavior::groom;
    const bool asleep = behavior_ == PetBehavior::sleep;
    // Only the turtle tucks in, and only while sitting or asleep; grooming sets the sit blend but
    // not the tuck.
    const bool tucked = kind_ == PetKind::turtle && (behavior_ == PetBehavior::sit || asleep);
    ease(pose_.walk, moving, 5, dt);
    ease(pose_.sit, sitting ? 1 : 0, 2.2, dt);
    ease(pose_.sleep, asleep ? 1 : 0, 1.1, dt);
    ease(pose_.tuck, tucked ? 1 : 0, 1.6, dt);
    ease(pose_.squash, 0, 6, dt);
    ease(pose_.groom, behavior_ == PetBehavior::groom ? 1 : 0, 3, dt);
}

void PetEngine::advanceWalkCycle(double dt) {
    if (pose_.walk > 0.02) {
        const double sineBefore = std::sin(pose_.stride);
        // The stride advances in proportion to the walk blend, so legs slow as walking fades.
        pose_.stride += pose_.walk * traits(kind_).strideRate * dt;
        if (kind_ != PetKind::rabbit) {
            pose_.lift = 0;
            return;
        }
        const double sine = std::sin(pose_.stride);
        pose_.lift = pose_.walk * std::max(sine, 0.0) * 0.22;
        // The moment the sine crosses from positive to zero or below is the landing; it squashes
        // by at least 0.8.
        if (sineBefore > 0 && sine <= 0)
            pose_.squash = std::max(pose_.squash, 0.8);
        return;
    }
    // Once stopped, the stride settles on the nearest multiple of pi, where its sine is 0.
    ease(pose_.stride, std::round(pose_.stride / pi) * pi, 6, dt);
    ease(pose_.lift, 0, 6, dt);
}

void PetEngine::blinkEyes(double dt) {
    blinkIn_ -= dt;
    if (blinkIn_ <= 0) {
        blinkLeft_ = 0.12;
        // A blink lasts 0.12 s and comes every 2.2 to 6.5 s. Outside blinks, the lids follow the
        // sleep blend, so they close as the pet dozes.
        blinkIn_ = random_->closed(2.2, 6.5);
    }
    if (blinkLeft_ > 0) {
        blinkLeft_ -= dt;
        ease(pose_.blink, 1, 30, dt);
    } else {
        ease(pose_.blink, pose_.sleep, 14, dt);
    }
}

void PetEngine::turnHead(double dt) {
    if (behavior_ == PetBehavior::look) {
        lookIn_ -= dt;
        if (lookIn_ <= 0) {
            static constexpr std::array<double, 4> targets{1, 0, 1, -0.4};
            // The target list holds 1 twice, so turning fully is twice as likely. The min keeps
            // the index in range even if a draw reaches the upper end.
            const auto index = std::min<std::size_t>(
                std::size_t(random_->halfOpen(0, double(targets.size()))), targets.size() - 1);
            lookTarget_ = targets[index];
            lookIn_ = 0.8 + random_->closed(0, 1);
        }
    } else {
        lookTarget_ = 0;
    }
    ease(pose_.look, lookTarget_, 4, dt);
}

void PetEngine::moveGaze(double dt) {
    PetPose::Point target;
    // From half asleep on, the target stays (0, 0), so the eyes drift to centre.
    if (pose_.sleep < 0.5) {
        const double t = pose_.time;
        const double wander = 0.35 * std::sin(0.5 * t) + 0.2 * std::sin(0.17 * t + 1.1);
        // Gaze looks forward, further when walking; the slow wander fades out with walking.
        // Turning the head pulls the gaze back by 0.55 of the turn. Example: full walk and no turn
        // give x = 0.7.
        target.x = 0.35 + 0.35 * pose_.walk + (1 - pose_.walk) * 0.6 * wander - 0.55 * pose_.look;
        target.y = 0.18 * pose_.sit + 0.12 * std::sin(0.31 * t);
    }
    ease(pose_.gaze.x, target.x, 2.5, dt);
    ease(pose_.gaze.y, target.y, 2.5, dt);
}

}  // namespace tesk
