#pragma once

#include "model/MonitorRecords.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <array>
#include <vector>

namespace tesk {

class AppState;
class PreferencesStore;

// The wallpaper's colours, resolved on every redraw. Widgets draw text in
// `text` at their own opacities.
struct Palette {
    QColor top;     // top of the background gradient
    QColor bottom;  // bottom of the background gradient
    QColor accent;  // icons, bars, highlights and the background glows
    QColor text;
    QColor cardFill;  // chips and cards; darkened in the transparent mode

    // Follows the time of day in the automatic mode, else the chosen colour.
    static Palette resolve(const PreferencesStore& prefs, const AppState& state);
    // From a cool night (0) to a warm midday (1).
    static Palette forMood(double fraction, FocusState focus);
    // Derived from a chosen base colour; light bases get dark text.
    static Palette custom(const QColor& base, FocusState focus);

    bool operator==(const Palette&) const = default;
};

// A colour the settings offer as a background swatch.
struct BackgroundPreset {
    QString name;
    QString hex;  // "#RRGGBB", upper case
};
const std::vector<BackgroundPreset>& backgroundPresets();

// One soft glow of the ambient background: a circle filled with a radial
// gradient from `color` at the centre to the same colour, fully transparent,
// at `radius`.
struct Glow {
    QPointF centre;
    double radius = 0;
    QColor color;
};

// The wallpaper's background is still: drawn with this time and energy.
inline constexpr double wallpaperGlowTime = 0;
inline constexpr double wallpaperGlowEnergy = 0.3;
// Opacity of the black veil over the whole background, drawn last.
inline constexpr double ambientVeilOpacity = 0.08;

// The three glows, in drawing order, for a canvas of `size` (origin top-left,
// y down) at time `t` seconds and energy `e`.
std::array<Glow, 3> ambientGlows(const QSizeF& size, double t, double e, const QColor& accent);

}  // namespace tesk
