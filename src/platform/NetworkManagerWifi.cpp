#include "platform/NetworkManagerWifi.h"

#include "platform/BusProperties.h"

#include <QDBusObjectPath>
#include <QDBusServiceWatcher>

namespace tesk {

namespace {

const QString service = QStringLiteral("org.freedesktop.NetworkManager");
const QString managerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString managerInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString deviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString wirelessInterface = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString accessPointInterface = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
constexpr uint wifiDeviceType = 2;

bool touchesWifiName(const QStringList& names) {
    for (const QString& name : names) {
        if (name == QLatin1String("Devices") || name == QLatin1String("ActiveAccessPoint") ||
            name == QLatin1String("Ssid")) {
            return true;
        }
    }
    return false;
}

}  // namespace

NetworkManagerWifi::NetworkManagerWifi(QDBusConnection bus, int timeoutMs, int retryMs,
                                       QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      timeoutMs_(timeoutMs),
      retryMs_(retryMs),
      watcher_(
          new QDBusServiceWatcher(service, bus_, QDBusServiceWatcher::WatchForOwnerChange, this)) {
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &NetworkManagerWifi::onOwnerChanged);
    // Any object path: the manager, its devices and their access points.
    bus_.connect(service, QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("PropertiesChanged"), this,
                 SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
}

std::optional<QString> NetworkManagerWifi::currentSsid() {
    if (stale_ || (sinceFailure_.isValid() && sinceFailure_.elapsed() >= retryMs_))
        refresh();
    return ssid_;
}

void NetworkManagerWifi::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList& invalidated) {
    Q_UNUSED(interface);
    if (touchesWifiName(changed.keys()) || touchesWifiName(invalidated))
        stale_ = true;
}

void NetworkManagerWifi::onOwnerChanged(const QString& name, const QString& oldOwner,
                                        const QString& newOwner) {
    Q_UNUSED(name);
    Q_UNUSED(oldOwner);
    if (newOwner.isEmpty()) {
        // NetworkManager left: there is no active connection it could name.
        ssid_.reset();
        stale_ = false;
        sinceFailure_.invalidate();
    } else {
        stale_ = true;
    }
}

void NetworkManagerWifi::refresh() {
    stale_ = false;
    QString error;
    const Lookup lookup = lookUp(error);
    if (!lookup.ok) {
        // Keep the last name; try again later rather than on every tick.
        failure_.failed(error);
        sinceFailure_.start();
        return;
    }
    failure_.succeeded();
    sinceFailure_.invalidate();
    ssid_ = lookup.ssid;
}

NetworkManagerWifi::Lookup NetworkManagerWifi::lookUp(QString& error) const {
    const auto devices = readBusProperty(bus_, {service, managerPath, managerInterface},
                                         QStringLiteral("Devices"), timeoutMs_, error);
    if (!devices)
        return {};
    const auto paths = objectPathList(*devices);
    if (!paths) {
        error = QStringLiteral("unexpected Devices property");
        return {};
    }
    for (const QDBusObjectPath& device : *paths) {
        bool failed = false;
        auto ssid = ssidOfDevice(device.path(), error, failed);
        if (failed)
            return {};
        if (ssid)
            return {true, ssid};
    }
    return {true, std::nullopt};
}

std::optional<QString> NetworkManagerWifi::ssidOfDevice(const QString& devicePath, QString& error,
                                                        bool& failed) const {
    const auto type = readBusProperty(bus_, {service, devicePath, deviceInterface},
                                      QStringLiteral("DeviceType"), timeoutMs_, error);
    if (!type) {
        failed = true;
        return std::nullopt;
    }
    if (type->toUInt() != wifiDeviceType)
        return std::nullopt;
    const auto accessPoint =
        readBusProperty(bus_, {service, devicePath, wirelessInterface},
                        QStringLiteral("ActiveAccessPoint"), timeoutMs_, error);
    if (!accessPoint) {
        failed = true;
        return std::nullopt;
    }
    const QString apPath = accessPoint->value<QDBusObjectPath>().path();
    if (apPath.isEmpty() || apPath == QLatin1String("/"))
        return std::nullopt;
    const auto ssid = readBusProperty(bus_, {service, apPath, accessPointInterface},
                                      QStringLiteral("Ssid"), timeoutMs_, error);
    if (!ssid) {
        failed = true;
        return std::nullopt;
    }
    // An SSID is up to 32 raw bytes; almost always UTF-8. Hidden networks
    // report none.
    const QString name = QString::fromUtf8(ssid->toByteArray());
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

}  // namespace tesk
