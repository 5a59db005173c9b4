#include "app/FirstFrame.h"

#include <QEvent>
#include <QWindow>

namespace tesk {

FirstFrame::FirstFrame(const std::vector<QWindow*>& windows, std::function<void()> then,
                       int patienceMs, QObject* parent)
    : QObject(parent), windows_(windows.begin(), windows.end()), then_(std::move(then)) {
    if (windows_.empty()) {
        runSoon();
        return;
    }
    for (QWindow* window : windows)
        window->installEventFilter(this);
    patience_.setSingleShot(true);
    connect(&patience_, &QTimer::timeout, this, &FirstFrame::run);
    patience_.start(patienceMs);
}

// Seen before the window paints: the run is queued behind the painting.
bool FirstFrame::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool paints =
        type == QEvent::Expose || type == QEvent::UpdateRequest || type == QEvent::Paint;
    if (paints && static_cast<QWindow*>(watched)->isExposed())
        runSoon();
    return false;
}

void FirstFrame::stopWatching() {
    for (const QPointer<QWindow>& window : windows_) {
        if (window)
            window->removeEventFilter(this);
    }
    windows_.clear();
    patience_.stop();
}

void FirstFrame::runSoon() {
    stopWatching();
    QMetaObject::invokeMethod(this, &FirstFrame::run, Qt::QueuedConnection);
}

void FirstFrame::run() {
    stopWatching();
    if (!then_)
        return;
    const std::function<void()> then = std::move(then_);
    then_ = nullptr;
    then();
}

}  // namespace tesk
