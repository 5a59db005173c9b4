#pragma once

#include "model/AppState.h"
#include "model/NotificationBus.h"
#include "platform/DefaultsStore.h"
#include "platform/X11Desktop.h"
#include "preferences/PreferencesStore.h"
#include "wallpaper/DisplayIdentity.h"
#include "wallpaper/ScreenChanges.h"
#include "wallpaper/SpacesManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRect>

namespace tesk::test {

// What the probe programs of the window tests run their windows on: the
// preferences in a given defaults file, a snapshot, and the X11 desktop of
// the display they were started on.
struct ProbedDesktop {
    explicit ProbedDesktop(const QString& defaultsPath);

    // The screens with their persistent ids, and the desktops, for answers.
    QJsonArray screensJson();
    QJsonArray desktopsJson() const;

    DefaultsStore defaults;
    NotificationBus bus;
    PreferencesStore preferences;
    AppState state;
    X11Desktop x11;
    SpacesManager spaces;
    DisplayIdentities identities;
    ScreenChanges screens;
};

QJsonObject rectJson(const QRect& rect);

}  // namespace tesk::test
