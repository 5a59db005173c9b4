// The files of /proc and /sys the monitors read, laid out in a private tree:
// a selector byte picks /proc/stat (two samples), /proc/meminfo, a power
// supply's attributes or a network interface's counters (two samples); the
// pieces of the rest, cut at 0x01 (0xff between the two stat samples), are
// the files' contents.

#include "FuzzInput.h"
#include "monitors/BatteryMonitor.h"
#include "monitors/DeviceBatteryMonitor.h"
#include "monitors/NetworkMonitor.h"
#include "monitors/SystemLoadMonitor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

using namespace tesk;

const QString& root() {
    static const QTemporaryDir dir;
    static const QString path = dir.path();
    return path;
}

void write(const QString& relative, const QByteArray& contents) {
    const QString path = root() + QLatin1Char('/') + relative;
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents);
}

class StepClock final : public BootClock {
public:
    std::optional<double> secondsSinceBoot() const override { return seconds_ += 2.5; }

private:
    mutable double seconds_ = 100;
};

void sampleProcessor(fuzz::FuzzInput& input) {
    SystemLoadMonitor monitor(root() + QStringLiteral("/proc"));
    write(QStringLiteral("proc/stat"), input.takePiece('\xff'));
    monitor.sampleCPU();
    write(QStringLiteral("proc/stat"), input.rest());
    monitor.sampleCPU();
}

void sampleMemory(fuzz::FuzzInput& input) {
    write(QStringLiteral("proc/meminfo"), input.rest());
    SystemLoadMonitor(root() + QStringLiteral("/proc")).sample();
}

void samplePowerSupply(fuzz::FuzzInput& input) {
    static const std::array<const char*, 11> attributes{"type",
                                                        "scope",
                                                        "status",
                                                        "model_name",
                                                        "online",
                                                        "capacity",
                                                        "cycle_count",
                                                        "energy_full",
                                                        "energy_full_design",
                                                        "charge_full",
                                                        "charge_full_design"};
    for (const char* attribute : attributes)
        write(QStringLiteral("sys/class/power_supply/BAT0/") + QLatin1String(attribute),
              input.takePiece('\x01'));
    const QString sys = root() + QStringLiteral("/sys");
    BatteryMonitor(nullptr, sys).sample();
    DeviceBatteryMonitor(nullptr, sys).sample();
}

void sampleNetwork(fuzz::FuzzInput& input) {
    StepClock clock;
    NetworkMonitor monitor(root() + QStringLiteral("/sys"), clock, nullptr);
    for (int round = 0; round < 2; ++round) {
        write(QStringLiteral("sys/class/net/eth0/statistics/rx_bytes"), input.takePiece('\x01'));
        write(QStringLiteral("sys/class/net/eth0/statistics/tx_bytes"), input.takePiece('\x01'));
        monitor.sample();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    switch (input.takeByte() % 4) {
        case 0:
            sampleProcessor(input);
            break;
        case 1:
            sampleMemory(input);
            break;
        case 2:
            samplePowerSupply(input);
            break;
        default:
            sampleNetwork(input);
    }
    return 0;
}
