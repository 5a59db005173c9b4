#pragma once

#include "model/MonitorRecords.h"
#include "seams/Clock.h"
#include "seams/InputTap.h"

#include <QDate>
#include <deque>
#include <optional>

namespace tesk {

// Counts keys, clicks and cursor travel without ever seeing what is typed.
class InputMonitor final : public InputSink {
public:
    static constexpr double metersPerPoint = 0.00028;

    // `tap` may be null: there is no event source on this system.
    InputMonitor(const Clock& clock, InputTap* tap);

    // Opens the event source once; safe to call again until it succeeds.
    void start();
    bool hasTap() const { return tapStarted_; }

    // Events, delivered by the tap on the main thread.
    void keyPressed() override;
    void buttonPressed(int button) override;  // 1 and 3 are clicks; the wheel (4 to 7) is not
    void pointerMoved(double x, double y) override;

    // Key presses within the last `window` seconds, per minute; prunes older ones.
    double keystrokesPerMinute(double window);

    // Restarts the day's counters (not the recent key times).
    void startDay(const QDate& day);
    const QDate& day() const { return day_; }
    // Continues the day from its stored totals (keys, clicks, travel).
    void continueDay(const InputRhythm& stored);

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
