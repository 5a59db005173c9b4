#include "app/ContextServices.h"

#include <QDBusConnection>
#include <QProcessEnvironment>

namespace tesk {

namespace {

std::unique_ptr<GeoClueLocationProvider> geoclueIf(bool wanted) {
    if (!wanted)
        return nullptr;
    // The id must match the installed desktop file, which GeoClue's agent
    // shows when it asks the user.
    return std::make_unique<GeoClueLocationProvider>(QDBusConnection::systemBus(),
                                                     QStringLiteral("tesk"));
}

std::vector<std::unique_ptr<DoNotDisturbReader>> focusReadersIf(bool wanted) {
    if (!wanted)
        return {};
    return FocusMonitor::desktopReaders(QProcessEnvironment::systemEnvironment(),
                                        QDBusConnection::sessionBus());
}

}  // namespace

ContextServices::ContextServices(DefaultsStore& defaults, const Clock& clock, Options options)
    : web(std::move(options.endpoints)),
      geoclue(geoclueIf(options.automaticLocation)),
      location(web, defaults, geoclue.get()),
      weather(web, clock),
      airQuality(web, clock),
      quote(web, clock, defaults),
      onThisDay(web, clock),
      iss(web),
      calendarSources(defaults, clock, web),
      calendar(calendarSources, defaults, clock),
      reminders(calendarSources, clock),
      focus(focusReadersIf(options.desktopFocus)) {}

ContextServices::~ContextServices() = default;

}  // namespace tesk
