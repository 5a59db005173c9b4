/*
 * Picks a frame rate from the low-frequency flag and the engine's pose, then turns it into the
 * interval, the next frame's time and the wait that remains.
 */
#include "pet/PetSchedule.h"

namespace tesk {

int PetSchedule::framesPerSecond() const {
    if (lowFrequency_)
        return 4;
    const PetPose& pose = engine_.pose();
    if (pose.sleep > 0.8)
        return 6;
    if (pose.walk > 0.05)
        return 24;
    return 12;
}

// At 24 frames per second this is one second over 24, about 41.7 ms, truncated to the clock's
// tick.
PetSchedule::Clock::duration PetSchedule::frameInterval() const {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0) /
                                                       framesPerSecond());
}

PetSchedule::Clock::time_point PetSchedule::nextFrame(Clock::time_point frame) const {
    return frame + frameInterval();
}

PetSchedule::Clock::duration PetSchedule::delay(Clock::time_point frame,
                                                Clock::time_point now) const {
    const Clock::duration wait = nextFrame(frame) - now;
    return wait > Clock::duration::zero() ? wait : Clock::duration::zero();
}

}  // namespace tesk
