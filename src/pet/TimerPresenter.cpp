#include "pet/TimerPresenter.h"

#include <algorithm>
#include <cmath>

namespace tesk {

TimerPresenter::TimerPresenter(Hooks hooks) : hooks_(std::move(hooks)) {
    clock_.setSingleShot(true);
    clock_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&clock_, &QTimer::timeout, [this] { tick(); });
}

void TimerPresenter::push(std::vector<DrawnFrame>&& frames) {
    for (DrawnFrame& frame : frames)
        ahead_.push_back(std::move(frame));
    if (hooks_.active())
        scheduleNext();
}

void TimerPresenter::clear() {
    const std::lock_guard guard(lock());
    for (DrawnFrame& frame : ahead_)
        keepSpareLocked(std::move(frame.sprite));
    ahead_.clear();
}

void TimerPresenter::stop() {
    clock_.stop();
    clear();
}

void TimerPresenter::tick() {
    if (!hooks_.active())
        return;
    const Clock::time_point now = hooks_.now();
    if (!ahead_.empty() &&
        PetFrameSource::due(ahead_.front().due, now) == PetFrameSource::Due::overdue) {
        clear();
        hooks_.overdue();
    }
    if (!ahead_.empty() &&
        PetFrameSource::due(ahead_.front().due, now) != PetFrameSource::Due::later) {
        hooks_.show(ahead_.front());
        ahead_.pop_front();
    }
    if (ahead_.size() < 2)
        hooks_.hungry();
    scheduleNext();
}

void TimerPresenter::scheduleNext() {
    if (!hooks_.active() || ahead_.empty()) {
        clock_.stop();
        return;
    }
    const auto wait = std::max(ahead_.front().due - hooks_.now(), Clock::duration{});
    clock_.start(int(std::lround(std::chrono::duration<double, std::milli>(wait).count())));
}

}  // namespace tesk
