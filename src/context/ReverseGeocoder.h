#pragma once

#include "context/Coordinate.h"
#include "platform/ProviderHTTP.h"

#include <QString>
#include <optional>

namespace tesk {

// What a reverse geocoder knows about a point.
struct Placemark {
    std::optional<QString> locality;
    std::optional<QString> administrativeArea;
    std::optional<QString> country;
    std::optional<QString> ocean;
    std::optional<QString> inlandWater;
    friend bool operator==(const Placemark&, const Placemark&) = default;
};

// Place names for points, from a Nominatim-compatible service
// ("<base>/reverse?format=jsonv2&lat=..&lon=..&zoom=10"). Lookups block their
// worker thread.
namespace ReverseGeocoder {

QString url(const QString& base, const Coordinate& at);

// None when the service found nothing there ({"error": ...}) or the answer
// is not a place.
std::optional<Placemark> placemark(const nlohmann::json& answer);

// None on any failure.
std::optional<Placemark> lookup(const QString& base, const Coordinate& at,
                                const HttpOptions& options);

// The town of the user's location: the locality, else the administrative area.
std::optional<QString> townName(const std::optional<Placemark>& place);

// The name of what lies under a point seen from above: "town, country", the
// country, the ocean or the inland water.
std::optional<QString> regionName(const std::optional<Placemark>& place);

}  // namespace ReverseGeocoder

// A number in its shortest decimal form that reads back to the same double,
// without an exponent, ".0" kept for whole numbers (52.52, 13.0, 0.0001).
QString shortestDecimal(double value);

}  // namespace tesk
