/*
 * Turns a view size and a pet height into the walkable range, the ground line and the pet's canvas
 * rectangle, and turns point rectangles into repaint areas and whole device-pixel areas.
 */
#include "pet/PetLayout.h"

#include "pet/PetArtist.h"

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {
constexpr double rangeMargin = 0.9;  // in pet heights, from either edge
constexpr double minimumRange = 80;  // points
constexpr double groundAboveInset = 10;
}  // namespace

double petHeight(PetSize size) {
    switch (size) {
        case PetSize::small:
            return 64;
        case PetSize::large:
            return 116;
        case PetSize::medium:
            break;
    }
    return 88;
}

PetPlacement petPlacement(const QSizeF& view, double bottomInset, double height) {
    PetPlacement placement;
    // The range starts 0.9 pet heights from the left edge. For a view 800 wide and a pet 88 high:
    // minX = 79.2 and maxX = max(720.8, 159.2) = 720.8.
    placement.minX = rangeMargin * height;
    // The second bound keeps at least 80 points of range in a narrow view. For a view 200 wide:
    // max(120.8, 159.2) = 159.2.
    placement.maxX =
        std::max(view.width() - rangeMargin * height, rangeMargin * height + minimumRange);
    // A negative inset counts as zero.
    placement.groundY = view.height() - std::max(bottomInset, 0.0) - groundAboveInset;
    return placement;
}

QPointF petOrigin(const PetPlacement& placement, double x) {
    return {x, placement.groundY};
}

QRectF petCanvasRect(const PetPlacement& placement, double x, double height) {
    return {x - PetCanvas::originXFactor * height,
            placement.groundY - PetCanvas::originYFactor * height, PetCanvas::widthFactor * height,
            PetCanvas::heightFactor * height};
}

QRect petRepaintRect(const QRectF& before, const QRectF& after) {
    // Grown by one point on every side.
    return before.united(after).toAlignedRect().adjusted(-1, -1, 1, 1);
}

QRect petDevicePixels(const QRect& rect, double ratio) {
    if (rect.isEmpty())
        return {};
    // Floor of the start and ceiling of the end, so a point only partly on a pixel still takes it.
    // At ratio 1.5, points 1 to 2 give pixels floor(1.5) = 1 to ceil(3 * 1.5) - 1 = 4.
    return QRect(QPoint(int(std::floor(rect.left() * ratio)), int(std::floor(rect.top() * ratio))),
                 QPoint(int(std::ceil((rect.right() + 1) * ratio)) - 1,
                        int(std::ceil((rect.bottom() + 1) * ratio)) - 1));
}

}  // namespace tesk
