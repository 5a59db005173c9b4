#pragma once

#include "monitors/PowerSupplies.h"
#include "monitors/Sources.h"
#include "platform/FailureLog.h"
#include "seams/PowerService.h"

#include <QString>
#include <vector>

namespace tesk {

// The machine's own battery. Charge, charging, mains power and the time left
// come from the power daemon's display device (all system batteries as one);
// health and cycle count from <sysRoot>/class/power_supply. Without the daemon
// the kernel's figures stand in for the charge and state (no time estimate).
// A figure that cannot be read keeps its previous value.
class BatteryMonitor final : public BatterySource {
public:
    // `power` may be null (no system bus).
    explicit BatteryMonitor(PowerService* power, const QString& sysRoot = QStringLiteral("/sys"));

    BatteryInfo sample() override;
    const BatteryInfo& info() const { return info_; }

private:
    void applyDisplayState(const PowerDisplayState& state);
    void applyKernelState(const std::vector<PowerSupply>& supplies);
    void applyCapacityFigures(const std::vector<PowerSupply>& supplies);

    PowerService* power_;
    const QString sysRoot_;
    BatteryInfo info_;
    FailureLog suppliesFailure_;
};

}  // namespace tesk
