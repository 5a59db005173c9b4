#pragma once

#include "monitors/Sources.h"
#include "seams/PowerService.h"

#include <QString>
#include <mutex>
#include <vector>

namespace tesk {

// Batteries of peripherals (mice, keyboards, headsets, pens, phones): the
// power daemon's devices that do not power the machine, then the kernel's
// supplies of scope "Device". When both report a name, the daemon's wins;
// the list is sorted by name (upper case before lower case), levels outside
// 1 to 100 are left out.
//
// Each of the two sources keeps its last list while it cannot be read (the
// daemon does not answer, the kernel folder cannot be listed); a device that
// is gone from a source that answered is gone from the list.
class DeviceBatteryMonitor final : public DeviceBatterySource {
public:
    // `power` may be null (no system bus).
    explicit DeviceBatteryMonitor(PowerService* power,
                                  const QString& sysRoot = QStringLiteral("/sys"));

    // Blocks on the bus; called on a worker thread, one call at a time.
    std::vector<DeviceBattery> sample() override;

private:
    std::vector<DeviceBattery> sampleDaemon();
    std::vector<DeviceBattery> sampleKernel();

    PowerService* power_;
    const QString sysRoot_;
    std::mutex mutex_;
    std::vector<DeviceBattery> lastDaemon_;
    std::vector<DeviceBattery> lastKernel_;
};

}  // namespace tesk
