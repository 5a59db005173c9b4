#include "monitors/NetworkMonitor.h"

#include "monitors/KernelFiles.h"

namespace tesk {

NetworkMonitor::NetworkMonitor(const QString& sysRoot, const BootClock& clock, WifiNameSource* wifi)
    : netPath_(toPath(sysRoot + QStringLiteral("/class/net"))),
      clock_(clock),
      wifi_(wifi),
      countersFailure_(monitorsLog(), QStringLiteral("Cannot list network interfaces in ") +
                                          sysRoot + QStringLiteral("/class/net")) {}

NetworkThroughput NetworkMonitor::sample() {
    const auto counters = readCounters();
    const auto now = clock_.secondsSinceBoot();
    if (!counters)
        countersFailure_.failed(QStringLiteral("unreadable"));
    else
        countersFailure_.succeeded();
    if (!now)
        clockFailure_.failed(QStringLiteral("clock_gettime failed"));
    else
        clockFailure_.succeeded();
    if (counters && now)
        updateRates(*counters, *now);
    if (wifi_)
        throughput_.ssid = wifi_->currentSsid();
    return throughput_;
}

std::optional<NetworkMonitor::CounterMap> NetworkMonitor::readCounters() const {
    const auto names = listKernelFolder(netPath_);
    if (!names)
        return std::nullopt;
    CounterMap counters;
    for (const std::string& name : *names) {
        const std::string folder = netPath_ + '/' + name;
        if (name == "lo" || !kernelEntryExists(folder + "/device"))
            continue;
        const auto received = readKernelNumber(folder + "/statistics/rx_bytes");
        const auto sent = readKernelNumber(folder + "/statistics/tx_bytes");
        // An interface whose counters cannot be read now is treated as gone;
        // when it is back it starts afresh.
        if (received && sent)
            counters.emplace(name, Counters{*received, *sent});
    }
    return counters;
}

void NetworkMonitor::updateRates(const CounterMap& counters, double now) {
    if (prevTime_) {
        const double elapsed = now - *prevTime_;
        if (elapsed > 0) {
            std::uint64_t received = 0;
            std::uint64_t sent = 0;
            for (const auto& [name, current] : counters) {
                const auto before = prevCounters_.find(name);
                if (before == prevCounters_.end())
                    continue;
                if (current.received >= before->second.received)
                    received += current.received - before->second.received;
                if (current.sent >= before->second.sent)
                    sent += current.sent - before->second.sent;
            }
            throughput_.downloadBytesPerSec = double(received) / elapsed;
            throughput_.uploadBytesPerSec = double(sent) / elapsed;
        }
    }
    prevCounters_ = counters;
    prevTime_ = now;
}

}  // namespace tesk
