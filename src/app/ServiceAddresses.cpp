/*
 * Merges the user's overrides from the defaults store into the built-in service addresses. With no
 * entry, the given addresses come back as they are. An entry that is not a JSON object is logged,
 * and the built-in addresses are used. Otherwise every context and integration address is offered
 * to `applyAddressOverrides` by name, and each problem it reports is logged under the key.
 */
#include "app/ServiceAddresses.h"

#include "platform/DefaultsStore.h"
#include "platform/Log.h"

namespace tesk {

ServiceAddresses withUserAddresses(const DefaultsStore& defaults, ServiceAddresses given) {
    if (!defaults.contains(serviceAddressesKey))
        return given;
    const std::optional<QJsonValue> overrides = defaults.dataValue(serviceAddressesKey);
    if (!overrides || !overrides->isObject()) {
        logLine(appLog(), QStringLiteral("%1 is not an object of service names and addresses; "
                                         "the built-in addresses are used")
                              .arg(serviceAddressesKey));
        return given;
    }
    std::vector<NamedAddress> named = given.context.named();
    for (const NamedAddress& entry : given.integrations.named())
        named.push_back(entry);
    for (const QString& problem : applyAddressOverrides(overrides->toObject(), named))
        logLine(appLog(), serviceAddressesKey + QStringLiteral(": ") + problem);
    return given;
}

}  // namespace tesk
