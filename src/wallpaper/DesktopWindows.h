#pragma once

#include "model/MonitorRecords.h"
#include "preferences/PreferenceTypes.h"
#include "wallpaper/DesktopWindow.h"
#include "wallpaper/WallpaperPainter.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QScreen;

namespace tesk {

class AppState;
class DisplayIdentities;
class PreferencesStore;
class SpacesManager;
class X11Desktop;

// The screens `selection` names: every screen, or the one with that
// persistent id; the main screen when none has it.
std::vector<QScreen*> chosenScreens(const DisplaySelection& selection,
                                    DisplayIdentities& identities);

// The space panels take on a screen: `frame` less `available`, per edge.
EdgeInsets insetsBetween(const QRect& frame, const QRect& available);

// The wallpaper's windows: one per chosen display, pinned to the chosen
// desktops, kept at the bottom of the stack, translucent while a compositor
// runs. A rebuild with the same displays in the same order refreshes the
// windows in place; any other change of the displays (or of the compositor)
// makes new ones.
class DesktopWindows : public QObject {
    Q_OBJECT
public:
    // `x11` may be null (no X11 display).
    DesktopWindows(const PreferencesStore& preferences, AppState& state, SpacesManager& spaces,
                   DisplayIdentities& identities, X11Desktop* x11,
                   WallpaperPainterFactory makePainter, QObject* parent = nullptr);
    ~DesktopWindows() override;

    // The screens to cover for `selection`: every screen, or the one with
    // that persistent id; the main screen when none has it.
    std::vector<QScreen*> screens(const DisplaySelection& selection);

    // Builds or refreshes the windows for the preferences' display
    // selection, sets the insets, pins them, and emits `rebuilt`.
    void rebuild();
    // Windowless, a rebuild closes every window and makes none, while the
    // insets and `rebuilt` still follow the displays: the wallpaper is then
    // shown another way, and the pet still needs them.
    void setWindowless(bool windowless);
    bool isWindowless() const { return windowless_; }
    // Pins every window to the preferences' desktop selection.
    void repin();
    // AppState's dockInsets from the primary desktop screen.
    void updateInsets();

    // The screen of the first window, or the main screen.
    QScreen* primaryDesktopScreen() const;

    const std::vector<std::unique_ptr<DesktopWindow>>& windows() const { return windows_; }
    const QStringList& builtScreenIds() const { return builtScreenIds_; }

signals:
    // After every rebuild or refresh; the pet's windows follow.
    void rebuilt();

private:
    bool canRefresh(const QStringList& ids, bool translucent) const;
    void closeWindows();
    void createWindows(const std::vector<QScreen*>& screens, bool translucent);
    void stackWindows();
    std::optional<std::set<int>> chosenDesktops() const;

    const PreferencesStore& preferences_;
    AppState& state_;
    SpacesManager& spaces_;
    DisplayIdentities& identities_;
    X11Desktop* x11_;
    WallpaperPainterFactory makePainter_;
    std::vector<std::unique_ptr<DesktopWindow>> windows_;
    QStringList builtScreenIds_;
    bool windowless_ = false;
};

}  // namespace tesk
