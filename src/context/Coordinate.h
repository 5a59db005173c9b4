#pragma once

#include <algorithm>
#include <cmath>

namespace tesk {

// A point on the ground in degrees, north and east positive.
struct Coordinate {
    double latitude = 0;
    double longitude = 0;

    bool isValid() const {
        return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90 &&
               std::abs(longitude) <= 180;
    }
    friend bool operator==(const Coordinate&, const Coordinate&) = default;
};

// Great-circle distance on the mean Earth sphere, in kilometres.
inline double distanceKm(const Coordinate& a, const Coordinate& b) {
    constexpr double earthRadiusKm = 6371.0088;
    constexpr double toRadians = M_PI / 180.0;
    const double dLat = (b.latitude - a.latitude) * toRadians;
    const double dLon = (b.longitude - a.longitude) * toRadians;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(a.latitude * toRadians) * std::cos(b.latitude * toRadians) *
                         std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * earthRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace tesk
