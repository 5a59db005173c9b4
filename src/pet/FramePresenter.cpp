#include "pet/FramePresenter.h"

namespace tesk {

FramePresenter::FramePresenter(Hooks hooks, std::size_t lowWater)
    : hooks_(std::move(hooks)), lowWater_(lowWater) {
    thread_ = std::thread([this] { run(); });
}

FramePresenter::~FramePresenter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void FramePresenter::push(std::vector<DrawnFrame>&& frames) {
    {
        const std::lock_guard lock(mutex_);
        for (DrawnFrame& frame : frames)
            queue_.push_back(std::move(frame));
        askedForMore_ = false;
    }
    wake_.notify_all();
}

void FramePresenter::clear() {
    {
        const std::lock_guard lock(mutex_);
        dropAllLocked();
        askedForMore_ = false;
    }
    wake_.notify_all();
}

std::size_t FramePresenter::queued() const {
    const std::lock_guard lock(mutex_);
    return queue_.size();
}

void FramePresenter::dropAllLocked() {
    for (DrawnFrame& frame : queue_)
        hooks_.drop(std::move(frame));
    queue_.clear();
}

// The frame's date is told by the view's clock, which tests may hold still;
// the wait for it is measured on the steady clock.
void FramePresenter::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (queue_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const Clock::time_point now = hooks_.now();
        const Clock::time_point due = queue_.front().due;
        bool askForMore = false;
        if (now - due > kOverdue) {
            dropAllLocked();
            askForMore = true;
        } else if (due > now + kEarly) {
            wake_.wait_until(lock, Clock::now() + (due - now));
            continue;
        } else {
            DrawnFrame frame = std::move(queue_.front());
            queue_.pop_front();
            hooks_.show(frame);
            askForMore = queue_.size() <= lowWater_;
        }
        if (askForMore && !askedForMore_) {
            askedForMore_ = true;
            lock.unlock();
            hooks_.hungry();
            lock.lock();
        }
    }
}

}  // namespace tesk
