#include "monitors/DiskUptimeMonitor.h"

#include "monitors/KernelFiles.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace tesk {

namespace {

std::int64_t bytes(std::uint64_t blocks, std::uint64_t blockSize) {
    constexpr auto largest = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (blockSize != 0 && blocks > largest / blockSize)
        return std::numeric_limits<std::int64_t>::max();
    return std::int64_t(blocks * blockSize);
}

}  // namespace

DiskUptimeMonitor::DiskUptimeMonitor(const QString& volumePath, const BootClock& clock)
    : volumePath_(toPath(volumePath)),
      clock_(clock),
      diskFailure_(monitorsLog(), QStringLiteral("Cannot read the capacity of ") + volumePath) {}

DiskInfo DiskUptimeMonitor::sampleDisk() {
    struct statvfs volume {};
    if (::statvfs(volumePath_.c_str(), &volume) != 0) {
        diskFailure_.failed(QString::fromLocal8Bit(std::strerror(errno)));
        return disk_;
    }
    diskFailure_.succeeded();
    const std::uint64_t blockSize = volume.f_frsize != 0 ? volume.f_frsize : volume.f_bsize;
    disk_.totalBytes = bytes(volume.f_blocks, blockSize);
    disk_.freeBytes = bytes(volume.f_bavail, blockSize);
    return disk_;
}

double DiskUptimeMonitor::sampleUptime() {
    if (const auto seconds = clock_.secondsSinceBoot())
        uptimeSeconds_ = *seconds;
    return uptimeSeconds_;
}

}  // namespace tesk
