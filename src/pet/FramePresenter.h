#pragma once

#include "pet/PetPresenter.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

namespace tesk {

// Shows frames drawn ahead at their dates from a thread of its own, so that
// an animation does not wake the main loop for each of its frames (each
// wake-up of which costs several times the sending of a small picture). The
// presenter on X11.
//
// Each frame due takes the place of the one shown. Its pixels drawn ahead
// go to the sink when they still `fit` (the ground they were drawn over is
// still there) and reach over the pet shown before (else frames were let go
// in between); otherwise the main thread is asked to `redraw` the area.
// `fits`, `redraw` and `shown` are called on the presenter's thread with its
// lock held; `hungry` without the lock, when no more than `lowWater` frames
// are left or overdue frames were let go.
class FramePresenter final : public PetPresenter {
public:
    struct Hooks {
        std::function<Clock::time_point()> now;
        std::function<bool(const DrawnFrame&)> fits;
        std::function<void(const QRect& area)> redraw;
        std::function<void(const DrawnFrame&)> shown;
        std::function<void()> hungry;
    };

    // Frames later than this are not shown late but let go.
    static constexpr std::chrono::milliseconds kOverdue = PetFrameSource::kOverdue;
    // How early a frame may be shown.
    static constexpr std::chrono::milliseconds kEarly = PetFrameSource::kEarly;

    FramePresenter(Hooks hooks, std::size_t lowWater);
    ~FramePresenter() override;

    void push(std::vector<DrawnFrame>&& frames) override;
    void clear() override;
    std::size_t queued() const override;
    std::size_t lowWater() const override { return lowWater_; }
    bool isBusy() const override { return queued() > 0; }
    bool showsOffThread() const override { return true; }
    void setSink(FrameSink sink) override;

private:
    void run();
    void show(DrawnFrame& frame);
    void dropAllLocked();
    void forgetLocked() override { sink_ = {}; }

    const Hooks hooks_;
    const std::size_t lowWater_;
    std::condition_variable wake_;
    std::deque<DrawnFrame> queue_;
    FrameSink sink_;
    bool askedForMore_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tesk
