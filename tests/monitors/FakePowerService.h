#pragma once

#include "seams/PowerService.h"

namespace tesk::test {

// The power daemon as a test wants it; nullopt answers stand for a daemon
// that cannot be asked.
struct FakePowerService final : PowerService {
    std::optional<PowerDisplayState> display;
    std::optional<std::vector<PowerDevice>> deviceList = std::vector<PowerDevice>{};

    std::optional<PowerDisplayState> displayState() override { return display; }
    std::optional<std::vector<PowerDevice>> devices() override { return deviceList; }
};

}  // namespace tesk::test
