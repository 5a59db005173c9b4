#pragma once

#include "monitors/KernelFiles.h"
#include "monitors/Sources.h"
#include "platform/FailureLog.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tesk {

// Processor share and memory in use, from <procRoot>/stat and
// <procRoot>/meminfo. The processor share is the part of the time since the
// previous sample that was not idle, so the first sample only primes it.
class SystemLoadMonitor final : public SystemLoadSource {
public:
    explicit SystemLoadMonitor(const QString& procRoot = QStringLiteral("/proc"));

    // sampleCPU() and sampleMemory(), then the record.
    SystemLoad sample() override;
    void sampleCPU();
    void sampleMemory();
    const SystemLoad& load() const { return load_; }

private:
    // user, nice, system, idle, iowait, irq, softirq, steal
    using CpuTicks = std::array<std::uint64_t, 8>;

    KernelFile stat_;
    KernelFile meminfo_;
    SystemLoad load_;
    std::optional<CpuTicks> prevTicks_;
    FailureLog cpuFailure_;
    FailureLog memoryFailure_;
};

}  // namespace tesk
