/*
 * Shows queued, pre-drawn frames from a worker thread when the view's clock says each is due.
 * push() and clear() change the queue under the shared lock and wake the worker. The worker sleeps
 * until the front frame is due and then shows it, or drops the whole queue if that frame is
 * overdue. After a show that leaves no more than lowWater frames, or after a drop, it calls the
 * hungry hook once. It does not call it again until push() or clear() allows it.
 */
#include "pet/FramePresenter.h"

namespace tesk {

FramePresenter::FramePresenter(Hooks hooks, std::size_t lowWater)
    : hooks_(std::move(hooks)), lowWater_(lowWater) {
    // Started in the body, after every member is built, because run() reads them at once.
    thread_ = std::thread([this] { run(); });
}

FramePresenter::~FramePresenter() {
    {
        const std::lock_guard guard(lock());
        // Set under the lock so run() cannot test it between its check and its wait and so miss
        // the notification.
        stopping_ = true;
    }
    wake_.notify_all();
    // run() returns only once it sees stopping_, so this waits out any frame being shown or hungry
    // call in progress.
    thread_.join();
}

void FramePresenter::push(std::vector<DrawnFrame>&& frames) {
    {
        const std::lock_guard guard(lock());
        for (DrawnFrame& frame : frames)
            queue_.push_back(std::move(frame));
        // New frames let the next shortage be reported again.
        askedForMore_ = false;
    }
    wake_.notify_all();
}

void FramePresenter::clear() {
    {
        const std::lock_guard guard(lock());
        dropAllLocked();
        askedForMore_ = false;
    }
    wake_.notify_all();
}

std::size_t FramePresenter::queued() const {
    const std::lock_guard guard(lock());
    return queue_.size();
}

void FramePresenter::setSink(FrameSink sink) {
    const std::lock_guard guard(lock());
    sink_ = std::move(sink);
}

void FramePresenter::dropAllLocked() {
    for (DrawnFrame& frame : queue_)
        keepSpareLocked(std::move(frame.sprite));
    queue_.clear();
}

// With the lock held.
void FramePresenter::show(DrawnFrame& frame) {
    ShownFrame& shown = shownLocked();
    const QRect before = shown.pet;
    replaceShownLocked(std::move(frame.sprite));
    // Drawn pixels are used only when the sink exists, the frame has pixels, the ground still
    // fits, and the new repaint area covers where the old pet was, or no pet was shown.
    const bool direct = sink_ && !frame.drawn.isNull() && hooks_.fits(frame) &&
                        (before.isEmpty() || frame.repaint.contains(before));
    if (direct) {
        sink_(frame.drawn, frame.target);
        shown.pet = frame.covered;
    } else {
        // Until then the old place is part of what is drawn.
        shown.pet = frame.covered | before;
        hooks_.redraw(frame.repaint | before);
    }
    hooks_.shown(frame);
}

// The frame's date is told by the view's clock, which tests may hold still;
// the wait for it is measured on the steady clock.
void FramePresenter::run() {
    std::unique_lock guard(lock());
    while (!stopping_) {
        if (queue_.empty()) {
            wake_.wait(guard);
            continue;
        }
        const Clock::time_point now = hooks_.now();
        const Clock::time_point due = queue_.front().due;
        bool askForMore = false;
        const PetFrameSource::Due when = PetFrameSource::due(due, now);
        if (when == PetFrameSource::Due::overdue) {
            dropAllLocked();
            askForMore = true;
        } else if (when == PetFrameSource::Due::later) {
            // The remaining time on the view's clock becomes a steady-clock deadline. A push,
            // clear or stop wakes the worker early, and the loop checks the front frame again.
            wake_.wait_until(guard, Clock::now() + (due - now));
            continue;
        } else {
            DrawnFrame frame = std::move(queue_.front());
            queue_.pop_front();
            show(frame);
            askForMore = queue_.size() <= lowWater_;
        }
        if (askForMore && !askedForMore_) {
            askedForMore_ = true;
            // The lock is released so the hook may call push() without blocking on the same lock.
            guard.unlock();
            hooks_.hungry();
            guard.lock();
        }
    }
}

}  // namespace tesk
