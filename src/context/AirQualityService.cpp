#include "context/AirQualityService.h"

#include "context/ReverseGeocoder.h"
#include "platform/JsonFields.h"

#include <QCoreApplication>

namespace tesk {

struct AirQualityServiceText {
    Q_DECLARE_TR_FUNCTIONS(AirQualityService)
};

AirQualityService::AirQualityService(WebClient& web, const Clock& clock, QObject* parent)
    : QObject(parent), web_(web), clock_(clock) {}

QString AirQualityService::airQualityUrl(const QString& base, const Coordinate& at) {
    return base + QStringLiteral("/v1/air-quality?latitude=") + shortestDecimal(at.latitude) +
           QStringLiteral("&longitude=") + shortestDecimal(at.longitude) +
           QStringLiteral("&current=us_aqi");
}

QString AirQualityService::bandWords(int aqi) {
    if (aqi <= 50)
        return AirQualityServiceText::tr("good air");
    if (aqi <= 100)
        return AirQualityServiceText::tr("moderate air");
    if (aqi <= 150)
        return AirQualityServiceText::tr("unhealthy for sensitive groups");
    if (aqi <= 200)
        return AirQualityServiceText::tr("unhealthy air");
    if (aqi <= 300)
        return AirQualityServiceText::tr("very unhealthy air");
    return AirQualityServiceText::tr("hazardous air");
}

std::optional<int> AirQualityService::aqiOf(const nlohmann::json& answer) {
    const nlohmann::json* current = jsonfield::object(answer, "current");
    const std::optional<int> aqi = current ? jsonfield::integer(*current, "us_aqi") : std::nullopt;
    // The scale starts at 0.
    return aqi && *aqi >= 0 ? aqi : std::nullopt;
}

void AirQualityService::fetch(const Coordinate& at, Completion done) {
    const QDateTime now = clock_.now();
    if (cached_ && cached_->updated.secsTo(now) >= 0 &&
        cached_->updated.secsTo(now) < freshSeconds) {
        web_.later(this, [this, done = std::move(done)] { done(cached_); });
        return;
    }
    waiting_.push_back(std::move(done));
    if (waiting_.size() > 1)
        return;
    const QString url = airQualityUrl(web_.endpoints().openMeteoAirQuality, at);
    const HttpOptions options = web_.options();
    web_.run<std::optional<int>>(
        this,
        [url, options]() -> std::optional<int> {
            const JsonResult answer = ProviderHTTP::json(url, {}, options);
            return answer.value ? aqiOf(*answer.value) : std::nullopt;
        },
        [this](std::optional<int> aqi) { finish(aqi); });
}

void AirQualityService::finish(std::optional<int> aqi) {
    if (aqi)
        cached_ = AirQualityInfo{.aqi = *aqi, .updated = clock_.now()};
    const std::vector<Completion> waiting = std::exchange(waiting_, {});
    for (const Completion& done : waiting)
        done(cached_);
}

}  // namespace tesk
