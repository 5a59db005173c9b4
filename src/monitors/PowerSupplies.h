#pragma once

// The kernel's view of the power supplies in <sysRoot>/class/power_supply.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tesk {

struct PowerSupply {
    std::string name;    // the folder, e.g. "BAT0", "hidpp_battery_0"
    std::string type;    // "Battery", "Mains", "USB", ...
    std::string scope;   // "Device" for peripherals; empty or "System" otherwise
    std::string status;  // "Charging", "Discharging", "Full", ...
    std::string modelName;
    std::optional<bool> online;
    std::optional<std::int64_t> capacity;  // percent
    std::optional<std::int64_t> cycleCount;
    std::optional<std::int64_t> energyFull;
    std::optional<std::int64_t> energyFullDesign;
    std::optional<std::int64_t> chargeFull;
    std::optional<std::int64_t> chargeFullDesign;

    bool isSystemBattery() const { return type == "Battery" && scope != "Device"; }
    bool isPeripheral() const { return scope == "Device"; }
};

// Every supply, by folder name; nullopt when the folder cannot be listed.
std::optional<std::vector<PowerSupply>> readPowerSupplies(const QString& sysRoot);

}  // namespace tesk
