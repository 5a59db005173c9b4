#include "wallpaper/View.h"

#include <QPainter>
#include <cmath>
#include <cstring>
#include <typeinfo>

namespace tesk {

ContentKey& ContentKey::add(QStringView text) {
    const auto length = static_cast<qint64>(text.size());
    bytes_.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes_.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return *this;
}

ContentKey& ContentKey::add(const char* tag) {
    bytes_.append(tag, static_cast<qsizetype>(std::strlen(tag)) + 1);
    return *this;
}

ContentKey& ContentKey::add(double number) {
    bytes_.append(reinterpret_cast<const char*>(&number), sizeof number);
    return *this;
}

ContentKey& ContentKey::add(int number) {
    bytes_.append(reinterpret_cast<const char*>(&number), sizeof number);
    return *this;
}

ContentKey& ContentKey::add(const QColor& color) {
    // Gradients and blending use sixteen bits a channel: so does the key.
    const quint64 rgba = color.rgba64();
    bytes_.append(reinterpret_cast<const char*>(&rgba), sizeof rgba);
    return *this;
}

qreal sanitizedLength(qreal value) {
    return std::isfinite(value) && value > 0 ? value : 0;
}

QSizeF View::measure(ProposedWidth width) const {
    if (width)
        width = sanitizedLength(*width);
    for (const Measured& m : measured_) {
        if (m.width == width)
            return m.size;
    }
    const QSizeF raw = naturalSize(width);
    const QSizeF size(sanitizedLength(raw.width()), sanitizedLength(raw.height()));
    // Parents ask with no proposal and with one or two widths; keep the last few.
    if (measured_.size() >= 4)
        measured_.erase(measured_.begin());
    measured_.push_back({width, size});
    return size;
}

void View::place(const QRectF& frame) {
    frame_ = QRectF(frame.topLeft(),
                    QSizeF(sanitizedLength(frame.width()), sanitizedLength(frame.height())));
    layout(frame_.size());
}

ContentKey View::contentKey() const {
    ContentKey key;
    addKey(key);
    return key;
}

namespace {

void addChanges(QRegion& region, const View& now, const View& before, QPointF origin) {
    if (now.frame() == before.frame() && typeid(now) == typeid(before)) {
        const std::vector<const View*> nowParts = now.parts();
        const std::vector<const View*> beforeParts = before.parts();
        if (!nowParts.empty() && nowParts.size() == beforeParts.size()) {
            const QPointF inner = origin + now.frame().topLeft();
            for (std::size_t i = 0; i < nowParts.size(); ++i)
                addChanges(region, *nowParts[i], *beforeParts[i], inner);
            return;
        }
        if (nowParts.empty() && beforeParts.empty() && now.contentKey() == before.contentKey())
            return;
    }
    for (const View* view : {&now, &before})
        region += view->frame().marginsAdded(view->overflow()).translated(origin).toAlignedRect();
}

}  // namespace

QRegion changedArea(const View& now, const View& before, QPointF origin) {
    QRegion region;
    addChanges(region, now, before, origin);
    return region;
}

QImage drawnPicture(const QSize& size, const QPainter& like, const QTransform& transform,
                    const std::function<void(QPainter&)>& draw) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter canvas(&image);
    canvas.setRenderHints(like.renderHints());
    canvas.setTransform(transform);
    draw(canvas);
    canvas.end();
    return image;
}

void copyPicture(QPainter& painter, const QImage& picture, const QPoint& at) {
    const qreal ratio = painter.device()->devicePixelRatio();
    painter.save();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.drawImage(QPointF(at), picture);
    painter.restore();
}

std::vector<const View*> partsOf(const Views& views) {
    std::vector<const View*> parts;
    parts.reserve(views.size());
    for (const ViewPtr& view : views)
        parts.push_back(view.get());
    return parts;
}

void View::paintChild(QPainter& painter, const View& child) {
    painter.save();
    painter.translate(child.frame().topLeft());
    child.paint(painter);
    painter.restore();
}

}  // namespace tesk
