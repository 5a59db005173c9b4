#pragma once

// The platform seams the monitors read through. The Linux implementations
// live in platform/; tests hand in their own.

#include "app/records/MonitorRecords.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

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
    // Called on the main thread with the identifier of each application that
    // becomes active, where the platform tells activations apart.
    using ActivationCallback = std::function<void(const QString& bundleID)>;
    virtual void setActivationCallback(ActivationCallback) {}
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
