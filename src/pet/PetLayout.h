#pragma once

#include "preferences/PreferenceTypes.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

namespace tesk {

// The pet's height in points for a size preference: 64, 88 or 116.
double petHeight(PetSize size);

// Where the pet walks and is drawn in a full-screen view (y grows downward).
struct PetPlacement {
    double minX = 0;  // walkable range of the pet's centre; never empty
    double maxX = 0;
    double groundY = 0;  // the ground line: 10 points above the bottom inset
};
// `bottomInset` is the height a panel takes at the bottom of the screen.
PetPlacement petPlacement(const QSizeF& view, double bottomInset, double height);

// The canvas the pet at `x` is drawn in, in view coordinates; the pet's
// origin (the ground point under its centre) is `petOrigin`.
QRectF petCanvasRect(const PetPlacement& placement, double x, double height);
QPointF petOrigin(const PetPlacement& placement, double x);

// The whole-point rectangle a view repaints when the pet moves from one
// canvas to the next: both canvases, grown by a point for antialiasing.
QRect petRepaintRect(const QRectF& before, const QRectF& after);

// The area of `rect` (points) in whole device pixels.
QRect petDevicePixels(const QRect& rect, double ratio);

}  // namespace tesk
