/*
 * Fetches current temperature and sky conditions for a coordinate, and maps weather codes to text
 * and symbol names. fetch answers from memory within freshSeconds of the last stored result unless
 * forced; otherwise it runs the request on a worker and numbers it, so a late answer from an older
 * request cannot overwrite a newer one. Concurrent calls are not merged: each runs its own
 * request.
 */
#include "context/WeatherService.h"

#include "platform/JsonFields.h"

namespace tesk {

namespace {

// Colder or hotter than anywhere on Earth: not a reading.
bool isPlausibleTemperature(double celsius) {
    return celsius >= -100 && celsius <= 100;
}

}  // namespace

WeatherService::WeatherService(WebClient& web, const Clock& clock, QObject* parent)
    : QObject(parent), web_(web), clock_(clock) {}

QString WeatherService::forecastUrl(const QString& base, const Coordinate& at) {
    // Coordinates are rounded to three decimals: 52.52 becomes "52.520".
    return base + QStringLiteral("/v1/forecast?latitude=") + QString::number(at.latitude, 'f', 3) +
           QStringLiteral("&longitude=") + QString::number(at.longitude, 'f', 3) +
           QStringLiteral(
               "&current=temperature_2m,apparent_temperature,weather_code,is_day"
               "&timezone=auto");
}

std::optional<WeatherService::Conditions> WeatherService::conditions(const nlohmann::json& answer) {
    const nlohmann::json* current = jsonfield::object(answer, "current");
    if (!current)
        return std::nullopt;
    const std::optional<double> temperature = jsonfield::number(*current, "temperature_2m");
    // Without a plausible temperature the whole answer is rejected.
    if (!temperature || !isPlausibleTemperature(*temperature))
        return std::nullopt;
    Conditions result;
    result.temperatureC = *temperature;
    result.apparentC = jsonfield::number(*current, "apparent_temperature");
    // A bad apparent temperature is dropped alone; the reading still counts.
    if (result.apparentC && !isPlausibleTemperature(*result.apparentC))
        result.apparentC.reset();
    // A missing code reads as 0, which describe shows as clear.
    result.code = jsonfield::integer(*current, "weather_code").value_or(0);
    const std::optional<int> isDay = jsonfield::integer(*current, "is_day");
    // A missing is_day counts as day; any value other than 1 is night.
    result.isDay = !isDay || *isDay == 1;
    return result;
}

void WeatherService::fetch(const Coordinate& at, const std::optional<QString>& placeName,
                           bool force, Completion done) {
    const QDateTime now = clock_.now();
    // A clock moved back before the last fetch makes secsTo negative, so the held data is not
    // counted as fresh.
    const bool fresh =
        lastFetch_ && lastFetch_->secsTo(now) >= 0 && lastFetch_->secsTo(now) < freshSeconds;
    if (!at.isValid()) {
        // Invalid coordinates answer none, even when weather is held.
        web_.later(this, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    if (!force && fresh) {
        web_.later(this, [this, done = std::move(done)] { done(weather_); });
        return;
    }
    const quint64 request = ++requestCount_;
    const QString url = forecastUrl(web_.endpoints().openMeteoForecast, at);
    const HttpOptions options = web_.options();
    web_.run<std::optional<Conditions>>(
        this,
        [url, options]() -> std::optional<Conditions> {
            const JsonResult answer = ProviderHTTP::json(url, {}, options);
            return answer.value ? conditions(*answer.value) : std::nullopt;
        },
        [this, request, placeName, done = std::move(done)](std::optional<Conditions> result) {
            // A failed request keeps the held weather, and an answer older than the last stored
            // one is discarded; done still runs with whatever is held.
            if (result && request > storedRequest_) {
                const QDateTime now = clock_.now();
                // The place name is the one passed with this request, not any newer one.
                weather_ = WeatherInfo{.temperatureC = result->temperatureC,
                                       .apparentC = result->apparentC,
                                       .code = result->code,
                                       .isDay = result->isDay,
                                       .locationName = placeName,
                                       .updated = now};
                lastFetch_ = now;
                storedRequest_ = request;
            }
            done(weather_);
        });
}

WeatherDescription WeatherService::describe(int code, bool isDay) {
    // The text, and the day or night symbol name chosen by isDay.
    auto pick = [isDay](const char* text, const char* day, const char* night) {
        return WeatherDescription{QString::fromUtf8(text),
                                  QString::fromLatin1(isDay ? day : night)};
    };
    switch (code) {
        case 0:
            return pick("Clear", "sun.max.fill", "moon.stars.fill");
        case 1:
        case 2:
            return pick("Partly cloudy", "cloud.sun.fill", "cloud.moon.fill");
        case 3:
            return pick("Overcast", "cloud.fill", "cloud.fill");
        case 45:
        case 48:
            return pick("Foggy", "cloud.fog.fill", "cloud.fog.fill");
        case 85:
        case 86:
            return pick("Snow showers", "cloud.snow.fill", "cloud.snow.fill");
        case 95:
            return pick("Thunderstorm", "cloud.bolt.fill", "cloud.bolt.fill");
        case 96:
        case 99:
            return pick("Hailstorm", "cloud.bolt.rain.fill", "cloud.bolt.rain.fill");
        default:
            break;
    }
    // Codes not named above fall into these ranges; any other code shows a dash with a cloud.
    if (code >= 51 && code <= 57)
        return pick("Drizzle", "cloud.drizzle.fill", "cloud.drizzle.fill");
    if (code >= 61 && code <= 67)
        return pick("Rain", "cloud.rain.fill", "cloud.rain.fill");
    if (code >= 71 && code <= 77)
        return pick("Snow", "cloud.snow.fill", "cloud.snow.fill");
    if (code >= 80 && code <= 82)
        return pick("Showers", "cloud.heavyrain.fill", "cloud.heavyrain.fill");
    return pick("\u2013", "cloud.fill", "cloud.fill");
}

}  // namespace tesk
