#pragma once

#include "pet/PetEngine.h"
#include "pet/PetSchedule.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace tesk {

// Where the pet stands and what it is told while frames are planned.
struct PetStage {
    PetKind kind = PetKind::cat;  // the preferred kind
    double height = 88;           // in points
    double minX = 60;             // walkable range of the pet's centre
    double maxX = 600;
    bool userIdle = false;
    bool lowFrequency = false;  // the screen rests: nobody watches closely
};

// A frame to be drawn: the pet's pose at the date it is due.
struct PlannedFrame {
    PetEngine::Clock::time_point due;
    int framesPerSecond = 0;  // the pace after it
    PetPose pose;
};

// The pet's frames as dates and poses, with no drawing and no GUI: the
// engine is moved on through each frame at the date it is due, as if it were
// drawn then, and the schedule spaces the frames at the pace of what the pet
// does. A behaviour may be forced on the pet (for measurements): it is
// entered again whenever the engine leaves it.
class PetFrameSource {
public:
    using Clock = PetEngine::Clock;

    // Frames planned at a time.
    static constexpr int kFramesAhead = 8;
    // Frames later than this are not shown late but let go.
    static constexpr std::chrono::milliseconds kOverdue{250};
    // How early a frame may be shown.
    static constexpr std::chrono::milliseconds kEarly{2};

    // What is to be done with a frame at `now`: wait for it, show it, or let
    // it (and those after it) go.
    enum class Due { later, now, overdue };
    static Due due(Clock::time_point frame, Clock::time_point now);

    explicit PetFrameSource(PetKind kind, std::optional<PetBehavior> forced = std::nullopt);
    PetFrameSource(PetKind kind, std::unique_ptr<RandomSource> random,
                   std::optional<PetBehavior> forced = std::nullopt);

    PetEngine& engine() { return engine_; }
    const PetEngine& engine() const { return engine_; }
    const PetSchedule& schedule() const { return schedule_; }

    // Whether the next frames follow those planned before (some still wait
    // to be shown, or the last was due a moment ago) or start anew from now.
    bool following(bool framesWaiting, Clock::time_point now) const;
    // The date of the first of the next frames.
    Clock::time_point firstDue(bool framesWaiting, Clock::time_point now) const;
    // Moves the engine on through `count` frames, the first due at `first`.
    std::vector<PlannedFrame> plan(Clock::time_point first, const PetStage& stage,
                                   int count = kFramesAhead);
    // Frames planned are let go: the next start anew.
    void restart() { lastDue_ = {}; }
    // Of the last frame planned; the epoch after a restart.
    Clock::time_point lastDue() const { return lastDue_; }

private:
    bool userIdle(bool idle);

    PetEngine engine_;
    PetSchedule schedule_;
    std::optional<PetBehavior> forced_;
    Clock::time_point lastDue_;
};

}  // namespace tesk
