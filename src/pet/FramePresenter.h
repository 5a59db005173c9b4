#pragma once

#include "pet/PetEngine.h"
#include "pet/PetSprite.h"

#include <QImage>
#include <QRect>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tesk {

// A frame of the pet drawn ahead, waiting for its date.
struct DrawnFrame {
    PetEngine::Clock::time_point due;
    int framesPerSecond = 0;  // the pace after it
    PetSprite sprite;
    QRect covered;  // where the pet is, in points, within the window
    QRect repaint;  // where it was and is
    QImage drawn;   // the window's pixels over `repaint`, when drawn ahead
    QRect target;   // `repaint` in device pixels: where `drawn` goes
    quint64 groundVersion = 0;
};

// Shows frames drawn ahead at their dates from a thread of its own, so that
// an animation does not wake the main loop for each of its frames (each
// wake-up of which costs several times the sending of a small picture).
//
// `show` is called on that thread for each frame in turn, with the lock
// held, and takes what it keeps of the frame; whoever else draws into the same window holds the
// lock while drawing and sending, so that the X server gets the pictures in the order shown.
// `hungry` is called, without the lock, when no more than `lowWater` frames
// are left or overdue frames were let go; `drop` takes frames let go, with the lock held.
class FramePresenter {
public:
    using Clock = PetEngine::Clock;
    struct Hooks {
        std::function<Clock::time_point()> now;
        std::function<void(DrawnFrame&)> show;
        std::function<void(DrawnFrame&&)> drop;
        std::function<void()> hungry;
    };

    // Frames later than this are not shown late but let go.
    static constexpr std::chrono::milliseconds kOverdue{250};
    // How early a frame may be shown.
    static constexpr std::chrono::milliseconds kEarly{2};

    FramePresenter(Hooks hooks, std::size_t lowWater);
    ~FramePresenter();
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // Hands over frames, in order, after those queued.
    void push(std::vector<DrawnFrame>&& frames);
    // Lets every queued frame go (through `drop`), waiting for a frame being
    // shown.
    void clear();
    std::size_t queued() const;

    std::mutex& mutex() const { return mutex_; }

private:
    void run();
    void dropAllLocked();

    const Hooks hooks_;
    const std::size_t lowWater_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<DrawnFrame> queue_;
    bool askedForMore_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tesk
