#pragma once

#include "pet/PetPresenter.h"

#include <QTimer>
#include <deque>
#include <functional>

namespace tesk {

// Shows frames drawn ahead at their dates from the main loop's clock: the
// presenter off X11. While the window is `active` the clock wakes for each
// frame; one due is handed to `show` (on the main thread, without the lock:
// `show` changes what is shown through `withShown`). Frames long overdue
// (the machine was busy or asleep) are not shown late: they are let go and
// `overdue` told. `hungry` is told, after each wake, when fewer than two
// frames are left.
class TimerPresenter final : public PetPresenter {
public:
    struct Hooks {
        std::function<Clock::time_point()> now;
        std::function<bool()> active;
        std::function<void(DrawnFrame&)> show;
        std::function<void()> overdue;
        std::function<void()> hungry;
    };

    explicit TimerPresenter(Hooks hooks);

    void push(std::vector<DrawnFrame>&& frames) override;
    void clear() override;
    void stop() override;
    std::size_t queued() const override { return ahead_.size(); }
    std::size_t lowWater() const override { return 1; }
    bool isBusy() const override { return clock_.isActive(); }
    bool showsOffThread() const override { return false; }

    // Shows the frame due; what the clock does.
    void tick();

private:
    void scheduleNext();

    const Hooks hooks_;
    QTimer clock_;
    std::deque<DrawnFrame> ahead_;  // drawn, not yet shown, in order
};

}  // namespace tesk
