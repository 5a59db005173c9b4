#pragma once

// What the battery monitors read from the power daemon. The records carry the
// daemon's own units (seconds, percent as a double) so that rounding and
// filtering stay in the monitors.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tesk {

// Device kinds and charge states as the power daemon numbers them.
enum class PowerDeviceKind : std::uint32_t { unknown = 0, linePower = 1, battery = 2, ups = 3 };
enum class PowerChargeState : std::uint32_t {
    unknown = 0,
    charging = 1,
    discharging = 2,
    empty = 3,
    fullyCharged = 4,
    pendingCharge = 5,
    pendingDischarge = 6,
};

// The composite "display device" (all system batteries as one) and whether
// the machine runs on battery.
struct PowerDisplayState {
    bool onBattery = false;
    bool isPresent = false;
    std::uint32_t kind = 0;
    std::uint32_t state = 0;
    double percentage = 0;
    std::int64_t secondsToEmpty = 0;  // 0 when unknown
    std::int64_t secondsToFull = 0;   // 0 when unknown

    friend bool operator==(const PowerDisplayState&, const PowerDisplayState&) = default;
};

// One device the daemon knows: a system battery, line power, or a peripheral.
struct PowerDevice {
    QString model;
    QString nativePath;
    std::uint32_t kind = 0;
    bool powerSupply = false;  // powers the machine itself
    bool isPresent = false;
    double percentage = 0;

    friend bool operator==(const PowerDevice&, const PowerDevice&) = default;
};

class PowerService {
public:
    virtual ~PowerService() = default;
    // nullopt when the daemon cannot be asked (not running, no bus, time-out).
    virtual std::optional<PowerDisplayState> displayState() = 0;
    // May be called on a worker thread.
    virtual std::optional<std::vector<PowerDevice>> devices() = 0;
};

}  // namespace tesk
