#pragma once

// The still background behind the widgets: a vertical gradient, three soft
// glows of the accent colour and a faint dark veil.

#include "wallpaper/Palette.h"

#include <QRegion>
#include <QSizeF>

class QPainter;

namespace tesk {

// Draws the background of a canvas of `size` points.
void paintAmbientBackground(QPainter& painter, const QSizeF& size, const Palette& palette);

// The background of a window being drawn in parts.
class AmbientBackground {
public:
    // Draws the parts of the background that lie in `area` (points), over
    // whatever lay there.
    void paint(QPainter& painter, const QRegion& area, const QSizeF& size, const Palette& palette);
};

}  // namespace tesk
