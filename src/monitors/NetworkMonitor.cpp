#include "monitors/NetworkMonitor.h"

#include "monitors/KernelFiles.h"

#include <algorithm>

namespace tesk {

NetworkMonitor::NetworkMonitor(const QString& sysRoot, const BootClock& clock, WifiNameSource* wifi)
    : net_(toPath(sysRoot + QStringLiteral("/class/net"))),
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

std::optional<NetworkMonitor::CounterMap> NetworkMonitor::readCounters() {
    const auto names = net_.list();
    if (!names)
        return std::nullopt;
    std::erase_if(interfaces_, [&names](const auto& entry) {
        return !std::binary_search(names->begin(), names->end(), entry.first);
    });
    CounterMap counters;
    for (const std::string& name : *names) {
        auto& files = filesOf(name);
        if (!files)
            continue;
        const auto received = files->received.readNumber();
        const auto sent = files->sent.readNumber();
        // An interface whose counters cannot be read now is treated as gone;
        // when it is back it starts afresh.
        if (received && sent)
            counters.emplace(name, Counters{*received, *sent});
        else
            interfaces_.erase(name);
    }
    return counters;
}

std::optional<NetworkMonitor::CounterFiles>& NetworkMonitor::filesOf(const std::string& name) {
    const auto known = interfaces_.find(name);
    if (known != interfaces_.end())
        return known->second;
    const std::string folder = net_.path() + '/' + name;
    std::optional<CounterFiles> files;
    if (name != "lo" && kernelEntryExists(folder + "/device"))
        files = CounterFiles{KernelFile(folder + "/statistics/rx_bytes"),
                             KernelFile(folder + "/statistics/tx_bytes")};
    return interfaces_.emplace(name, std::move(files)).first->second;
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
