/*
 * Repaints the wallpaper scene in a desktop window, coalescing changes into one update per
 * event-loop turn. AppState field changes and preference changes set a pending flag and post a
 * zero-delay timer. updateScene() then asks the scene which region differs and marks only that
 * region dirty on the canvas. paint() draws the dirty rectangle, rebuilding the whole scene first
 * if the window's size changed.
 */
#include "wallpaper/ScenePainter.h"

#include "model/AppState.h"
#include "preferences/PreferencesStore.h"

#include <QTimer>

namespace tesk {

ScenePainter::ScenePainter(WallpaperCanvas& canvas, const AppState& state,
                           const PreferencesStore& prefs, SourcesProvider sources,
                           OutOfSight outOfSight)
    : canvas_(canvas), sources_(std::move(sources)), outOfSight_(std::move(outOfSight)) {
    connect(&state, &AppState::changed, this, &ScenePainter::noteField);
    connect(&prefs, &PreferencesStore::changed, this, &ScenePainter::notePreferences);
    sceneSize_ = canvas_.canvasSize();
    // Builds the whole scene once for the current canvas size; the changed region is not needed
    // here.
    scene_.update(sources_(), sceneSize_);
}

void ScenePainter::noteField(AppState::Field field) {
    changed_.insert(field);
    scheduleUpdate();
}

void ScenePainter::notePreferences() {
    everythingChanged_ = true;
    scheduleUpdate();
}

void ScenePainter::scheduleUpdate() {
    // A single timer per turn: changes arriving before it fires are only gathered.
    if (updatePending_)
        return;
    updatePending_ = true;
    QTimer::singleShot(0, this, &ScenePainter::updateScene);
}

void ScenePainter::sightChanged() {
    // Only an update that was skipped while out of sight is rescheduled. Its gathered changes are
    // still waiting in `changed_`.
    if (heldBack_ && !(outOfSight_ && outOfSight_()))
        scheduleUpdate();
}

void ScenePainter::updateScene() {
    updatePending_ = false;
    heldBack_ = outOfSight_ && outOfSight_();
    // `changed_` and `everythingChanged_` are deliberately left as they are, so the later update
    // still sees everything gathered meanwhile.
    if (heldBack_)
        return;
    sceneSize_ = canvas_.canvasSize();
    const QRegion changed =
        scene_.update(sources_(), sceneSize_, everythingChanged_ ? nullptr : &changed_);
    changed_.clear();
    everythingChanged_ = false;
    if (!changed.isEmpty())
        canvas_.markDirty(changed);
}

void ScenePainter::paint(QPainter& painter, const QRect& dirty, const QSize& size, qreal) {
    // A size differing from the last scene size rebuilds the whole scene before drawing. The
    // device pixel ratio is not used.
    if (QSizeF(size) != sceneSize_) {
        sceneSize_ = size;
        scene_.update(sources_(), sceneSize_);
    }
    scene_.paint(painter, QRegion(dirty));
}

}  // namespace tesk
