#pragma once

#include "platform/FailureLog.h"
#include "seams/PowerService.h"

#include <QDBusConnection>

namespace tesk {

// UPower on the system bus. Every call blocks for at most `timeoutMs`, so a
// hung daemon cannot hold up a tick for long. Safe to call from several
// threads.
class UPowerClient final : public PowerService {
public:
    static constexpr int defaultTimeoutMs = 500;

    explicit UPowerClient(QDBusConnection bus, int timeoutMs = defaultTimeoutMs);

    std::optional<PowerDisplayState> displayState() override;
    std::optional<std::vector<PowerDevice>> devices() override;

private:
    QDBusConnection bus_;
    const int timeoutMs_;
    FailureLog displayFailure_{platformLog(), QStringLiteral("UPower battery status unavailable")};
    FailureLog devicesFailure_{platformLog(), QStringLiteral("UPower device list unavailable")};
};

}  // namespace tesk
