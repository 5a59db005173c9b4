#pragma once

#include "platform/AddressOverrides.h"

#include <QString>
#include <vector>

namespace tesk {

// Every base address the program talks to, without a trailing slash. Paths
// and queries are added by the clients; tests point the whole table at a
// loopback server.
struct Endpoints {
    QString openMeteoForecast = QStringLiteral("https://api.open-meteo.com");
    QString openMeteoAirQuality = QStringLiteral("https://air-quality-api.open-meteo.com");
    QString openMeteoGeocoding = QStringLiteral("https://geocoding-api.open-meteo.com");
    // A Nominatim-compatible reverse geocoder ("/reverse", format jsonv2).
    QString reverseGeocoding = QStringLiteral("https://nominatim.openstreetmap.org");
    QString zenQuotes = QStringLiteral("https://zenquotes.io");
    QString quotable = QStringLiteral("https://api.quotable.io");
    QString onThisDay = QStringLiteral("https://byabbe.se");
    QString whereTheIssAt = QStringLiteral("https://api.wheretheiss.at");

    // Each address by its field's name, the name that replaces it in the
    // preferences.
    std::vector<NamedAddress> named() {
        return {{QStringLiteral("openMeteoForecast"), &openMeteoForecast},
                {QStringLiteral("openMeteoAirQuality"), &openMeteoAirQuality},
                {QStringLiteral("openMeteoGeocoding"), &openMeteoGeocoding},
                {QStringLiteral("reverseGeocoding"), &reverseGeocoding},
                {QStringLiteral("zenQuotes"), &zenQuotes},
                {QStringLiteral("quotable"), &quotable},
                {QStringLiteral("onThisDay"), &onThisDay},
                {QStringLiteral("whereTheIssAt"), &whereTheIssAt}};
    }

    // Every address set to `base`, e.g. "http://127.0.0.1:40123".
    static Endpoints allAt(const QString& base) {
        Endpoints e;
        for (const NamedAddress& entry : e.named())
            *entry.address = base;
        return e;
    }
};

}  // namespace tesk
