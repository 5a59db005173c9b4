#include "monitors/DiskUptimeMonitor.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QDir>

namespace tesk {
namespace {

TEST(DiskUptimeMonitorTest, AVolumeThatCannotBeAskedKeepsThePreviousFigures) {
    test::TempDir dir;
    const QString volume = dir.file(QStringLiteral("volume"));
    ASSERT_TRUE(QDir().mkpath(volume));
    ManualBootClock clock;
    DiskUptimeMonitor monitor(volume, clock);

    const DiskInfo disk = monitor.sampleDisk();
    EXPECT_GT(disk.totalBytes, 0);
    EXPECT_GE(disk.freeBytes, 0);
    EXPECT_LE(disk.freeBytes, disk.totalBytes);

    test::LogCapture log;
    ASSERT_TRUE(QDir(volume).removeRecursively());
    EXPECT_EQ(monitor.sampleDisk(), disk);
    EXPECT_EQ(monitor.sampleDisk(), disk);
    EXPECT_EQ(log.lines().size(), 1);
}

TEST(DiskUptimeMonitorTest, UptimeIsTheBootClockAndSurvivesAFailedRead) {
    ManualBootClock clock(3600.5);
    DiskUptimeMonitor monitor(QStringLiteral("/"), clock);
    EXPECT_DOUBLE_EQ(monitor.sampleUptime(), 3600.5);
    clock.set(std::nullopt);
    EXPECT_DOUBLE_EQ(monitor.sampleUptime(), 3600.5);
}

}  // namespace
}  // namespace tesk
