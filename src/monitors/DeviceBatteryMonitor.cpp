/*
 * Lists the batteries of peripheral devices from two readings: the power daemon's device list and
 * the kernel's power-supply entries. Entries are merged by name, with the daemon's entry winning,
 * then sorted by name. Each reading keeps its last successful list and returns it when a read
 * fails, and mutex_ serialises sample calls, which update those stored lists.
 */
#include "monitors/DeviceBatteryMonitor.h"

#include "monitors/PowerSupplies.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// Levels outside 1 to 100 are left out, so a device reading 0 % is not listed.
bool isListedLevel(long percent) {
    return percent >= 1 && percent <= 100;
}

// Devices that power the machine belong to BatteryMonitor and are skipped here.
bool powersTheMachine(const PowerDevice& device) {
    return device.powerSupply || device.kind == std::uint32_t(PowerDeviceKind::linePower);
}

}  // namespace

DeviceBatteryMonitor::DeviceBatteryMonitor(PowerService* power, const QString& sysRoot)
    : power_(power), sysRoot_(sysRoot) {}

std::vector<DeviceBattery> DeviceBatteryMonitor::sample() {
    const std::lock_guard lock(mutex_);
    QSet<QString> seen;
    std::vector<DeviceBattery> result;
    // The daemon's list is walked first, so its entry wins for a name both report; two devices
    // with the same name, such as two unnamed "Device" entries, collapse into one.
    for (const auto& source : {sampleDaemon(), sampleKernel()}) {
        for (const DeviceBattery& device : source) {
            if (seen.contains(device.name))
                continue;
            seen.insert(device.name);
            result.push_back(device);
        }
    }
    std::stable_sort(
        result.begin(), result.end(),
        [](const DeviceBattery& a, const DeviceBattery& b) { return a.name < b.name; });
    return result;
}

std::vector<DeviceBattery> DeviceBatteryMonitor::sampleDaemon() {
    if (!power_)
        return {};
    const auto devices = power_->devices();
    // A failed query keeps the previous list rather than dropping every device.
    if (!devices)
        return lastDaemon_;
    std::vector<DeviceBattery> found;
    for (const PowerDevice& device : *devices) {
        if (powersTheMachine(device) || !device.isPresent)
            continue;
        // Rounded before the range check: 0.4 % becomes 0 and is left out.
        const long percent = std::lround(device.percentage);
        if (!isListedLevel(percent))
            continue;
        const QString name = device.model.isEmpty() ? QStringLiteral("Device") : device.model;
        found.push_back({name, int(percent)});
    }
    lastDaemon_ = found;
    return found;
}

std::vector<DeviceBattery> DeviceBatteryMonitor::sampleKernel() {
    const auto supplies = readPowerSupplies(sysRoot_);
    if (!supplies)
        return lastKernel_;
    std::vector<DeviceBattery> found;
    for (const PowerSupply& supply : *supplies) {
        // Only peripherals that report a capacity within 1 to 100 are listed.
        if (!supply.isPeripheral() || !supply.capacity || !isListedLevel(long(*supply.capacity)))
            continue;
        const QString name = supply.modelName.empty() ? QStringLiteral("Device")
                                                      : QString::fromStdString(supply.modelName);
        found.push_back({name, int(*supply.capacity)});
    }
    lastKernel_ = found;
    return found;
}

}  // namespace tesk
