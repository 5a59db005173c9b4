/*
 * Supplies the fakes the permissions tests inject: a probe that returns preset answers, a desktop
 * lookup that treats named programs as installed, and a launcher that records instead of starting.
 * The probe is called from worker threads, so its answer map is guarded by a mutex and its
 * counters are atomic. holdNextRawInput and release let a test keep one raw-input answer back to
 * order two refreshes. The launcher captures its Launches by pointer, so that object must outlive
 * any manager using it.
 */
#pragma once

#include "seams/AccessProbe.h"
#include "settings/PermissionsManager.h"

#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace tesk::test {

// Answers what the test sets, counting the questions (from worker threads).
class FakeAccessProbe final : public AccessProbe {
public:
    void set(PermissionKind kind, AccessAnswer answer) {
        std::lock_guard lock(mutex_);
        answers_[kind] = std::move(answer);
    }
    int questions() const { return questions_; }

    // The next raw-input question takes its answer now but gives it only
    // once release() is called.
    void holdNextRawInput() {
        std::lock_guard lock(mutex_);
        hold_ = true;
        // Clears any earlier release so the next held question really waits.
        released_ = false;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        // Notifies after the lock is dropped; the waiter rechecks released_ under the lock.
        wake_.notify_all();
    }
    bool heldAnswerGiven() const { return heldGiven_; }

    AccessAnswer rawInput() override {
        // The answer is taken before any wait, so a held question returns what was set when it was
        // asked, not what is set by the time it is released.
        AccessAnswer now = answer(PermissionKind::inputMonitoring);
        std::unique_lock lock(mutex_);
        if (!hold_)
            return now;
        // Only one question is held: the flag is cleared before waiting.
        hold_ = false;
        wake_.wait(lock, [this] { return released_; });
        heldGiven_ = true;
        return now;
    }
    AccessAnswer location() override { return answer(PermissionKind::location); }
    AccessAnswer keyring() override { return answer(PermissionKind::keyring); }

private:
    AccessAnswer answer(PermissionKind kind) {
        // Counted before any wait, so a held question is already counted while it blocks.
        ++questions_;
        std::lock_guard lock(mutex_);
        const auto it = answers_.find(kind);
        // Kinds never set answer granted with an empty reason.
        return it == answers_.end() ? AccessAnswer{AccessAnswer::Status::granted, {}} : it->second;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool hold_ = false;
    bool released_ = false;
    std::atomic<bool> heldGiven_{false};
    std::map<PermissionKind, AccessAnswer> answers_;
    std::atomic<int> questions_{0};
};

// Programs "installed" for DesktopSettings: their names give /usr/bin paths.
inline DesktopSettings desktopWith(const QString& desktop, const QStringList& installed) {
    return DesktopSettings(desktop, [installed](const QString& program) {
        // An empty path tells DesktopSettings the program is not installed.
        return installed.contains(program) ? QStringLiteral("/usr/bin/") + program : QString();
    });
}

// What the manager started, instead of starting it.
struct Launches {
    std::vector<std::pair<QString, QStringList>> started;
    bool succeed = true;
    PermissionsManager::Launcher launcher() {
        return [this](const QString& program, const QStringList& arguments) {
            started.emplace_back(program, arguments);
            // Each call is recorded whether or not it is reported as started.
            return succeed;
        };
    }
};

}  // namespace tesk::test
