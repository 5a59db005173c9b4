#include "platform/WakeWatcher.h"

#include <QDBusConnection>

namespace tesk {

WakeWatcher::WakeWatcher(QObject* parent) : QObject(parent) {
    QDBusConnection::systemBus().connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
}

void WakeWatcher::onPrepareForSleep(bool sleeping) {
    if (!sleeping)
        Q_EMIT woke();
}

}  // namespace tesk
