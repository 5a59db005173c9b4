#pragma once

#include "model/AppState.h"
#include "model/NotificationBus.h"
#include "platform/DefaultsStore.h"
#include "preferences/PreferencesStore.h"
#include "settings/SettingsContext.h"
#include "support/TempDir.h"

#include <QMap>
#include <QString>
#include <utility>
#include <vector>

namespace tesk::test {

// The stores, the snapshot and the services a settings pane works on, with
// the usage counts it sends kept in order.
struct SettingsFixture {
    SettingsFixture()
        : defaults(dir.file(QStringLiteral("config/Vimo/defaults.json"))),
          prefs(defaults, bus, UnitSystem::metric),
          state(QDateTime(QDate(2026, 3, 2), QTime(9, 30))) {}

    SettingsContext context() {
        SettingsContext context{prefs, defaults, state, bus, {}};
        context.services.sendEvent = [this](const QString& event,
                                            const QMap<QString, QString>& properties) {
            events.emplace_back(event, properties);
        };
        return context;
    }

    TempDir dir;
    NotificationBus bus;
    DefaultsStore defaults;
    PreferencesStore prefs;
    AppState state;
    std::vector<std::pair<QString, QMap<QString, QString>>> events;
};

}  // namespace tesk::test
