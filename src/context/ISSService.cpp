/*
 * Works out where the space station is and what lies under it, using a worker on the web client,
 * and shares each result with every caller that was waiting for it. fetch queues each completion,
 * and only the first one of a run starts a request; finish hands that one result to every queued
 * completion. locate does all the network work off the main thread from copied endpoints and
 * options, so the worker touches no member. positionOf checks the raw JSON before anything is
 * built on it.
 */
#include "context/ISSService.h"

#include "context/ReverseGeocoder.h"
#include "platform/JsonFields.h"

#include <cmath>

namespace tesk {

namespace {

// Far beyond any orbit the station could fly.
constexpr double maxAltitudeKm = 100000;

// Runs on the worker: a failed request or an invalid position gives none, while the place lookup
// uses the shorter placeOptions and the distance is added only for a valid user coordinate.
std::optional<ISSInfo> locate(const Endpoints& endpoints, const std::optional<Coordinate>& user,
                              const HttpOptions& options, const HttpOptions& placeOptions) {
    const JsonResult answer = ProviderHTTP::json(
        endpoints.whereTheIssAt + QStringLiteral("/v1/satellites/25544"), {}, options);
    const std::optional<ISSService::Position> position =
        answer.value ? ISSService::positionOf(*answer.value) : std::nullopt;
    if (!position)
        return std::nullopt;
    ISSInfo info;
    info.altitudeKm = position->altitudeKm;
    info.place = ReverseGeocoder::regionName(
        ReverseGeocoder::lookup(endpoints.reverseGeocoding, position->below, placeOptions));
    if (user && user->isValid())
        info.distanceKm = distanceKm(*user, position->below);
    return info;
}

}  // namespace

std::optional<ISSService::Position> ISSService::positionOf(const nlohmann::json& answer) {
    const std::optional<double> latitude = jsonfield::number(answer, "latitude");
    const std::optional<double> longitude = jsonfield::number(answer, "longitude");
    if (!latitude || !longitude)
        return std::nullopt;
    const Coordinate below{*latitude, *longitude};
    if (!below.isValid())
        return std::nullopt;
    // A missing altitude reads as 0; 420.6 rounds to 421, while 150000 or NaN (its comparison is
    // false) becomes 0.
    const double altitude = jsonfield::number(answer, "altitude").value_or(0);
    return Position{below, std::abs(altitude) <= maxAltitudeKm ? std::round(altitude) : 0};
}

ISSService::ISSService(WebClient& web, std::chrono::milliseconds placeTimeout, QObject* parent)
    : QObject(parent), web_(web), placeTimeout_(placeTimeout) {}

void ISSService::fetch(const std::optional<Coordinate>& userLocation, Completion done) {
    waiting_.push_back(std::move(done));
    // Later callers only join the queue, so the running request answers all of them.
    if (waiting_.size() > 1)
        return;
    const Endpoints endpoints = web_.endpoints();
    const HttpOptions options = web_.options();
    HttpOptions placeOptions = options;
    // The place lookup waits no longer than either limit: a 30 s general timeout with the 15 s
    // default gives 15 s.
    placeOptions.timeout = std::min(options.timeout, placeTimeout_);
    placeOptions.connectTimeout = std::min(options.connectTimeout, placeTimeout_);
    web_.run<std::optional<ISSInfo>>(
        this,
        [endpoints, userLocation, options, placeOptions] {
            return locate(endpoints, userLocation, options, placeOptions);
        },
        [this](std::optional<ISSInfo> info) { finish(info); });
}

void ISSService::finish(const std::optional<ISSInfo>& info) {
    // waiting_ is emptied before any completion runs, so a completion that calls fetch again
    // starts a fresh request instead of joining a finished one.
    const std::vector<Completion> waiting = std::exchange(waiting_, {});
    for (const Completion& done : waiting)
        done(info);
}

}  // namespace tesk
