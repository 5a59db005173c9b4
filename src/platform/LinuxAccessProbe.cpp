#include "platform/LinuxAccessProbe.h"

#include "platform/BusProperties.h"
#include "platform/X11InputTap.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <atomic>

namespace tesk {

struct LinuxAccessProbeText {
    Q_DECLARE_TR_FUNCTIONS(LinuxAccessProbe)
};

namespace {

const QString geoClue = QStringLiteral("org.freedesktop.GeoClue2");
const QString geoClueManagerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString geoClueManager = QStringLiteral("org.freedesktop.GeoClue2.Manager");
const QString geoClueClient = QStringLiteral("org.freedesktop.GeoClue2.Client");
const QString secrets = QStringLiteral("org.freedesktop.secrets");
const QString secretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString secretService = QStringLiteral("org.freedesktop.Secret.Service");
const QString secretCollection = QStringLiteral("org.freedesktop.Secret.Collection");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr uint cityAccuracy = 4;

// Closes the private connection when the probe is done with it.
class ConnectionGuard {
public:
    explicit ConnectionGuard(QDBusConnection connection) : connection_(std::move(connection)) {}
    ~ConnectionGuard() { QDBusConnection::disconnectFromBus(connection_.name()); }
    QDBusConnection& operator*() { return connection_; }
    QDBusConnection* operator->() { return &connection_; }

private:
    QDBusConnection connection_;
};

// Owned now, or started on the first call.
bool isOnBus(QDBusConnection& bus, const QString& name) {
    QDBusConnectionInterface* interface = bus.interface();
    if (!interface)
        return false;
    if (interface->isServiceRegistered(name).value())
        return true;
    return interface->activatableServiceNames().value().contains(name);
}

bool isAccessDenied(const QDBusMessage& reply) {
    return reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.AccessDenied");
}

QDBusMessage call(QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method, const QVariantList& arguments,
                  int timeoutMs) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, timeoutMs);
}

QString errorOf(const QDBusMessage& reply) {
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

}  // namespace

QDBusConnection LinuxAccessProbe::open(QDBusConnection::BusType type,
                                       const QString& address) const {
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("tesk-access-probe-%1").arg(++counter);
    return address.isEmpty() ? QDBusConnection::connectToBus(type, name)
                             : QDBusConnection::connectToBus(address, name);
}

AccessAnswer LinuxAccessProbe::rawInput() {
    if (options_.waylandNative)
        return {AccessAnswer::Status::absent,
                LinuxAccessProbeText::tr(
                    "A Wayland compositor lets no application read the keys and clicks made "
                    "in other applications, so Tesk cannot count your typing and mouse rhythm "
                    "here.")};
    const QString why = X11InputTap::whyItCannotStart(options_.display);
    if (!why.isEmpty())
        return {AccessAnswer::Status::absent, why};
    if (options_.wayland)
        return {AccessAnswer::Status::limited,
                LinuxAccessProbeText::tr(
                    "This is a Wayland session: typing and clicks are counted only "
                    "in applications that run through XWayland.")};
    return {AccessAnswer::Status::granted, {}};
}

AccessAnswer LinuxAccessProbe::location() {
    ConnectionGuard bus(open(QDBusConnection::SystemBus, options_.systemBus));
    if (!bus->isConnected())
        return {
            AccessAnswer::Status::absent,
            LinuxAccessProbeText::tr("The system bus cannot be reached, so the location service "
                                     "cannot be asked.")};
    if (!isOnBus(*bus, geoClue))
        return {
            AccessAnswer::Status::absent,
            LinuxAccessProbeText::tr("GeoClue, the desktop's location service, is not installed.")};

    QString error;
    const std::optional<QVariant> level =
        readBusProperty(*bus, {geoClue, geoClueManagerPath, geoClueManager},
                        QStringLiteral("AvailableAccuracyLevel"), options_.timeoutMs, error);
    if (!level)
        return {AccessAnswer::Status::absent,
                LinuxAccessProbeText::tr("GeoClue does not answer (%1).").arg(error)};
    if (level->toUInt() == 0)
        return {
            AccessAnswer::Status::denied,
            LinuxAccessProbeText::tr("Location services are turned off in your system settings.")};

    QDBusMessage client = call(*bus, geoClue, geoClueManagerPath, geoClueManager,
                               QStringLiteral("CreateClient"), {}, options_.timeoutMs);
    if (client.type() == QDBusMessage::ErrorMessage && !isAccessDenied(client))
        client = call(*bus, geoClue, geoClueManagerPath, geoClueManager,
                      QStringLiteral("GetClient"), {}, options_.timeoutMs);
    if (client.type() == QDBusMessage::ErrorMessage || client.arguments().isEmpty()) {
        if (isAccessDenied(client))
            return {AccessAnswer::Status::denied,
                    LinuxAccessProbeText::tr(
                        "Your system settings do not let Tesk use your location.")};
        return {AccessAnswer::Status::absent,
                LinuxAccessProbeText::tr("GeoClue does not answer (%1).").arg(errorOf(client))};
    }
    const QString path = client.arguments().first().value<QDBusObjectPath>().path();
    const auto set = [&](const QString& name, const QVariant& value) {
        return call(*bus, geoClue, path, propertiesInterface, QStringLiteral("Set"),
                    {geoClueClient, name, QVariant::fromValue(QDBusVariant(value))},
                    options_.timeoutMs);
    };
    set(QStringLiteral("DesktopId"), options_.desktopId);
    set(QStringLiteral("RequestedAccuracyLevel"), QVariant::fromValue(cityAccuracy));

    const QDBusMessage started =
        call(*bus, geoClue, path, geoClueClient, QStringLiteral("Start"), {}, options_.timeoutMs);
    AccessAnswer answer{AccessAnswer::Status::granted, {}};
    if (isAccessDenied(started)) {
        answer = {
            AccessAnswer::Status::denied,
            LinuxAccessProbeText::tr("Your system settings do not let Tesk use your location.")};
    } else if (started.type() == QDBusMessage::ErrorMessage) {
        answer = {AccessAnswer::Status::absent,
                  LinuxAccessProbeText::tr("GeoClue does not answer (%1).").arg(errorOf(started))};
        // A service that stopped answering is not waited for again; closing
        // the connection ends the client too.
        if (started.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply"))
            return answer;
    } else {
        call(*bus, geoClue, path, geoClueClient, QStringLiteral("Stop"), {}, options_.timeoutMs);
    }
    call(*bus, geoClue, geoClueManagerPath, geoClueManager, QStringLiteral("DeleteClient"),
         {QVariant::fromValue(QDBusObjectPath(path))}, options_.timeoutMs);
    return answer;
}

AccessAnswer LinuxAccessProbe::keyring() {
    ConnectionGuard bus(open(QDBusConnection::SessionBus, options_.sessionBus));
    if (!bus->isConnected())
        return {AccessAnswer::Status::absent,
                LinuxAccessProbeText::tr(
                    "There is no session bus, so no system keyring can be reached.")};
    if (!isOnBus(*bus, secrets))
        return {AccessAnswer::Status::absent,
                LinuxAccessProbeText::tr(
                    "No system keyring answers: install one that offers the Secret "
                    "Service, such as GNOME Keyring or KeePassXC.")};

    const QDBusMessage alias =
        call(*bus, secrets, secretsPath, secretService, QStringLiteral("ReadAlias"),
             {QStringLiteral("default")}, options_.timeoutMs);
    if (alias.type() == QDBusMessage::ErrorMessage || alias.arguments().isEmpty())
        return {AccessAnswer::Status::absent,
                LinuxAccessProbeText::tr("The system keyring does not answer (%1).")
                    .arg(errorOf(alias))};
    const QString collection = alias.arguments().first().value<QDBusObjectPath>().path();
    if (collection.isEmpty() || collection == QLatin1String("/"))
        return {
            AccessAnswer::Status::locked,
            LinuxAccessProbeText::tr("The system keyring has no default keyring yet; create one in "
                                     "your keyring manager.")};

    QString error;
    const std::optional<QVariant> locked =
        readBusProperty(*bus, {secrets, collection, secretCollection}, QStringLiteral("Locked"),
                        options_.timeoutMs, error);
    if (!locked)
        return {AccessAnswer::Status::absent,
                LinuxAccessProbeText::tr("The system keyring does not answer (%1).").arg(error)};
    if (locked->toBool())
        return {AccessAnswer::Status::locked,
                LinuxAccessProbeText::tr(
                    "The system keyring is locked. It usually unlocks when you log in; "
                    "otherwise unlock it in your keyring manager.")};
    return {AccessAnswer::Status::granted, {}};
}

}  // namespace tesk
