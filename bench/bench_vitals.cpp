// links: tesk_monitors
// One medium tick's vitals: processor share, memory and network rates, on a
// fixture tree and on this machine's /proc and /sys.

#include "monitors/NetworkMonitor.h"
#include "monitors/SystemLoadMonitor.h"
#include "platform/BootClock.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace tesk;

void write(const QString& path, const QByteArray& contents) {
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
}

// A 16-processor /proc, and a /sys with two physical interfaces among six.
void buildTree(const QString& root) {
    QByteArray stat = "cpu  974590 0 148310 2457300 9680 0 8550 6940 0 0\n";
    for (int i = 0; i < 16; ++i)
        stat += "cpu" + QByteArray::number(i) + " 60911 0 9269 153581 605 0 534 433 0 0\n";
    stat += "intr 123456789 0 0\nctxt 987654321\nbtime 1700000000\nprocesses 4242\n";
    write(root + QStringLiteral("/proc/stat"), stat);
    QByteArray meminfo;
    for (const char* line : {"MemTotal:       32768000 kB", "MemFree:        12000000 kB",
                             "MemAvailable:   20000000 kB", "Buffers:          400000 kB",
                             "Cached:          7000000 kB", "SwapCached:            0 kB",
                             "Active:          9000000 kB", "Inactive:        6000000 kB"}) {
        meminfo += line;
        meminfo += '\n';
    }
    for (int i = 0; i < 40; ++i)
        meminfo += "Other" + QByteArray::number(i) + ":        1234 kB\n";
    write(root + QStringLiteral("/proc/meminfo"), meminfo);
    for (const char* name : {"enp3s0", "wlp2s0", "lo", "docker0", "veth12ab", "wg0"}) {
        const QString folder = root + QStringLiteral("/sys/class/net/") + QLatin1String(name);
        write(folder + QStringLiteral("/statistics/rx_bytes"), "123456789012\n");
        write(folder + QStringLiteral("/statistics/tx_bytes"), "9876543210\n");
        if (QByteArray(name) == "enp3s0" || QByteArray(name) == "wlp2s0")
            QFile::link(QStringLiteral("../../../devices/pci0000:00"),
                        folder + QStringLiteral("/device"));
    }
}

void mediumTick(benchmark::State& state, SystemLoadMonitor& load, NetworkMonitor& network) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(load.sample());
        benchmark::DoNotOptimize(network.sample());
    }
}

void BM_MediumTickFixture(benchmark::State& state) {
    QTemporaryDir dir;
    buildTree(dir.path());
    SystemBootClock clock;
    SystemLoadMonitor load(dir.path() + QStringLiteral("/proc"));
    NetworkMonitor network(dir.path() + QStringLiteral("/sys"), clock, nullptr);
    mediumTick(state, load, network);
}
BENCHMARK(BM_MediumTickFixture);

void BM_MediumTickThisMachine(benchmark::State& state) {
    SystemBootClock clock;
    SystemLoadMonitor load(QStringLiteral("/proc"));
    NetworkMonitor network(QStringLiteral("/sys"), clock, nullptr);
    mediumTick(state, load, network);
}
BENCHMARK(BM_MediumTickThisMachine);

}  // namespace

BENCHMARK_MAIN();
