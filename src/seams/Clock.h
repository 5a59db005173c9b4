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

// Another clock's readings, except on a thread that holds one instant: there
// every reading gives the held time until the hold ends. A tick that holds it
// sees one consistent "now" in all its parts, and the local time, which costs
// a look at the time-zone file each time, is worked out once.
class TickClock final : public Clock {
public:
    explicit TickClock(const Clock& source) : source_(source) {}
    QDateTime now() const override { return holder() == this ? heldTime() : source_.now(); }

private:
    friend class ClockHold;
    static const TickClock*& holder() {
        static thread_local const TickClock* clock = nullptr;
        return clock;
    }
    static QDateTime& heldTime() {
        static thread_local QDateTime time;
        return time;
    }
    const Clock& source_;
};

// Holds the current time of `clock` on this thread while it lives, when the
// clock is a TickClock; otherwise (a test's manual clock) it does nothing. A
// hold inside another keeps the outer instant.
class ClockHold {
public:
    explicit ClockHold(const Clock& clock) {
        const auto* tick = dynamic_cast<const TickClock*>(&clock);
        if (!tick || TickClock::holder())
            return;
        TickClock::heldTime() = tick->source_.now();
        TickClock::holder() = tick;
        holding_ = true;
    }
    ~ClockHold() {
        if (holding_)
            TickClock::holder() = nullptr;
    }
    ClockHold(const ClockHold&) = delete;
    ClockHold& operator=(const ClockHold&) = delete;

private:
    bool holding_ = false;
};

}  // namespace tesk
