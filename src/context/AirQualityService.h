#pragma once

#include "context/Coordinate.h"
#include "context/WebClient.h"
#include "model/ContextRecords.h"
#include "seams/Clock.h"

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

namespace tesk {

// The current US air-quality index from the Open-Meteo air-quality service,
// kept for 1800 s.
class AirQualityService : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<AirQualityInfo>)>;
    static constexpr qint64 freshSeconds = 1800;

    AirQualityService(WebClient& web, const Clock& clock, QObject* parent = nullptr);

    // `done` runs exactly once, on the main thread, from the event loop: with
    // the new index, or else with the cached one (possibly none). A fetch
    // while one is under way waits for that one's answer.
    void fetch(const Coordinate& at, Completion done);

    const std::optional<AirQualityInfo>& cached() const { return cached_; }

    static QString airQualityUrl(const QString& base, const Coordinate& at);
    // "good air" … "hazardous air".
    static QString bandWords(int aqi);
    // The current US AQI of an answer; none when missing or negative.
    static std::optional<int> aqiOf(const nlohmann::json& answer);

private:
    void finish(std::optional<int> aqi);

    WebClient& web_;
    const Clock& clock_;
    std::optional<AirQualityInfo> cached_;
    std::vector<Completion> waiting_;
};

}  // namespace tesk
