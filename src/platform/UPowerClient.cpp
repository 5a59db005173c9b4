#include "platform/UPowerClient.h"

#include "platform/BusProperties.h"

namespace tesk {

namespace {

const QString service = QStringLiteral("org.freedesktop.UPower");
const QString managerPath = QStringLiteral("/org/freedesktop/UPower");
const QString managerInterface = QStringLiteral("org.freedesktop.UPower");
const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString displayDevicePath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");

double number(const QVariantMap& properties, const QString& name) {
    bool ok = false;
    const double value = properties.value(name).toDouble(&ok);
    return ok ? value : 0;
}

std::int64_t integer(const QVariantMap& properties, const QString& name) {
    bool ok = false;
    const qlonglong value = properties.value(name).toLongLong(&ok);
    return ok ? value : 0;
}

std::uint32_t unsignedInteger(const QVariantMap& properties, const QString& name) {
    bool ok = false;
    const uint value = properties.value(name).toUInt(&ok);
    return ok ? value : 0;
}

bool flag(const QVariantMap& properties, const QString& name) {
    return properties.value(name).toBool();
}

bool isMissingObject(const QString& error) {
    return error.startsWith(QLatin1String("org.freedesktop.DBus.Error.UnknownObject")) ||
           error.startsWith(QLatin1String("org.freedesktop.DBus.Error.UnknownInterface")) ||
           error.startsWith(QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"));
}

PowerDevice deviceFrom(const QVariantMap& properties) {
    PowerDevice device;
    device.model = properties.value(QStringLiteral("Model")).toString().trimmed();
    device.nativePath = properties.value(QStringLiteral("NativePath")).toString();
    device.kind = unsignedInteger(properties, QStringLiteral("Type"));
    device.powerSupply = flag(properties, QStringLiteral("PowerSupply"));
    device.isPresent = flag(properties, QStringLiteral("IsPresent"));
    device.percentage = number(properties, QStringLiteral("Percentage"));
    return device;
}

}  // namespace

UPowerClient::UPowerClient(QDBusConnection bus, int timeoutMs)
    : bus_(std::move(bus)), timeoutMs_(timeoutMs) {}

std::optional<PowerDisplayState> UPowerClient::displayState() {
    QString error;
    const auto display =
        readBusProperties(bus_, {service, displayDevicePath, deviceInterface}, timeoutMs_, error);
    if (!display) {
        displayFailure_.failed(error);
        return std::nullopt;
    }
    const auto onBattery = readBusProperty(bus_, {service, managerPath, managerInterface},
                                           QStringLiteral("OnBattery"), timeoutMs_, error);
    if (!onBattery) {
        displayFailure_.failed(error);
        return std::nullopt;
    }
    displayFailure_.succeeded();

    PowerDisplayState state;
    state.onBattery = onBattery->toBool();
    state.isPresent = flag(*display, QStringLiteral("IsPresent"));
    state.kind = unsignedInteger(*display, QStringLiteral("Type"));
    state.state = unsignedInteger(*display, QStringLiteral("State"));
    state.percentage = number(*display, QStringLiteral("Percentage"));
    state.secondsToEmpty = integer(*display, QStringLiteral("TimeToEmpty"));
    state.secondsToFull = integer(*display, QStringLiteral("TimeToFull"));
    return state;
}

std::optional<std::vector<PowerDevice>> UPowerClient::devices() {
    QString error;
    const auto paths = callForObjectPaths(bus_, {service, managerPath, managerInterface},
                                          QStringLiteral("EnumerateDevices"), timeoutMs_, error);
    if (!paths) {
        devicesFailure_.failed(error);
        return std::nullopt;
    }
    std::vector<PowerDevice> result;
    for (const QDBusObjectPath& path : *paths) {
        // A device that went away between the listing and this read is simply
        // not there any more; a time-out fails the whole list so that the
        // caller keeps what it had.
        const auto properties =
            readBusProperties(bus_, {service, path.path(), deviceInterface}, timeoutMs_, error);
        if (properties) {
            result.push_back(deviceFrom(*properties));
        } else if (!isMissingObject(error)) {
            devicesFailure_.failed(error);
            return std::nullopt;
        }
    }
    devicesFailure_.succeeded();
    return result;
}

}  // namespace tesk
