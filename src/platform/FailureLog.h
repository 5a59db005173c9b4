#pragma once

#include "platform/Log.h"

#include <QString>
#include <atomic>

namespace tesk {

// Logs the first failure of a source that is read on every tick, then stays
// quiet until a read succeeds again. Safe to use from several threads.
class FailureLog {
public:
    FailureLog(const QLoggingCategory& category, QString subject)
        : category_(category), subject_(std::move(subject)) {}

    void failed(const QString& reason) {
        if (!reported_.exchange(true))
            logLine(category_, subject_ + QStringLiteral(": ") + reason);
    }
    void succeeded() { reported_.store(false); }

private:
    const QLoggingCategory& category_;
    const QString subject_;
    std::atomic<bool> reported_{false};
};

}  // namespace tesk
