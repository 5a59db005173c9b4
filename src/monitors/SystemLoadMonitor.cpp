#include "monitors/SystemLoadMonitor.h"

#include "monitors/KernelFiles.h"

#include <algorithm>
#include <string_view>

namespace tesk {

namespace {

struct MemoryFigures {
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0;
};

// The aggregate "cpu" line. Kernels older than 2.6.33 print fewer than eight
// columns; the missing ones count as 0. Guest time is already part of user
// and nice, so it is not read.
std::optional<std::array<std::uint64_t, 8>> parseCpuLine(std::string_view text) {
    if (text.substr(0, 4) != "cpu ")
        return std::nullopt;
    text.remove_prefix(4);
    std::array<std::uint64_t, 8> ticks{};
    std::size_t columns = 0;
    for (; columns < ticks.size(); ++columns) {
        const auto value = parseNumber(text);
        if (!value)
            break;
        ticks[columns] = *value;
    }
    if (columns < 4)
        return std::nullopt;
    return ticks;
}

// The "<key>: <n> kB" value of one line of meminfo, in bytes.
std::optional<std::uint64_t> memInfoBytes(std::string_view text, std::string_view key) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == ':') {
            line.remove_prefix(key.size() + 1);
            const auto kib = parseNumber(line);
            if (!kib)
                return std::nullopt;
            return *kib * 1024;
        }
    }
    return std::nullopt;
}

std::optional<MemoryFigures> readMemory(KernelFile& file) {
    const auto text = file.read(16384);
    if (!text)
        return std::nullopt;
    const auto total = memInfoBytes(*text, "MemTotal");
    const auto available = memInfoBytes(*text, "MemAvailable");
    if (!total || !available || *total == 0)
        return std::nullopt;
    return MemoryFigures{*total, *available};
}

}  // namespace

SystemLoadMonitor::SystemLoadMonitor(const QString& procRoot)
    : stat_(toPath(procRoot + QStringLiteral("/stat"))),
      meminfo_(toPath(procRoot + QStringLiteral("/meminfo"))),
      cpuFailure_(monitorsLog(), QStringLiteral("Cannot read processor times from ") + procRoot +
                                     QStringLiteral("/stat")),
      memoryFailure_(monitorsLog(), QStringLiteral("Cannot read memory figures from ") + procRoot +
                                        QStringLiteral("/meminfo")) {
    if (const auto memory = readMemory(meminfo_))
        load_.memoryTotalBytes = memory->totalBytes;
}

SystemLoad SystemLoadMonitor::sample() {
    sampleCPU();
    sampleMemory();
    return load_;
}

void SystemLoadMonitor::sampleCPU() {
    const auto text = stat_.read(512);
    const auto ticks = text ? parseCpuLine(*text) : std::nullopt;
    if (!ticks) {
        cpuFailure_.failed(text ? QStringLiteral("no cpu line") : QStringLiteral("unreadable"));
        return;
    }
    cpuFailure_.succeeded();
    if (prevTicks_) {
        // A counter that went backwards (iowait does, on some kernels) adds
        // nothing rather than a huge wrapped delta.
        std::array<double, 8> delta{};
        for (std::size_t i = 0; i < delta.size(); ++i) {
            const std::uint64_t now = (*ticks)[i];
            const std::uint64_t before = (*prevTicks_)[i];
            delta[i] = now >= before ? double(now - before) : 0.0;
        }
        const double idle = delta[3] + delta[4];
        const double busy = delta[0] + delta[1] + delta[2] + delta[5] + delta[6] + delta[7];
        const double total = busy + idle;
        if (total > 0)
            load_.cpuUsage = std::clamp(busy / total, 0.0, 1.0);
    }
    prevTicks_ = ticks;
}

void SystemLoadMonitor::sampleMemory() {
    const auto memory = readMemory(meminfo_);
    if (!memory) {
        memoryFailure_.failed(QStringLiteral("no MemTotal and MemAvailable"));
        return;
    }
    memoryFailure_.succeeded();
    const std::uint64_t used = memory->availableBytes < memory->totalBytes
                                   ? memory->totalBytes - memory->availableBytes
                                   : 0;
    load_.memoryTotalBytes = memory->totalBytes;
    load_.memoryUsedBytes = used;
    load_.memoryPressure = std::min(double(used) / double(memory->totalBytes), 1.0);
}

}  // namespace tesk
