#pragma once

#include "support/Eventually.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>

namespace tesk::test {

inline bool onMainThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Counts turns of the main thread's event loop, so that a server thread can
// tell whether the main thread is free while a request is being answered.
class MainThreadHeartbeat {
public:
    MainThreadHeartbeat() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { ++beats_; });
        timer_.start(2);
    }
    // From any thread: true when the main loop turns twice within 5 s.
    bool mainThreadRuns() const {
        const int start = beats_.load();
        QDeadlineTimer deadline(5000);
        while (beats_.load() < start + 2) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(1);
        }
        return true;
    }

private:
    QTimer timer_;
    std::atomic<int> beats_{0};
};

// Collects the one answer of an asynchronous fetch and where it arrived.
template <typename T>
struct Answer {
    int calls = 0;
    bool onMain = false;
    T value{};

    auto callback() {
        return [this](T v) {
            ++calls;
            onMain = onMainThread();
            value = std::move(v);
        };
    }
    bool wait() {
        return eventually([this] { return calls > 0; });
    }
};

}  // namespace tesk::test
