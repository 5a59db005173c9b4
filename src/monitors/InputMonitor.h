#pragma once

#include "model/MonitorRecords.h"
#include "platform/BootClock.h"
#include "seams/Clock.h"
#include "seams/IdleSource.h"
#include "seams/InputTap.h"

#include <QDate>
#include <deque>
#include <optional>

namespace tesk {

// Counts keys, clicks and cursor travel without ever seeing what is typed.
class InputMonitor final : public InputSink {
public:
    static constexpr double metersPerPoint = 0.00028;

    // `tap` may be null: there is no event source on this system. With a
    // boot clock the time of the latest event is kept, so the idle time can
    // be known without asking the display server.
    InputMonitor(const Clock& clock, InputTap* tap, const BootClock* boot = nullptr);

    // Opens the event source once; safe to call again until it succeeds.
    void start();
    bool hasTap() const { return tapStarted_; }
    // Where no event source can exist, why, for the rhythm to say instead of
    // counts that would read as none.
    void setNotCounted(QString why) { notCounted_ = std::move(why); }
    const QString& notCounted() const { return notCounted_; }

    // Events, delivered by the tap on the main thread.
    void keyPressed() override;
    void buttonPressed(int button) override;  // 1 and 3 are clicks; the wheel (4 to 7) is not
    void pointerMoved(double x, double y) override;

    // The boot-clock time of the latest key, button or movement; nothing
    // before the first one or without a boot clock.
    std::optional<double> lastEventAt() const { return lastEventAt_; }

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
    void noteEvent();

    const Clock& clock_;
    InputTap* tap_;
    const BootClock* boot_;
    std::optional<double> lastEventAt_;
    bool tapStarted_ = false;
    bool toldNoTap_ = false;
    std::deque<qint64> recentKeyMs_;
    std::optional<std::pair<double, double>> lastPoint_;
    QDate day_;
    QString notCounted_;
};

// The idle time from the input monitor's own events once its tap listens,
// asking `fallback` (the display server) only once to learn how long the
// user had been away before; `fallback` alone while there is no tap.
class IdleFromInput final : public IdleSource {
public:
    IdleFromInput(const InputMonitor& input, IdleSource& fallback, const BootClock& boot)
        : input_(input), fallback_(fallback), boot_(boot) {}
    double secondsSinceLastInput() override;

private:
    const InputMonitor& input_;
    IdleSource& fallback_;
    const BootClock& boot_;
    std::optional<double> inputBeforeTap_;
};

}  // namespace tesk
