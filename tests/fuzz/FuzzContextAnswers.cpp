// The answers of the day's web services: a selector byte picks the service
// (forecast, air quality, space station, on this day, the two quote services,
// place search, reverse geocoding, a failed answer's text), the rest is the
// body as the server sent it.

#include "FuzzInput.h"
#include "context/AirQualityService.h"
#include "context/ISSService.h"
#include "context/LocationManager.h"
#include "context/OnThisDayService.h"
#include "context/QuoteService.h"
#include "context/ReverseGeocoder.h"
#include "context/WeatherService.h"
#include "platform/ProviderHTTP.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace tesk;

void readAnswer(std::uint8_t service, const nlohmann::json& answer) {
    switch (service % 8) {
        case 0:
            if (const auto conditions = WeatherService::conditions(answer))
                WeatherService::describe(conditions->code, conditions->isDay);
            break;
        case 1:
            if (const std::optional<int> aqi = AirQualityService::aqiOf(answer))
                AirQualityService::bandWords(*aqi);
            break;
        case 2:
            ISSService::positionOf(answer);
            break;
        case 3:
            OnThisDayService::pickEvent(answer, 366);
            break;
        case 4:
            QuoteService::zenQuote(answer);
            break;
        case 5:
            QuoteService::quotableQuote(answer);
            break;
        case 6:
            LocationManager::firstPlace(answer);
            break;
        default: {
            const std::optional<Placemark> place = ReverseGeocoder::placemark(answer);
            ReverseGeocoder::townName(place);
            ReverseGeocoder::regionName(place);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint8_t service = input.takeByte();
    const QByteArray body = input.rest();
    if (service >= 0xf0) {
        ProviderHTTP::failedStatus(400 + service % 16, body).text();
        return 0;
    }
    const JsonResult answer = ProviderHTTP::parseJson(body);
    if (answer.value)
        readAnswer(service, *answer.value);
    return 0;
}
