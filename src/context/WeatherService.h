#pragma once

#include "context/Coordinate.h"
#include "context/WebClient.h"
#include "model/MonitorRecords.h"
#include "seams/Clock.h"

#include <QObject>
#include <functional>
#include <optional>

namespace tesk {

struct WeatherDescription {
    QString text;
    QString symbol;
    friend bool operator==(const WeatherDescription&, const WeatherDescription&) = default;
};

// Current conditions from the Open-Meteo forecast. Keeps the last good
// answer and answers from it for 1800 s unless forced.
class WeatherService : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<WeatherInfo>)>;
    static constexpr qint64 freshSeconds = 1800;

    WeatherService(WebClient& web, const Clock& clock, QObject* parent = nullptr);

    // `done` runs exactly once, on the main thread, from the event loop: with
    // the new conditions, or else with the last good ones (possibly none).
    // Overlapping requests may finish in any order; the newest request's
    // answer is the one kept.
    void fetch(const Coordinate& at, const std::optional<QString>& placeName, bool force,
               Completion done);

    const std::optional<WeatherInfo>& weather() const { return weather_; }
    const std::optional<QDateTime>& lastFetch() const { return lastFetch_; }

    // Short text and symbol name of a WMO weather code.
    static WeatherDescription describe(int code, bool isDay);
    static QString forecastUrl(const QString& base, const Coordinate& at);

    struct Conditions {
        double temperatureC = 0;
        std::optional<double> apparentC;
        int code = 0;
        bool isDay = true;
    };
    // The current conditions in a forecast answer; none without a plausible
    // temperature.
    static std::optional<Conditions> conditions(const nlohmann::json& answer);

private:
    WebClient& web_;
    const Clock& clock_;
    std::optional<WeatherInfo> weather_;
    std::optional<QDateTime> lastFetch_;
    quint64 requestCount_ = 0;
    quint64 storedRequest_ = 0;
};

}  // namespace tesk
