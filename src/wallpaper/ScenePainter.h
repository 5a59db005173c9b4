#pragma once

#include "wallpaper/WallpaperPainter.h"
#include "wallpaper/WallpaperScene.h"

#include <QObject>
#include <functional>

namespace tesk {

// Draws the wallpaper scene into one desktop window. Changes of the snapshot
// and of the preferences are gathered for one turn of the event loop, then
// the scene says which areas look different and only those are repainted.
class ScenePainter final : public QObject, public WallpaperPainter {
    Q_OBJECT
public:
    using SourcesProvider = std::function<WallpaperSources()>;
    // True while nobody can see the screen (blanked or locked): changes are
    // then gathered and drawn only when it is seen again.
    using OutOfSight = std::function<bool()>;

    ScenePainter(WallpaperCanvas& canvas, const AppState& state, const PreferencesStore& prefs,
                 SourcesProvider sources, OutOfSight outOfSight = {});

    void paint(QPainter& painter, const QRect& dirty, const QSize& size,
               qreal devicePixelRatio) override;
    bool isSeeThrough() const override { return !scene_.drawsBackground(); }

public slots:
    // The screen may have come back into sight.
    void sightChanged();

private:
    void scheduleUpdate();
    void updateScene();
    void noteField(AppState::Field field);
    void notePreferences();

    WallpaperCanvas& canvas_;
    SourcesProvider sources_;
    OutOfSight outOfSight_;
    bool heldBack_ = false;
    WallpaperScene scene_;
    QSizeF sceneSize_;
    bool updatePending_ = false;
    // What changed since the last update; everything after a preference change.
    WallpaperScene::ChangedFields changed_;
    bool everythingChanged_ = false;
};

}  // namespace tesk
