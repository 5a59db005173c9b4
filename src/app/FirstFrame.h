#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

class QWindow;

namespace tesk {

// Runs `then` once, on the turn of the event loop after the first of
// `windows` has been exposed and painted, so that work the first picture
// does not need waits until the picture is on the screen. Without windows
// it runs on the next turn; a window that is never exposed (a screen turned
// off) holds it back for `patienceMs` at most.
class FirstFrame : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultPatienceMs = 2000;

    FirstFrame(const std::vector<QWindow*>& windows, std::function<void()> then,
               int patienceMs = defaultPatienceMs, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopWatching();
    void runSoon();
    void run();

    std::vector<QPointer<QWindow>> windows_;
    std::function<void()> then_;
    QTimer patience_;
};

}  // namespace tesk
