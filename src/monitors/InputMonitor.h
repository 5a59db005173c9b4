#pragma once

#include "platform/Clock.h"

#include <QDate>
#include <deque>
#include <optional>

namespace tesk {

class InputMonitor;

// Delivers raw input events to the monitor (XInput 2 on X11). `start` returns
// false when no event source can be opened now; it is tried again later.
class InputTap {
public:
    virtual ~InputTap() = default;
    virtual bool start(InputMonitor& monitor) = 0;
};

// Counts keys, clicks and cursor travel without ever seeing what is typed.
class InputMonitor {
public:
    static constexpr double metersPerPoint = 0.00028;

    // `tap` may be null: there is no event source on this system.
    InputMonitor(const Clock& clock, InputTap* tap);

    // Opens the event source once; safe to call again until it succeeds.
    void start();
    bool hasTap() const { return tapStarted_; }

    // Events, delivered by the tap on the main thread.
    void keyPressed();
    void buttonPressed(int button);  // 1 and 3 are clicks; the wheel (4 to 7) is not
    void pointerMoved(double x, double y);

    // Key presses within the last `window` seconds, per minute; prunes older ones.
    double keystrokesPerMinute(double window);

    // Restarts the day's counters (not the recent key times).
    void startDay(const QDate& day);
    const QDate& day() const { return day_; }

    qint64 totalKeystrokes = 0;
    qint64 mouseClicks = 0;
    double mouseDistanceMeters = 0;

private:
    const Clock& clock_;
    InputTap* tap_;
    bool tapStarted_ = false;
    bool toldNoTap_ = false;
    std::deque<qint64> recentKeyMs_;
    std::optional<std::pair<double, double>> lastPoint_;
    QDate day_;
};

}  // namespace tesk
