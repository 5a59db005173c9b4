#pragma once

#include "monitors/KernelFiles.h"
#include "monitors/Sources.h"
#include "platform/BootClock.h"
#include "platform/FailureLog.h"
#include "seams/WifiNameSource.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace tesk {

// Upload and download rates of the machine's physical network interfaces and
// the Wi-Fi network's name.
//
// Physical interfaces are those of <sysRoot>/class/net that are backed by a
// device (they have a `device` entry): Ethernet, Wi-Fi, USB tethering, mobile
// broadband. Loopback, bridges, bonds, VLANs, tunnels, VPNs and container veth
// pairs have none, so traffic that crosses several of them is counted once,
// on the wire.
//
// Rates are byte-counter differences over the boot clock's elapsed time.
// Counters are compared per interface: one that went backwards (a driver's
// 32-bit counter wrapped, the interface was reset or replaced) or that just
// appeared adds nothing to that sample, and the next sample is measured from
// its new value. So a rate is never negative, and plugging in an interface
// with large counters gives no spike.
class NetworkMonitor final : public NetworkSource {
public:
    // `wifi` may be null: the network name is then never known.
    NetworkMonitor(const QString& sysRoot, const BootClock& clock, WifiNameSource* wifi);

    NetworkThroughput sample() override;
    const NetworkThroughput& throughput() const { return throughput_; }

private:
    struct Counters {
        std::uint64_t received = 0;
        std::uint64_t sent = 0;
    };
    using CounterMap = std::map<std::string, Counters>;

    // The counter files of a physical interface, kept open; none for the
    // others, which are never read.
    struct CounterFiles {
        KernelFile received;
        KernelFile sent;
    };

    std::optional<CounterMap> readCounters();
    std::optional<CounterFiles>& filesOf(const std::string& name);
    void updateRates(const CounterMap& counters, double now);

    KernelFolder net_;
    // What is known of each interface seen in the last listing.
    std::map<std::string, std::optional<CounterFiles>> interfaces_;
    const BootClock& clock_;
    WifiNameSource* wifi_;
    NetworkThroughput throughput_;
    CounterMap prevCounters_;
    std::optional<double> prevTime_;
    FailureLog countersFailure_;
    FailureLog clockFailure_{monitorsLog(), QStringLiteral("Cannot read the boot clock")};
};

}  // namespace tesk
