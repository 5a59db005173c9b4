#pragma once

#include "context/Endpoints.h"
#include "integrations/IntegrationEndpoints.h"

namespace tesk {

class DefaultsStore;

// Data: an object from service name to base address, e.g.
// {"stripe": "http://127.0.0.1:12111", "openMeteoForecast": "https://…"},
// that replaces those services' built-in addresses (a proxy, a mirror, a
// self-hosted or test server). Read when Tesk starts.
inline const QString serviceAddressesKey = QStringLiteral("vimo.serviceAddresses");

// The base address of every web service Tesk talks to.
struct ServiceAddresses {
    Endpoints context;
    IntegrationEndpoints integrations;
};

// `given` with the addresses the user wrote under serviceAddressesKey; an
// address that is not http or https and a name of no service are logged,
// once each, and left out.
ServiceAddresses withUserAddresses(const DefaultsStore& defaults, ServiceAddresses given);

}  // namespace tesk
