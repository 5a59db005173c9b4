#pragma once

#include "integrations/CustomAPIService.h"
#include "integrations/IntegrationConnection.h"
#include "platform/DisplayModeChoice.h"
#include "settings/EndpointDrafts.h"
#include "wallpaper/WidgetCatalog.h"
#include "wallpaper/WidgetViews.h"

#include <QDesktopServices>
#include <QMap>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace tesk {

class AppState;
class DefaultsStore;
class DisplayIdentities;
class IntegrationsStore;
class NotificationBus;
class PermissionsManager;
class UpdateCheck;
class PreferencesStore;
class SpacesManager;

// The desktop's files as they really are, after a read or a change.
struct DesktopIconsState {
    bool supported = false;  // this desktop draws files Tesk can hide
    bool hidden = false;
    QString problem;  // why the last change did not take, for the user
};

struct LocationStatus {
    std::optional<QString> placeName;  // the place in use, when known
    std::optional<QString> problem;    // why the typed location is not in use
};

struct CalendarSourceState {
    // partial: read, but cut short at a bound that `problem` names.
    enum class Kind { waiting, readable, partial, failing };
    Kind kind = Kind::waiting;
    QString problem;
};

// What the settings reach beyond the preferences, handed in by the
// application that owns it: the usage counts, the autostart entry, the
// desktop's icons, the location and the calendars.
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
    // Quits Tesk, the day saved first (Ctrl+Q in the window, as in the tray menu).
    std::function<void()> quit = [] {};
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

    // The files the desktop draws. Both run desktop tools that can hang until
    // their time-out, so they are called off the main thread, and must be
    // safe to call there.
    std::function<DesktopIconsState()> readDesktopIcons = [] { return DesktopIconsState{}; };
    // How this run shows the wallpaper and why; nothing where it was not chosen.
    std::function<std::optional<DisplayModeChoice>()> displayMode = [] {
        return std::optional<DisplayModeChoice>();
    };
    std::function<DesktopIconsState(bool hidden)> hideDesktopIcons = [](bool) {
        return DesktopIconsState{};
    };

    // The typed location ("" = the automatic one) and what became of it.
    std::function<QString()> manualLocation = [] { return QString(); };
    std::function<void(const QString&)> setManualLocation = [](const QString&) {};
    std::function<LocationStatus()> locationStatus = [] { return LocationStatus{}; };

    // One fetch for a connection as the account editor has it, with the
    // typed key (the stored one when empty): the service's error text, or
    // nothing when it answered. Blocks: called off the main thread only.
    // Empty where this run cannot fetch (the editor then offers no test).
    std::function<std::optional<QString>(const IntegrationConnection&, const QString& typedKey)>
        testConnection;
    // One call of a custom endpoint as its editor has it, and the leaves of
    // its answer. Blocks: called off the main thread only. Empty where this
    // run cannot call out (the editor then offers no test call).
    std::function<TestCallResult(const CustomAPIConfig&)> testEndpoint;

    // What was last read from a calendar source, by its entry in the list.
    std::function<CalendarSourceState(const QString& entry)> calendarSourceState =
        [](const QString&) { return CalendarSourceState{}; };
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
    // The web-service connections; null where this run keeps none (the
    // Integrations pane then says so).
    IntegrationsStore* integrations = nullptr;
    // "Check for Updates"; null where this run has none.
    UpdateCheck* updates = nullptr;
    // The page "Contact Us" opens; empty in a build that names none.
    QString supportUrl{};
    // The custom endpoints edited and not saved; outlive the window.
    std::shared_ptr<EndpointDrafts> endpointDrafts = std::make_shared<EndpointDrafts>();
};

}  // namespace tesk
