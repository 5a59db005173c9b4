#pragma once

#include "pet/PetView.h"
#include "wallpaper/WallpaperPainter.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tesk {

class AppState;
class DesktopWindows;
class DisplayIdentities;
class PreferencesStore;
class ScreenRest;
class SpacesManager;
class X11Desktop;

// The behaviour named by TESK_PET_BEHAVIOR ("walk" or "sleep"), which holds
// the pet in it for measurements; nothing when unset or anything else.
std::optional<PetBehavior> forcedPetBehavior();

struct PetWindowsOptions {
    std::function<PetEngine::Clock::time_point()> now = [] { return PetEngine::Clock::now(); };
    std::optional<PetBehavior> forced = forcedPetBehavior();
};

// The pet's views: one per display of the pet's display choice, picked by
// the wallpaper's rule, their windows pinned to the pet's desktops and
// stacked above the wallpaper's. A rebuild with the same displays in the
// same order (and the same compositor state) keeps the views and their pets;
// any other makes new ones. Switching the pet on or off makes or drops the
// windows; its kind and size reach the views at their next frame.
class PetWindows : public QObject {
    Q_OBJECT
public:
    // `x11` and `rest` may be null.
    PetWindows(const PreferencesStore& prefs, const AppState& state, DesktopWindows& wallpaper,
               SpacesManager& spaces, DisplayIdentities& identities, X11Desktop* x11,
               ScreenRest* rest, PetWindowsOptions options = {}, QObject* parent = nullptr);
    ~PetWindows() override;

    void rebuild();
    // Held, the pet has no windows: where the toolkit's windows cannot lie
    // under the others (the layer shell of a Wayland compositor).
    void setHeld(bool held);
    // Pins every window to the pet's desktop choice.
    void repin();

    // Wraps the painter of a wallpaper window, so that what it repaints
    // around a pet is shown there anew; an opaque pet window keeps the
    // wallpaper's drawing and would show it stale otherwise.
    std::unique_ptr<WallpaperPainter> watchGround(DesktopWindow& window,
                                                  std::unique_ptr<WallpaperPainter> painter);

    const std::vector<std::unique_ptr<PetView>>& views() const { return views_; }
    const QStringList& builtScreenIds() const { return builtScreenIds_; }

private:
    void groundRepainted(const DesktopWindow& window, const QRect& area);
    void followPreferences();
    void restack();
    std::optional<std::set<int>> chosenDesktops() const;
    DesktopWindow* groundFor(const QScreen& screen) const;

    const PreferencesStore& prefs_;
    DesktopWindows& wallpaper_;
    SpacesManager& spaces_;
    DisplayIdentities& identities_;
    X11Desktop* x11_;
    PetViewContext context_;
    std::vector<std::unique_ptr<PetView>> views_;
    QStringList builtScreenIds_;
    bool held_ = false;
};

}  // namespace tesk
