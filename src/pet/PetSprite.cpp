/*
 * Draws the pet into an image kept from frame to frame and tracks which view pixels it touches.
 * renderPetSprite sizes the image, clears only the previous frame's pet, aligns the image on whole
 * device pixels, lets the artist draw, and stores the drawn bounds in view coordinates.
 * coveredPoints turns those bounds back into points.
 */
#include "pet/PetSprite.h"

#include <QPainter>

#include <cmath>
#include <cstring>

namespace tesk {

namespace {

void clearPixels(QImage& image, const QRect& rect) {
    // Clipped to the image, so the memset rows never run outside the scanlines.
    const QRect area = rect & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memset(image.scanLine(y) + std::size_t(area.left()) * 4, 0,
                    std::size_t(area.width()) * 4);
}

}  // namespace

QRect PetSprite::coveredPoints() const {
    if (covered.isEmpty())
        return {};
    const double ratio = image.devicePixelRatio();
    const int left = int(std::floor(covered.left() / ratio));
    const int top = int(std::floor(covered.top() / ratio));
    // QRect's right edge is inclusive, hence the +1 and then the -1: with ratio 2, pixels 3..6
    // give points 1..3.
    const int right = int(std::ceil((covered.right() + 1) / ratio));
    const int bottom = int(std::ceil((covered.bottom() + 1) / ratio));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void renderPetSprite(PetSprite& sprite, const PetArtist& artist, const PetPose& pose,
                     const PetPlacement& placement, double height, double dpr) {
    // One pixel more than the canvas each way: the canvas starts anywhere
    // within the first pixel.
    const QSize size(int(std::ceil(PetCanvas::widthFactor * height * dpr)) + 1,
                     int(std::ceil(PetCanvas::heightFactor * height * dpr)) + 1);
    // Taken before topLeft moves, since covered is stored relative to the view.
    const QRect drawnBefore = sprite.covered.translated(-sprite.topLeft);
    if (sprite.image.size() != size || sprite.image.devicePixelRatio() != dpr) {
        sprite.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        sprite.image.setDevicePixelRatio(dpr);
        sprite.image.fill(Qt::transparent);
    } else {
        // Only where the pet was is there anything to clear.
        clearPixels(sprite.image, drawnBefore);
    }
    const QRectF canvas = petCanvasRect(placement, pose.x, height);
    sprite.topLeft =
        QPoint(int(std::floor(canvas.left() * dpr)), int(std::floor(canvas.top() * dpr)));
    // The origin is made relative to the image's whole-pixel corner, then passed in points because
    // the painter follows the image's ratio.
    const QPointF origin = petOrigin(placement, pose.x) * dpr - QPointF(sprite.topLeft);

    QRectF drawn;
    {
        QPainter painter(&sprite.image);
        artist.draw(painter, pose, origin / dpr, height, &drawn);
    }
    // A pixel more for the antialiased edges.
    const QRect covered = drawn.toAlignedRect().adjusted(-1, -1, 1, 1) & sprite.image.rect();
    sprite.covered = covered.isEmpty() ? QRect() : covered.translated(sprite.topLeft);
}

}  // namespace tesk
