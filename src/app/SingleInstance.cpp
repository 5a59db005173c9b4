#include "app/SingleInstance.h"

#include "platform/Log.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace tesk {

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::Claim SingleInstance::claim() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        logLine(appLog(), QStringLiteral("no session bus (%1); a second Tesk cannot be told apart")
                              .arg(bus.lastError().message()));
        return Claim::noBus;
    }
    bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    const auto reply =
        bus.interface()->registerService(serviceName, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        return Claim::primary;
    }
    bus.unregisterObject(objectPath);
    const QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, serviceName,
                                                             QStringLiteral("Reopen"));
    const QDBusMessage answer = bus.call(call, QDBus::Block, 5000);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        logLine(appLog(), QStringLiteral("Tesk is already running but did not answer: %1")
                              .arg(answer.errorMessage()));
    }
    return Claim::alreadyRunning;
}

void SingleInstance::Reopen() {
    Q_EMIT reopenRequested();
}

void SingleInstance::IntegrationsChanged() {
    Q_EMIT integrationsChangedElsewhere();
}

QString SingleInstance::ConnectionErrors() {
    return connectionErrors_ ? connectionErrors_() : QStringLiteral("{}");
}

QString SingleInstance::Snapshot() {
    return snapshot_ ? snapshot_() : QStringLiteral("{}");
}

QString SingleInstance::Render(const QString& path, int width, int height, double scale) {
    if (!render_)
        return QStringLiteral("drawing is not available");
    return render_(path, width, height, scale);
}

}  // namespace tesk
