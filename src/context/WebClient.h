#pragma once

#include "context/Endpoints.h"
#include "platform/ProviderHTTP.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <atomic>
#include <functional>

namespace tesk {

// Runs the web clients' requests on a small pool of worker threads and hands
// each result back to the main thread. It also carries the endpoint table and
// the request options the clients use.
//
// Results reach their receiver through this object's event queue; a receiver
// destroyed meanwhile is never called. Destroying the client cancels the
// transfers still running and waits for their threads.
class WebClient : public QObject {
    Q_OBJECT
public:
    explicit WebClient(Endpoints endpoints, HttpOptions options = {}, int maxThreads = 4,
                       QObject* parent = nullptr);
    ~WebClient() override;

    const Endpoints& endpoints() const { return endpoints_; }
    // The configured options with this client's cancel flag.
    HttpOptions options() const;

    // Runs `work` on a worker thread, then `done` with its result on the main
    // thread, unless `receiver` is gone by then. A `work` that throws yields a
    // default-constructed Result (the clients' "no answer").
    template <typename Result>
    void run(QObject* receiver, std::function<Result()> work, std::function<void(Result)> done);

    // Blocks until no task runs or `msecs` passed; true when idle. Results
    // still wait in the event queue.
    bool waitForDone(int msecs) { return pool_.waitForDone(msecs); }

    // Calls `done` on the main thread from the event loop, not from within
    // the caller, unless `receiver` is gone by then.
    void later(QObject* receiver, std::function<void()> done);

private:
    void start(std::function<void()> job);
    template <typename Result>
    static Result attempt(const std::function<Result()>& work);
    static void reportFailure(const char* what);

    Endpoints endpoints_;
    HttpOptions options_;
    std::atomic<bool> cancelled_{false};
    QThreadPool pool_;
};

// Each way out returns its own value: with the result first declared and then
// assigned inside the try block, GCC 12 at -O2 dropped the initialisation as a
// dead store, and a task that threw handed uninitialised bytes to its caller.
template <typename Result>
Result WebClient::attempt(const std::function<Result()>& work) {
    try {
        return work();
    } catch (const std::exception& e) {
        reportFailure(e.what());
    } catch (...) {
        reportFailure("unknown exception");
    }
    return Result{};
}

template <typename Result>
void WebClient::run(QObject* receiver, std::function<Result()> work,
                    std::function<void(Result)> done) {
    QPointer<QObject> guard(receiver);
    start([this, guard, work = std::move(work), done = std::move(done)] {
        Result result = attempt(work);
        QMetaObject::invokeMethod(
            this,
            [guard, done, result = std::move(result)]() mutable {
                if (guard)
                    done(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

}  // namespace tesk
