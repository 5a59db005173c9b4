#pragma once

#include "monitors/Sources.h"
#include "platform/BootClock.h"
#include "platform/FailureLog.h"

#include <QString>
#include <string>

namespace tesk {

// Capacity and free space of the volume holding `volumePath` (statvfs), and
// the time since boot from the boot clock.
class DiskUptimeMonitor final : public DiskUptimeSource {
public:
    DiskUptimeMonitor(const QString& volumePath, const BootClock& clock);

    // Free space is what an unprivileged user may still write (f_bavail);
    // the blocks held back for root are not counted.
    DiskInfo sampleDisk() override;
    double sampleUptime() override;
    const DiskInfo& disk() const { return disk_; }
    double uptimeSeconds() const { return uptimeSeconds_; }

private:
    const std::string volumePath_;
    const BootClock& clock_;
    DiskInfo disk_;
    double uptimeSeconds_ = 0;
    FailureLog diskFailure_;
};

}  // namespace tesk
