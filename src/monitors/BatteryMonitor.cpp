/*
 * Builds the machine battery's BatteryInfo on each sample: the kernel's power-supply list is
 * re-read every time, with read failures reported through a FailureLog, then charge and power
 * state come from the daemon's display device when it answers, otherwise from the first kernel
 * system battery. Health and cycle count are overlaid last, and only while a battery is present.
 * info_ persists between samples, so any field a step does not set keeps its previous value.
 */
#include "monitors/BatteryMonitor.h"

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

int roundedPercent(double value) {
    return int(std::clamp<long>(std::lround(value), 0, 100));
}

// lround rounds halves away from zero: 5430 s is 90.5 minutes, reported as 91.
int roundedMinutes(std::int64_t seconds) {
    return int(std::lround(double(seconds) / 60.0));
}

std::vector<PowerSupply> systemBatteries(const std::vector<PowerSupply>& supplies) {
    std::vector<PowerSupply> batteries;
    std::copy_if(supplies.begin(), supplies.end(), std::back_inserter(batteries),
                 [](const PowerSupply& s) { return s.isSystemBattery(); });
    return batteries;
}

struct Capacity {
    double full = 0;
    double design = 0;
    bool inEnergy = false;  // µWh rather than µAh
};

// Prefers the energy pair (µWh) and falls back to the charge pair (µAh); a design figure of 0 or
// less rejects the pair, which keeps the division in healthOf away from zero.
std::optional<Capacity> capacityOf(const PowerSupply& battery) {
    if (battery.energyFull && battery.energyFullDesign && *battery.energyFullDesign > 0)
        return Capacity{double(*battery.energyFull), double(*battery.energyFullDesign), true};
    if (battery.chargeFull && battery.chargeFullDesign && *battery.chargeFullDesign > 0)
        return Capacity{double(*battery.chargeFull), double(*battery.chargeFullDesign), false};
    return std::nullopt;
}

// Full-charge capacity as a percentage of the design capacity. Several
// batteries are weighed by their design capacity when they share a unit.
std::optional<int> healthOf(const std::vector<PowerSupply>& batteries) {
    std::vector<Capacity> capacities;
    for (const PowerSupply& battery : batteries) {
        if (const auto capacity = capacityOf(battery))
            capacities.push_back(*capacity);
    }
    if (capacities.empty())
        return std::nullopt;
    // Capacities are summed only when every battery reports in the same unit, since µWh and µAh
    // cannot be added.
    const bool oneUnit = std::all_of(capacities.begin(), capacities.end(), [&](const Capacity& c) {
        return c.inEnergy == capacities.front().inEnergy;
    });
    // With mixed units only the first battery's figures are used. With one unit, two batteries at
    // 40 of 50 and 45 of 50 sum to 85 of 100, giving 85.
    Capacity total = capacities.front();
    if (oneUnit) {
        total = {};
        for (const Capacity& c : capacities) {
            total.full += c.full;
            total.design += c.design;
        }
    }
    return int(std::lround(total.full / total.design * 100.0));
}

}  // namespace

BatteryMonitor::BatteryMonitor(PowerService* power, const QString& sysRoot)
    : power_(power),
      sysRoot_(sysRoot),
      suppliesFailure_(monitorsLog(), QStringLiteral("Cannot list power supplies in ") + sysRoot +
                                          QStringLiteral("/class/power_supply")) {}

BatteryInfo BatteryMonitor::sample() {
    const auto supplies = readPowerSupplies(sysRoot_);
    if (supplies)
        suppliesFailure_.succeeded();
    else
        suppliesFailure_.failed(QStringLiteral("unreadable"));

    // A null service, or a daemon with no display state, falls through to the kernel figures; with
    // neither source info_ keeps its charge and state unchanged.
    const auto state = power_ ? power_->displayState() : std::nullopt;
    if (state)
        applyDisplayState(*state);
    else if (supplies)
        applyKernelState(*supplies);
    // Placed after the state step because that step decides isPresent.
    if (supplies && info_.isPresent)
        applyCapacityFigures(*supplies);
    return info_;
}

void BatteryMonitor::applyDisplayState(const PowerDisplayState& state) {
    // Only a battery or UPS display device counts; any other kind marks the battery absent.
    const bool hasBattery = state.kind == std::uint32_t(PowerDeviceKind::battery) ||
                            state.kind == std::uint32_t(PowerDeviceKind::ups);
    if (!state.isPresent || !hasBattery) {
        // Only isPresent changes here; the earlier percentage and other fields stay in info_.
        info_.isPresent = false;
        return;
    }
    info_.isPresent = true;
    info_.percentage = roundedPercent(state.percentage);
    info_.isCharging = state.state == std::uint32_t(PowerChargeState::charging);
    info_.isPluggedIn = !state.onBattery;
    // The daemon says 0 while it has no estimate yet.
    if (info_.isCharging && state.secondsToFull > 0)
        info_.minutesRemaining = roundedMinutes(state.secondsToFull);
    else if (state.secondsToEmpty > 0)
        info_.minutesRemaining = roundedMinutes(state.secondsToEmpty);
    else
        info_.minutesRemaining.reset();
}

void BatteryMonitor::applyKernelState(const std::vector<PowerSupply>& supplies) {
    const auto batteries = systemBatteries(supplies);
    if (batteries.empty()) {
        info_.isPresent = false;
        return;
    }
    // Only the first system battery supplies the charge and status.
    const PowerSupply& battery = batteries.front();
    info_.isPresent = true;
    if (battery.capacity)
        info_.percentage = roundedPercent(double(*battery.capacity));
    info_.isCharging = battery.status == "Charging";
    bool anyMains = false;
    bool mainsOnline = false;
    for (const PowerSupply& supply : supplies) {
        // A mains supply is anything that is neither a battery nor a peripheral and has an online
        // figure; any one of them online means plugged in.
        if (supply.type != "Battery" && !supply.isPeripheral() && supply.online) {
            anyMains = true;
            mainsOnline = mainsOnline || *supply.online;
        }
    }
    // With no such supply, any status other than "Discharging" (for example "Full") counts as
    // plugged in.
    info_.isPluggedIn = anyMains ? mainsOnline : battery.status != "Discharging";
    // The kernel path gives no time estimate.
    info_.minutesRemaining.reset();
}

void BatteryMonitor::applyCapacityFigures(const std::vector<PowerSupply>& supplies) {
    const auto batteries = systemBatteries(supplies);
    // When no battery yields a usable capacity pair, the previous health stays.
    if (const auto health = healthOf(batteries))
        info_.health = *health;
    // Firmware without a cycle counter reports 0; a count of 0 is not
    // told apart from that.
    for (const PowerSupply& battery : batteries) {
        // The first system battery with a positive count wins; if none has one, the previous count
        // stays.
        if (battery.cycleCount && *battery.cycleCount > 0) {
            info_.cycleCount = int(*battery.cycleCount);
            break;
        }
    }
}

}  // namespace tesk
