#include "app/WallpaperSourcesOf.h"

#include "context/WeatherService.h"

namespace tesk {

WallpaperSources wallpaperSourcesOf(Runtime& runtime) {
    return WallpaperSources{runtime.state(), runtime.preferences(), runtime.integrationFacts(),
                            runtime.coordinator().usualActiveSeconds(), [](int code, bool isDay) {
                                const WeatherDescription d = WeatherService::describe(code, isDay);
                                return WeatherCondition{d.text, d.symbol};
                            }};
}

}  // namespace tesk
