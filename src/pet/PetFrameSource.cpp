/*
 * Plans pet frames ahead of time by running the engine at dates the schedule gives. It copies each
 * resulting pose into a PlannedFrame. lastDue_ remembers the last planned date, so a new batch
 * continues the schedule instead of restarting at now. The optional forced behaviour overrides the
 * engine's own choices through the idleness it reports.
 */
#include "pet/PetFrameSource.h"

#include <algorithm>

namespace tesk {

PetFrameSource::Due PetFrameSource::due(Clock::time_point frame, Clock::time_point now) {
    // A frame more than kOverdue in the past is overdue; one more than kEarly ahead is later;
    // anything between is due now.
    if (now - frame > kOverdue)
        return Due::overdue;
    if (frame > now + kEarly)
        return Due::later;
    return Due::now;
}

PetFrameSource::PetFrameSource(PetKind kind, std::optional<PetBehavior> forced)
    : engine_(kind), schedule_(engine_), forced_(forced) {}

PetFrameSource::PetFrameSource(PetKind kind, std::unique_ptr<RandomSource> random,
                               std::optional<PetBehavior> forced)
    : engine_(kind, std::move(random)), schedule_(engine_), forced_(forced) {}

bool PetFrameSource::following(bool framesWaiting, Clock::time_point now) const {
    // A default time point means nothing has been planned yet, so planning starts at `now`.
    return framesWaiting || (lastDue_ != Clock::time_point{} && now - lastDue_ <= kOverdue);
}

PetFrameSource::Clock::time_point PetFrameSource::firstDue(bool framesWaiting,
                                                           Clock::time_point now) const {
    return following(framesWaiting, now) ? schedule_.nextFrame(lastDue_) : now;
}

bool PetFrameSource::userIdle(bool idle) {
    // Forced sleep always reports the user as idle, since reporting activity would make the engine
    // wake the pet into a stretch.
    if (forced_ == PetBehavior::sleep) {
        if (engine_.behavior() != PetBehavior::sleep)
            engine_.enter(PetBehavior::sleep);
        return true;
    }
    // Forced walk re-enters walking whenever the engine has left it, for instance after arriving
    // and turning idle.
    if (forced_ == PetBehavior::walk && engine_.behavior() != PetBehavior::walk)
        engine_.enter(PetBehavior::walk);
    return idle;
}

std::vector<PlannedFrame> PetFrameSource::plan(Clock::time_point first, const PetStage& stage,
                                               int count) {
    // Set before the loop so every nextFrame() and framesPerSecond() in this batch uses the
    // stage's rate.
    schedule_.setLowFrequency(stage.lowFrequency);
    std::vector<PlannedFrame> frames;
    frames.reserve(std::size_t(std::max(count, 0)));
    Clock::time_point due = first;
    for (int i = 0; i < count; ++i) {
        PetFrame update;
        update.date = due;
        update.kind = stage.kind;
        update.height = stage.height;
        update.minX = stage.minX;
        update.maxX = stage.maxX;
        update.userIdle = userIdle(stage.userIdle);
        engine_.update(update);
        frames.push_back({due, schedule_.framesPerSecond(), engine_.pose()});
        lastDue_ = due;
        due = schedule_.nextFrame(due);
    }
    return frames;
}

}  // namespace tesk
