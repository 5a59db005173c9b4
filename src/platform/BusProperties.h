#pragma once

// Blocking property reads on a D-Bus connection with a time limit, so that a
// hung service costs at most `timeoutMs` per read.

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace tesk {

struct BusObject {
    QString service;
    QString path;
    QString interface;
};

// On failure these return nullopt and put the D-Bus error into `error`.
std::optional<QVariant> readBusProperty(const QDBusConnection& bus, const BusObject& object,
                                        const QString& name, int timeoutMs, QString& error);
std::optional<QVariantMap> readBusProperties(const QDBusConnection& bus, const BusObject& object,
                                             int timeoutMs, QString& error);
// Calls a method without arguments that answers one list of object paths.
std::optional<std::vector<QDBusObjectPath>> callForObjectPaths(const QDBusConnection& bus,
                                                               const BusObject& object,
                                                               const QString& method, int timeoutMs,
                                                               QString& error);

// A property value holding an object-path list ("ao"), or nullopt.
std::optional<std::vector<QDBusObjectPath>> objectPathList(const QVariant& value);

}  // namespace tesk
