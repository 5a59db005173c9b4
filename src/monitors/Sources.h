#pragma once

// The platform seams the monitors read through. The Linux implementations
// live in platform/; tests hand in their own.

#include "app/records/MonitorRecords.h"

#include <QString>
#include <optional>

namespace tesk {

class IdleSource {
public:
    virtual ~IdleSource() = default;
    // Seconds since the last input event of any kind.
    virtual double secondsSinceLastInput() = 0;
};

struct FrontmostApp {
    QString bundleID;  // desktop-file id, else WM_CLASS, else the process name
    QString name;      // display name; may be empty
    std::optional<QString> iconPath;
};

class FrontmostAppSource {
public:
    virtual ~FrontmostAppSource() = default;
    // The application in front now; nullopt when none can be told.
    virtual std::optional<FrontmostApp> frontmost() = 0;
};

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

}  // namespace tesk
