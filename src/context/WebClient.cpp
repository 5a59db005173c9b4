#include "context/WebClient.h"

#include "platform/Log.h"

namespace tesk {

WebClient::WebClient(Endpoints endpoints, HttpOptions options, int maxThreads, QObject* parent)
    : QObject(parent), endpoints_(std::move(endpoints)), options_(options) {
    pool_.setMaxThreadCount(std::max(1, maxThreads));
    options_.cancelled = &cancelled_;
}

WebClient::~WebClient() {
    cancelled_ = true;
    pool_.waitForDone();
}

HttpOptions WebClient::options() const {
    return options_;
}

void WebClient::later(QObject* receiver, std::function<void()> done) {
    QPointer<QObject> guard(receiver);
    QMetaObject::invokeMethod(
        this,
        [guard, done = std::move(done)] {
            if (guard)
                done();
        },
        Qt::QueuedConnection);
}

void WebClient::start(std::function<void()> job) {
    pool_.start(std::move(job));
}

void WebClient::reportFailure(const char* what) {
    logLine(contextLog(), QStringLiteral("a web task failed: %1").arg(QString::fromUtf8(what)));
}

}  // namespace tesk
