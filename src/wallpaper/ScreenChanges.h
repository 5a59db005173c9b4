#pragma once

#include <QObject>
#include <QTimer>

class QScreen;

namespace tesk {

// One signal for every change of the displays: a screen added or removed,
// another primary screen, a screen that moved, was resized, or whose panels
// or resolution changed. A burst of changes (a display plugged in) is told
// once, after Qt has finished with it.
class ScreenChanges : public QObject {
    Q_OBJECT
public:
    explicit ScreenChanges(QObject* parent = nullptr);

signals:
    void changed();

private:
    void watch(QScreen* screen);

    QTimer settle_;
};

}  // namespace tesk
