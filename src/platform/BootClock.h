#pragma once

#include <optional>

namespace tesk {

// Seconds since the machine booted, sleep included. It never jumps with the
// wall clock, so uptime and rates taken over it stay sound across time
// changes and suspend.
class BootClock {
public:
    virtual ~BootClock() = default;
    // nullopt when the clock cannot be read.
    virtual std::optional<double> secondsSinceBoot() const = 0;
};

// CLOCK_BOOTTIME.
class SystemBootClock final : public BootClock {
public:
    std::optional<double> secondsSinceBoot() const override;
};

class ManualBootClock final : public BootClock {
public:
    explicit ManualBootClock(double start = 0) : seconds_(start) {}
    std::optional<double> secondsSinceBoot() const override { return seconds_; }
    void set(std::optional<double> seconds) { seconds_ = seconds; }
    void advance(double seconds) { *seconds_ += seconds; }

private:
    std::optional<double> seconds_;
};

}  // namespace tesk
