#pragma once

#include "context/AirQualityService.h"
#include "context/CalendarMonitor.h"
#include "context/CalendarSources.h"
#include "context/FocusMonitor.h"
#include "context/GeoClueLocationProvider.h"
#include "context/ISSService.h"
#include "context/LocationManager.h"
#include "context/OnThisDayService.h"
#include "context/QuoteService.h"
#include "context/RemindersMonitor.h"
#include "context/WeatherService.h"
#include "context/WebClient.h"

#include <memory>

namespace tesk {

class Clock;
class DefaultsStore;

// The day's context: location, weather, air quality, the daily content, the
// calendar, reminders and focus, over one web client. Built in dependency
// order; destroying it cancels what is in flight.
struct ContextServices {
    struct Options {
        Endpoints endpoints;
        bool automaticLocation = true;  // GeoClue on the system bus
        bool desktopFocus = true;       // do-not-disturb readers of the session
    };
    ContextServices(DefaultsStore& defaults, const Clock& clock, Options options);
    ~ContextServices();

    WebClient web;
    std::unique_ptr<GeoClueLocationProvider> geoclue;
    LocationManager location;
    WeatherService weather;
    AirQualityService airQuality;
    QuoteService quote;
    OnThisDayService onThisDay;
    ISSService iss;
    CalendarSources calendarSources;
    CalendarMonitor calendar;
    RemindersMonitor reminders;
    FocusMonitor focus;
};

}  // namespace tesk
