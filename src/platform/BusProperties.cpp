#include "platform/BusProperties.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>

namespace tesk {

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

std::optional<QDBusMessage> call(const QDBusConnection& bus, const QDBusMessage& message,
                                 int timeoutMs, QString& error) {
    if (!bus.isConnected()) {
        error = QStringLiteral("not connected to the bus");
        return std::nullopt;
    }
    QDBusMessage reply = bus.call(message, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        error = reply.errorName().isEmpty()
                    ? QStringLiteral("no answer")
                    : reply.errorName() + QStringLiteral(" ") + reply.errorMessage();
        return std::nullopt;
    }
    return reply;
}

}  // namespace

std::optional<QVariant> readBusProperty(const QDBusConnection& bus, const BusObject& object,
                                        const QString& name, int timeoutMs, QString& error) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        object.service, object.path, propertiesInterface, QStringLiteral("Get"));
    message << object.interface << name;
    const auto reply = call(bus, message, timeoutMs, error);
    if (!reply)
        return std::nullopt;
    return qvariant_cast<QDBusVariant>(reply->arguments().constFirst()).variant();
}

std::optional<QVariantMap> readBusProperties(const QDBusConnection& bus, const BusObject& object,
                                             int timeoutMs, QString& error) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        object.service, object.path, propertiesInterface, QStringLiteral("GetAll"));
    message << object.interface;
    const auto reply = call(bus, message, timeoutMs, error);
    if (!reply)
        return std::nullopt;
    const QVariant first = reply->arguments().constFirst();
    if (first.userType() != qMetaTypeId<QDBusArgument>()) {
        error = QStringLiteral("unexpected answer to GetAll");
        return std::nullopt;
    }
    return qdbus_cast<QVariantMap>(first);
}

std::optional<std::vector<QDBusObjectPath>> callForObjectPaths(const QDBusConnection& bus,
                                                               const BusObject& object,
                                                               const QString& method, int timeoutMs,
                                                               QString& error) {
    const QDBusMessage message =
        QDBusMessage::createMethodCall(object.service, object.path, object.interface, method);
    const auto reply = call(bus, message, timeoutMs, error);
    if (!reply)
        return std::nullopt;
    auto paths = objectPathList(reply->arguments().constFirst());
    if (!paths)
        error = QStringLiteral("unexpected answer to ") + method;
    return paths;
}

std::optional<std::vector<QDBusObjectPath>> objectPathList(const QVariant& value) {
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return std::nullopt;
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("ao"))
        return std::nullopt;
    const auto list = qdbus_cast<QList<QDBusObjectPath>>(argument);
    return std::vector<QDBusObjectPath>(list.begin(), list.end());
}

}  // namespace tesk
