#pragma once

// What the coordinator samples the machine's vitals and the desktop folder
// through. The monitors of this folder implement them; tests hand in their own.

#include "model/MonitorRecords.h"

#include <vector>

namespace tesk {

// Vitals the medium and slow ticks read. Each keeps its last record and gives
// it back when a sample fails.
class SystemLoadSource {
public:
    virtual ~SystemLoadSource() = default;
    virtual SystemLoad sample() = 0;
};

class NetworkSource {
public:
    virtual ~NetworkSource() = default;
    virtual NetworkThroughput sample() = 0;
};

class BatterySource {
public:
    virtual ~BatterySource() = default;
    virtual BatteryInfo sample() = 0;
};

class DiskUptimeSource {
public:
    virtual ~DiskUptimeSource() = default;
    virtual DiskInfo sampleDisk() = 0;
    virtual double sampleUptime() = 0;
};

// Batteries of connected devices, sorted by name. Blocks on the system bus:
// called on a worker thread, never on the main thread.
class DeviceBatterySource {
public:
    virtual ~DeviceBatterySource() = default;
    virtual std::vector<DeviceBattery> sample() = 0;
};

// The desktop folder, listed on the slow tick.
class DesktopSource {
public:
    virtual ~DesktopSource() = default;
    virtual DesktopSummary sample() = 0;
    // The last listing, without reading the folder again.
    virtual const DesktopSummary& summary() const = 0;
};

}  // namespace tesk
