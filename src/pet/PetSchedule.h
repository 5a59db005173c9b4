#pragma once

#include "pet/PetEngine.h"

#include <chrono>

namespace tesk {

// The pet's frame clock: how soon the next frame is due, decided anew after
// every frame from what the pet is doing.
class PetSchedule {
public:
    using Clock = std::chrono::steady_clock;

    explicit PetSchedule(const PetEngine& engine) : engine_(engine) {}

    // Set while the screen is locked or blanked: nobody watches closely.
    void setLowFrequency(bool low) { lowFrequency_ = low; }
    bool lowFrequency() const { return lowFrequency_; }

    // 4 in low-frequency mode, else 6 asleep, 24 walking, 12 otherwise.
    int framesPerSecond() const;
    Clock::duration frameInterval() const;
    // The date of the frame after the one drawn at `frame`.
    Clock::time_point nextFrame(Clock::time_point frame) const;
    // How long a timer started at `now` waits for that frame; zero when it
    // is already due.
    Clock::duration delay(Clock::time_point frame, Clock::time_point now) const;

private:
    const PetEngine& engine_;
    bool lowFrequency_ = false;
};

}  // namespace tesk
