#pragma once

#include "platform/DesktopPicture.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

namespace tesk {

// What tells how the desktop is drawn.
struct DesktopFacts {
    QStringList desktopWindowClasses;  // WM_CLASS of each _NET_WM_WINDOW_TYPE_DESKTOP window
    QString xdgCurrentDesktop;
    QString sessionType;          // $XDG_SESSION_TYPE
    bool waylandDisplay = false;  // $WAYLAND_DISPLAY is set
};

// The session's part of the facts, from its environment; the window classes
// are left to the caller.
DesktopFacts sessionFacts(const QProcessEnvironment& environment);
// A Wayland session: $WAYLAND_DISPLAY set or $XDG_SESSION_TYPE "wayland".
bool onWayland(const DesktopFacts& facts);

// Tesk draws its wallpaper as a window of its own under the others, or as
// the picture the desktop draws under its icons.
enum class DisplayMode { window, picture };
enum class ModePreference { automatic, window, picture };

// The preferences key of the mode the user wants.
inline const QString displayModeKey = QStringLiteral("vimo.displayMode");

// "automatic", "window" or "picture", as the preferences keep it; nothing for
// anything else.
std::optional<ModePreference> modePreferenceFrom(const QString& raw);
QString modePreferenceName(ModePreference preference);

struct DisplayModeChoice {
    DisplayMode mode = DisplayMode::window;
    std::optional<PictureDesktop> desktop;  // whose picture to set, in picture mode
    QString drawingProgram;                 // the desktop window's class that told it; may be empty
    QString reason;                         // one sentence for the settings
};

// Picture mode where a known program draws the desktop's icons in a window
// of its own (which Tesk's window would cover), or on GNOME or KDE Plasma on
// Wayland; window mode elsewhere. A preference wins where it can be met.
DisplayModeChoice chooseDisplayMode(const DesktopFacts& facts, ModePreference preference);

}  // namespace tesk
