#pragma once

#include "wallpaper/WidgetCatalog.h"
#include "wallpaper/WidgetViews.h"

#include <QDesktopServices>
#include <QMap>
#include <QString>
#include <QUrl>
#include <functional>

namespace tesk {

class AppState;
class DefaultsStore;
class DisplayIdentities;
class NotificationBus;
class PermissionsManager;
class PreferencesStore;
class SpacesManager;

// What the settings reach beyond the preferences, handed in by the
// application that owns it: the usage counts, the autostart entry, the
// desktop's icons.
struct SettingsServices {
    // A usage count (sent only where the user allows them).
    std::function<void(const QString& event, const QMap<QString, QString>& properties)> sendEvent =
        [](const QString&, const QMap<QString, QString>&) {};
    std::function<bool()> usageSharing = [] { return false; };
    // Turning counts off sends "analytics_disabled" first; on starts them.
    std::function<void(bool)> setUsageSharing = [](bool) {};
    std::function<bool()> launchAtLogin = [] { return false; };
    // Writes or removes the autostart entry; the state that holds afterwards.
    std::function<bool(bool)> setLaunchAtLogin = [](bool) { return false; };
    // The connections and switches of the integrations, as the wallpaper
    // sees them now.
    std::function<IntegrationFacts()> integrationFacts = [] { return IntegrationFacts{}; };
    // The usual active seconds of a day, for the wallpaper's miniature.
    std::function<double()> usualActiveSeconds = [] { return 0.0; };
    // Words and symbol of a weather code; empty draws the weather without them.
    WeatherDescriber describeWeather;
    // Hands a URL (a folder, a web page) to the desktop; false when nothing took it.
    std::function<bool(const QUrl&)> openUrl = [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
};

// What every pane works on. The stores and the snapshot outlive the window.
struct SettingsContext {
    PreferencesStore& prefs;
    DefaultsStore& defaults;
    const AppState& state;
    NotificationBus& bus;
    SettingsServices services;
    // The displays' identities and the desktops; null where there are none
    // (the cards that use them then say so).
    DisplayIdentities* identities = nullptr;
    SpacesManager* spaces = nullptr;
    // The access checks; null where none are made (the pane then says so).
    PermissionsManager* permissions = nullptr;
};

}  // namespace tesk
