#pragma once

#include <QString>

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

    // Every address set to `base`, e.g. "http://127.0.0.1:40123".
    static Endpoints allAt(const QString& base) {
        Endpoints e;
        for (QString* field :
             {&e.openMeteoForecast, &e.openMeteoAirQuality, &e.openMeteoGeocoding,
              &e.reverseGeocoding, &e.zenQuotes, &e.quotable, &e.onThisDay, &e.whereTheIssAt})
            *field = base;
        return e;
    }
};

}  // namespace tesk
