#include "monitors/SystemLoadMonitor.h"

#include "monitors/KernelTree.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

constexpr std::uint64_t gib = 1024ull * 1024 * 1024;

QByteArray statText(const char* cpuColumns) {
    return QByteArray("cpu  ") + cpuColumns +
           "\ncpu0 1 2 3 4 5 6 7 8 0 0\nintr 12345\nctxt 678\nbtime 1700000000\n";
}

QByteArray meminfo(std::uint64_t totalKiB, std::uint64_t availableKiB) {
    return "MemTotal:       " + QByteArray::number(totalKiB) +
           " kB\nMemFree:         1000 kB\nMemAvailable:   " + QByteArray::number(availableKiB) +
           " kB\nBuffers:          100 kB\n";
}

class SystemLoadMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.write(QStringLiteral("stat"), statText("0 0 0 0 0 0 0 0 0 0"));
        tree.write(QStringLiteral("meminfo"), meminfo(16 * 1024 * 1024, 4 * 1024 * 1024));
    }
    test::KernelTree tree;
};

struct CpuCase {
    const char* name;
    const char* before;
    const char* after;
    double expected;
};

void PrintTo(const CpuCase& c, std::ostream* os) {
    *os << c.name;
}

class CpuShareTest : public SystemLoadMonitorTest, public ::testing::WithParamInterface<CpuCase> {};

TEST_P(CpuShareTest, IsTheNonIdleShareSinceThePreviousSample) {
    const CpuCase& c = GetParam();
    tree.write(QStringLiteral("stat"), statText(c.before));
    SystemLoadMonitor monitor(tree.root());
    EXPECT_DOUBLE_EQ(monitor.sample().cpuUsage, 0) << "the first sample only primes";

    tree.write(QStringLiteral("stat"), statText(c.after));
    EXPECT_NEAR(monitor.sample().cpuUsage, c.expected, 1e-12);
}

// Columns: user nice system idle iowait irq softirq steal guest guest_nice.
INSTANTIATE_TEST_SUITE_P(
    Cases, CpuShareTest,
    ::testing::Values(
        CpuCase{"UserSystemIdle", "100 0 50 800 0 0 0 0 0 0", "160 0 70 900 0 0 0 0 0 0",
                80.0 / 180.0},
        // iowait is idle time; irq, softirq and steal are busy; guest is
        // already inside user and not counted twice.
        CpuCase{"EveryColumn", "0 0 0 0 0 0 0 0 0 0", "10 10 10 50 10 5 3 2 10 0", 40.0 / 100.0},
        // Some kernels let iowait step back: that column adds nothing.
        CpuCase{"IowaitGoesBack", "100 0 0 100 500 0 0 0 0 0", "150 0 0 150 490 0 0 0 0 0", 0.5},
        // Kernels before 2.6.33 print only four columns.
        CpuCase{"FourColumns", "100 0 0 100", "130 0 0 170", 0.3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemLoadMonitorTest, NoTicksElapsedKeepsTheShare) {
    SystemLoadMonitor monitor(tree.root());
    monitor.sample();
    tree.write(QStringLiteral("stat"), statText("30 0 10 60 0 0 0 0 0 0"));
    EXPECT_DOUBLE_EQ(monitor.sample().cpuUsage, 0.4);
    EXPECT_DOUBLE_EQ(monitor.sample().cpuUsage, 0.4);
}

TEST_F(SystemLoadMonitorTest, MemoryInUseIsTotalLessAvailable) {
    SystemLoadMonitor monitor(tree.root());
    EXPECT_EQ(monitor.load().memoryTotalBytes, 16 * gib) << "known from the start";

    const SystemLoad load = monitor.sample();
    EXPECT_EQ(load.memoryTotalBytes, 16 * gib);
    EXPECT_EQ(load.memoryUsedBytes, 12 * gib);
    EXPECT_DOUBLE_EQ(load.memoryPressure, 0.75);
}

TEST_F(SystemLoadMonitorTest, UnreadableFilesKeepThePreviousLoadAndAreLoggedOnce) {
    SystemLoadMonitor monitor(tree.root());
    monitor.sample();
    tree.write(QStringLiteral("stat"), statText("30 0 10 60 0 0 0 0 0 0"));
    const SystemLoad before = monitor.sample();

    test::LogCapture log;
    tree.remove(QStringLiteral("stat"));
    tree.write(QStringLiteral("meminfo"), "MemTotal: garbage\n");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(monitor.sample(), before);
    EXPECT_EQ(log.lines().size(), 2) << log.lines().join(QLatin1Char('\n')).toStdString();

    // Readable again: the share is measured from the last good sample.
    tree.write(QStringLiteral("stat"), statText("60 0 10 90 0 0 0 0 0 0"));
    EXPECT_DOUBLE_EQ(monitor.sample().cpuUsage, 0.5);
}

}  // namespace
}  // namespace tesk
