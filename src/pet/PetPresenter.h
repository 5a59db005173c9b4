#pragma once

#include "pet/PetFrameSource.h"
#include "pet/PetRenderer.h"
#include "pet/PetSprite.h"

#include <QImage>
#include <QRect>
#include <functional>
#include <mutex>
#include <vector>

namespace tesk {

// What a pet window shows: the frame shown last, and where the pet shown
// last is (in points; where it was as well, until it is shown elsewhere).
struct ShownFrame {
    PetSprite sprite;
    QRect pet;
};

// Shows pixels drawn beforehand (premultiplied ARGB, rows exactly as wide as
// the target) at a target in device pixels, from any thread.
using FrameSink = std::function<void(const QImage& pixels, const QRect& target)>;

// Shows the frames drawn ahead at their dates, and keeps what is shown with
// the buffers of frames gone by. Frames may be shown from a thread of their
// own; what is shown is then changed and drawn under the presenter's lock,
// which stays inside: whoever else reads what is shown or draws into the
// same window does it through `withShown`, so that the X server gets the
// pictures in the order shown.
//
// The view picks one of two once, when it is made: FramePresenter on X11,
// TimerPresenter (the main loop's clock) elsewhere.
class PetPresenter {
public:
    using Clock = PetEngine::Clock;

    PetPresenter() = default;
    virtual ~PetPresenter() = default;
    PetPresenter(const PetPresenter&) = delete;
    PetPresenter& operator=(const PetPresenter&) = delete;

    // Hands over frames, in order, after those waiting.
    virtual void push(std::vector<DrawnFrame>&& frames) = 0;
    // Lets every waiting frame go, waiting for a frame being shown; their
    // buffers are kept.
    virtual void clear() = 0;
    // Lets them go and shows nothing until given more.
    virtual void stop() { clear(); }
    virtual std::size_t queued() const = 0;
    // More frames are wanted when no more than these wait.
    virtual std::size_t lowWater() const = 0;
    // Whether frames wait to be shown or its clock runs.
    virtual bool isBusy() const = 0;
    // Whether frames are shown from a thread of their own, where nothing
    // else can be done for them (the ground an opaque window shows must be
    // there beforehand).
    virtual bool showsOffThread() const = 0;
    // Where frames drawn ahead can go straight to the window; unset when
    // none. Only a presenter with a thread of its own uses it.
    virtual void setSink(FrameSink sink) { (void)sink; }

    // Runs `use` with what is shown, under the lock.
    void withShown(const std::function<void(ShownFrame&)>& use);
    // The frame shown last.
    PetSprite shownSprite() const;
    // Where the pet shown last is, in points.
    QRect shownPet() const;
    // Shows `sprite` in place of the sprite shown, whose buffer is kept.
    void replaceShown(PetSprite&& sprite);
    // A buffer of a frame gone by, to be drawn into again; empty when none.
    PetSprite takeSpare();
    // Nothing is shown and no buffer kept (the window went); no sink either.
    void forget();

    // Buffers kept for frames to come: enough for a round or two.
    static constexpr std::size_t kSpares = 2 * PetFrameSource::kFramesAhead;

protected:
    // The lock, for the presenters only.
    std::mutex& lock() const { return mutex_; }
    // With the lock held.
    ShownFrame& shownLocked() { return shown_; }
    void keepSpareLocked(PetSprite&& sprite);
    // Shows `sprite` in place of the sprite shown, whose buffer is kept.
    void replaceShownLocked(PetSprite&& sprite);
    virtual void forgetLocked() {}

private:
    mutable std::mutex mutex_;
    ShownFrame shown_;
    std::vector<PetSprite> spares_;
};

}  // namespace tesk
