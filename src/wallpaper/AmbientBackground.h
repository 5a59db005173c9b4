#pragma once

// The still background behind the widgets: a vertical gradient, three soft
// glows of the accent colour and a faint dark veil.

#include "wallpaper/Palette.h"

#include <QImage>
#include <QRegion>
#include <QSizeF>

class QPainter;

namespace tesk {

// Draws the background of a canvas of `size` points.
void paintAmbientBackground(QPainter& painter, const QSizeF& size, const Palette& palette);

// The background rendered once per window size, palette and device scale;
// repainting part of the window copies that part of the image.
class AmbientBackground {
public:
    // Draws the parts of the background that lie in `area` (points).
    void paint(QPainter& painter, const QRegion& area, const QSizeF& size, const Palette& palette);

private:
    QImage image_;
    QSizeF size_;
    Palette palette_;
    qreal scale_ = 0;
};

}  // namespace tesk
