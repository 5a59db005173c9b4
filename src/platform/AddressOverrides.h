#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace tesk {

// One base address of a table of web services, by the name a user writes in
// the preferences to replace it.
struct NamedAddress {
    QString name;
    QString* address;
};

// An absolute http or https address with a host and no query or fragment.
bool isBaseAddress(const QString& text);

// Sets each address that `overrides` (service name to base address) names to
// the address given there, without trailing slashes. A value that is not a
// base address and a name no entry of `addresses` has are left out; the
// result says why, one line for each.
QStringList applyAddressOverrides(const QJsonObject& overrides,
                                  const std::vector<NamedAddress>& addresses);

}  // namespace tesk
