#include "monitors/NetworkMonitor.h"

#include "monitors/KernelTree.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

struct FakeWifi final : WifiNameSource {
    std::optional<QString> ssid;
    int reads = 0;
    std::optional<QString> currentSsid() override {
        ++reads;
        return ssid;
    }
};

class NetworkMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.netInterface(QStringLiteral("eth0"), 1'000'000, 50'000, true);
        tree.netInterface(QStringLiteral("wlan0"), 0, 0, true);
        // Traffic through these also crosses a physical interface, or never
        // leaves the machine.
        tree.netInterface(QStringLiteral("lo"), 7'000'000, 7'000'000, false);
        tree.netInterface(QStringLiteral("docker0"), 9'000'000, 9'000'000, false);
        tree.netInterface(QStringLiteral("veth1a2b"), 9'000'000, 9'000'000, false);
        tree.netInterface(QStringLiteral("wg0"), 5'000'000, 5'000'000, false);
    }
    void counters(const QString& name, std::uint64_t received, std::uint64_t sent) {
        const QString folder = QStringLiteral("class/net/") + name + QStringLiteral("/statistics/");
        tree.write(folder + QStringLiteral("rx_bytes"), QByteArray::number(received));
        tree.write(folder + QStringLiteral("tx_bytes"), QByteArray::number(sent));
    }
    // Moves every virtual interface on by the same amount, which must not count.
    void virtualTraffic(std::uint64_t total) {
        for (const char* name : {"lo", "docker0", "veth1a2b", "wg0"})
            counters(QLatin1String(name), total, total);
    }

    test::KernelTree tree;
    ManualBootClock clock{100};
    FakeWifi wifi;
    NetworkMonitor monitor{tree.root(), clock, &wifi};
};

TEST_F(NetworkMonitorTest, RatesSumThePhysicalInterfacesOverTheElapsedTime) {
    const NetworkThroughput first = monitor.sample();
    EXPECT_DOUBLE_EQ(first.downloadBytesPerSec, 0) << "the first sample only primes";
    EXPECT_DOUBLE_EQ(first.uploadBytesPerSec, 0);

    clock.advance(3);
    counters(QStringLiteral("eth0"), 1'200'000, 80'000);
    counters(QStringLiteral("wlan0"), 100'000, 30'000);
    virtualTraffic(50'000'000);
    const NetworkThroughput next = monitor.sample();
    EXPECT_DOUBLE_EQ(next.downloadBytesPerSec, 100'000);
    EXPECT_DOUBLE_EQ(next.uploadBytesPerSec, 20'000);
}

TEST_F(NetworkMonitorTest, ACounterThatWentBackAddsNothingAndIsTheNextBase) {
    monitor.sample();
    clock.advance(3);
    // eth0's driver reset its counters; wlan0 carried on.
    counters(QStringLiteral("eth0"), 1'000, 500);
    counters(QStringLiteral("wlan0"), 30'000, 3'000);
    const NetworkThroughput reset = monitor.sample();
    EXPECT_DOUBLE_EQ(reset.downloadBytesPerSec, 10'000);
    EXPECT_DOUBLE_EQ(reset.uploadBytesPerSec, 1'000);

    clock.advance(2);
    counters(QStringLiteral("eth0"), 5'001'000, 2'500);
    const NetworkThroughput after = monitor.sample();
    EXPECT_DOUBLE_EQ(after.downloadBytesPerSec, 2'500'000);
    EXPECT_DOUBLE_EQ(after.uploadBytesPerSec, 1'000);
}

TEST_F(NetworkMonitorTest, AnInterfaceThatAppearsStartsFromItsOwnCounters) {
    monitor.sample();
    clock.advance(3);
    // A USB adapter plugged in with counters from an earlier life.
    tree.netInterface(QStringLiteral("enx001122"), 80'000'000'000, 9'000'000'000, true);
    counters(QStringLiteral("eth0"), 1'300'000, 50'000);
    EXPECT_DOUBLE_EQ(monitor.sample().downloadBytesPerSec, 100'000);

    clock.advance(1);
    counters(QStringLiteral("enx001122"), 80'000'004'000, 9'000'000'000);
    EXPECT_DOUBLE_EQ(monitor.sample().downloadBytesPerSec, 4'000);
}

TEST_F(NetworkMonitorTest, NoElapsedTimeOrNoClockKeepsTheRates) {
    monitor.sample();
    clock.advance(2);
    counters(QStringLiteral("eth0"), 1'002'000, 50'000);
    ASSERT_DOUBLE_EQ(monitor.sample().downloadBytesPerSec, 1'000);

    counters(QStringLiteral("eth0"), 1'900'000, 50'000);
    EXPECT_DOUBLE_EQ(monitor.sample().downloadBytesPerSec, 1'000) << "no time has passed";

    clock.set(std::nullopt);
    counters(QStringLiteral("eth0"), 9'000'000, 50'000);
    EXPECT_DOUBLE_EQ(monitor.sample().downloadBytesPerSec, 1'000) << "the clock failed";
}

TEST_F(NetworkMonitorTest, AMissingInterfaceFolderKeepsTheRecordAndIsLoggedOnce) {
    monitor.sample();
    clock.advance(2);
    counters(QStringLiteral("eth0"), 1'004'000, 52'000);
    const NetworkThroughput before = monitor.sample();

    test::LogCapture log;
    tree.remove(QStringLiteral("class/net"));
    for (int i = 0; i < 3; ++i) {
        clock.advance(3);
        EXPECT_EQ(monitor.sample(), before);
    }
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(NetworkMonitorTest, TheNetworkNameComesFromTheWifiSourceOnEverySample) {
    wifi.ssid = QStringLiteral("Home");
    EXPECT_EQ(monitor.sample().ssid, QStringLiteral("Home"));
    wifi.ssid.reset();
    EXPECT_EQ(monitor.sample().ssid, std::nullopt);

    NetworkMonitor withoutWifi(tree.root(), clock, nullptr);
    EXPECT_EQ(withoutWifi.sample().ssid, std::nullopt);
}

}  // namespace
}  // namespace tesk
