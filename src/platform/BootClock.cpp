#include "platform/BootClock.h"

#include <ctime>

namespace tesk {

std::optional<double> SystemBootClock::secondsSinceBoot() const {
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return std::nullopt;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace tesk
