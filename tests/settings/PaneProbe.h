#pragma once

// Finding a pane's controls the way a screen reader does: by accessible name.

#include "model/NotificationBus.h"
#include "platform/DefaultsStore.h"
#include "wallpaper/WallpaperScene.h"

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

namespace tesk::test {

template <typename Control = QWidget>
Control* named(const QWidget* root, const QString& accessibleName) {
    for (Control* control : root->findChildren<Control*>())
        if (control->accessibleName() == accessibleName)
            return control;
    return nullptr;
}

// The notifications posted on `bus` while the recorder lives.
struct PostedNames {
    explicit PostedNames(NotificationBus& bus) {
        QObject::connect(&bus, &NotificationBus::posted, &receiver,
                         [this](const QString& name) { names << name; });
    }
    QObject receiver;
    QStringList names;
};

// What a fresh start of Tesk would read from the preferences file.
inline QJsonValue storedValue(const DefaultsStore& defaults, const QString& key) {
    const DefaultsStore reread(defaults.filePath());
    if (auto data = reread.dataValue(key))
        return *data;
    if (auto text = reread.stringValue(key))
        return *text;
    return QJsonValue(QJsonValue::Undefined);
}

// The identities of the widgets the wallpaper draws from `sources`.
inline QStringList drawnIdentities(const WallpaperSources& sources) {
    WallpaperScene scene;
    scene.update(sources, QSizeF(1920, 1080));
    QStringList identities;
    for (const PlacedWidget& placed : scene.placedWidgets())
        identities << placed.identity;
    return identities;
}

}  // namespace tesk::test
