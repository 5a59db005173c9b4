#pragma once

#include <QString>

namespace tesk {

// What carries the wallpaper's and the pet's surfaces: X11 (XWayland in a
// Wayland session), or the layer shell of a wlroots compositor.
enum class DrawingBackend { x11, layerShell };

struct BackendFacts {
    bool waylandSession = false;  // $WAYLAND_DISPLAY set or $XDG_SESSION_TYPE wayland
    bool layerShell = false;      // the compositor offers the layer shell
    QString xdgCurrentDesktop;
    QString asked;  // "x11", "wayland" or empty (--platform)
};

struct BackendChoice {
    DrawingBackend backend = DrawingBackend::x11;
    QString reason;  // one sentence for the log
};

// The layer shell in a Wayland session that offers it, unless the desktop
// draws its own background and icons (GNOME, KDE Plasma: their picture is
// set instead, through XWayland); X11 elsewhere. What was asked wins where
// it can be met.
BackendChoice chooseBackend(const BackendFacts& facts);

// Whether the compositor at `display` (empty: $WAYLAND_DISPLAY) offers the
// layer shell, asked on a short connection of its own.
bool compositorOffersLayerShell(const QString& display = {});

}  // namespace tesk
