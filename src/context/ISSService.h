#pragma once

#include "context/Coordinate.h"
#include "context/WebClient.h"
#include "model/ContextRecords.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace tesk {

// Where the space station is: what lies under it, how far that is from the
// user, and its altitude. Keeps nothing between fetches.
class ISSService : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<ISSInfo>)>;
    static constexpr std::chrono::milliseconds defaultPlaceTimeout{15000};

    // The place lookup gives up after `placeTimeout` and leaves the place out.
    ISSService(WebClient& web, std::chrono::milliseconds placeTimeout = defaultPlaceTimeout,
               QObject* parent = nullptr);

    // `done` runs exactly once, on the main thread, from the event loop: with
    // the station's position, or none on failure. Without `userLocation` the
    // distance is left out. A fetch while one is under way waits for it.
    void fetch(const std::optional<Coordinate>& userLocation, Completion done);

    struct Position {
        Coordinate below;
        double altitudeKm = 0;
    };
    // The point under the station and its altitude (0 when missing or beyond
    // any orbit); none without a valid point.
    static std::optional<Position> positionOf(const nlohmann::json& answer);

private:
    void finish(const std::optional<ISSInfo>& info);

    WebClient& web_;
    std::chrono::milliseconds placeTimeout_;
    std::vector<Completion> waiting_;
};

}  // namespace tesk
