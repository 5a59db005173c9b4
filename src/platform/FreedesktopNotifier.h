#pragma once

#include "seams/DesktopNotifier.h"

#include <QDBusConnection>
#include <QObject>

namespace tesk {

// org.freedesktop.Notifications on the session bus. Calls are asynchronous;
// each new message replaces Tesk's previous bubble when that is still shown.
// A bus without a notification service only leaves a line of debug detail.
class FreedesktopNotifier final : public QObject, public DesktopNotifier {
    Q_OBJECT
public:
    explicit FreedesktopNotifier(QDBusConnection bus, QObject* parent = nullptr);

    void notify(const QString& summary, const QString& body) override;
    // The daemon's id of the last bubble, 0 until a first one was shown.
    uint lastBubble() const { return lastId_; }

private:
    QDBusConnection bus_;
    uint lastId_ = 0;
};

}  // namespace tesk
