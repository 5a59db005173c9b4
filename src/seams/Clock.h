#pragma once

#include <QDateTime>

namespace tesk {

// The one source of "now" for everything that keeps days and timers apart.
// Tests hand in a ManualClock so that midnight, sleep and time-zone changes
// can be played through.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start) : current_(std::move(start)) {}
    QDateTime now() const override { return current_; }
    void set(QDateTime t) { current_ = std::move(t); }
    void advance(double seconds) { current_ = current_.addMSecs(qint64(seconds * 1000.0)); }

private:
    QDateTime current_;
};

}  // namespace tesk
