#include "pet/PetGround.h"

#include "pet/PetLayout.h"

#include <QPainter>

namespace tesk {

// Moves the stretch of ground when the pet has left it, with room for a few
// seconds of walking either way: what the old and the new stretch share is
// kept, and only the new part is drawn. All of it is drawn anew when another
// window lies beneath.
PetGround::Followed PetGround::follow(const QRect& pet, const QRect& around, int margin,
                                      const QRect& bounds, double ratio, const void* source) {
    Followed followed;
    if (!pet.isEmpty() && !area_.contains(pet)) {
        const QRect area = around.adjusted(-margin, 0, margin, 0) & bounds;
        move(area, ratio);
        followed.uncovered = QRegion(area) - area_;
        followed.moved = true;
        area_ = area;
    }
    if (source != source_) {
        source_ = source;
        stale_ = area_;
        followed.uncovered = area_;
    }
    return followed;
}

// Keeps what the kept ground holds of `area`; the rest of it is to be drawn.
void PetGround::move(const QRect& area, double ratio) {
    const QRegion shared = QRegion(area) & area_;
    QImage moved(petDevicePixels(QRect(QPoint(0, 0), area.size()), ratio).size(),
                 QImage::Format_ARGB32_Premultiplied);
    moved.setDevicePixelRatio(ratio);
    if (!shared.isEmpty() && !image_.isNull() && image_.devicePixelRatio() == ratio) {
        QPainter painter(&moved);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(area_.topLeft() - area.topLeft()), image_);
        stale_ = (stale_ & area) + (QRegion(area) - shared);
    } else {
        stale_ = area;
    }
    image_ = std::move(moved);
    ++version_;
}

QRect PetGround::repainted(const void* source, const QRect& area) {
    // Drawing the kept ground goes through the same painter.
    if (source != source_ || keeping_)
        return {};
    const QRect stale = area & area_;
    if (stale.isEmpty())
        return {};
    stale_ += stale;
    return stale;
}

// What lies beneath, from what is kept of it; the parts not yet kept are
// drawn first.
bool PetGround::draw(QPainter& painter, const QRect& area, double ratio, const Beneath& beneath) {
    if (area.isEmpty())
        return false;
    bool changed = false;
    if (beneath.source != source_) {
        // Beneath changed since the last frame: all of it is drawn anew.
        source_ = beneath.source;
        stale_ = area_;
        changed = true;
    }
    if (image_.devicePixelRatio() != ratio || image_.isNull())
        move(area_, ratio);
    keep(stale_ & area, ratio, beneath);
    painter.drawImage(QRectF(area), image_,
                      petDevicePixels(area.translated(-area_.topLeft()), ratio));
    return changed;
}

void PetGround::keepAll(const Beneath& beneath) {
    if (!image_.isNull())
        keep(stale_ & area_, image_.devicePixelRatio(), beneath);
}

void PetGround::keep(const QRegion& missing, double ratio, const Beneath& beneath) {
    if (missing.isEmpty())
        return;
    keeping_ = true;
    QPainter keeper(&image_);
    keeper.translate(-area_.topLeft());
    for (const QRect& rect : missing) {
        keeper.save();
        keeper.setClipRect(rect);
        keeper.setCompositionMode(QPainter::CompositionMode_Source);
        beneath.paint(keeper, rect, ratio);
        keeper.restore();
    }
    keeper.end();
    keeping_ = false;
    stale_ -= missing;
    ++version_;
}

void PetGround::clear() {
    area_ = QRect();
    source_ = nullptr;
    image_ = QImage();
    stale_ = QRegion();
}

}  // namespace tesk
