#include "wallpaper/LayoutEngines.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {
QSizeF sanitized(const QSizeF& size) {
    return {sanitizedLength(size.width()), sanitizedLength(size.height())};
}
}  // namespace

Arrangement WallpaperStackLayout::arrange(const std::vector<QSizeF>& naturalSizes) const {
    Arrangement result;
    const std::size_t n = naturalSizes.size();
    if (n == 0)
        return {{}, {0, 0}};
    result.frames.resize(n);
    const qreal height = std::max<qreal>(sanitizedLength(maxHeight), 1);
    const bool hasAnchor = anchorsLast;
    const QSizeF anchor = hasAnchor ? sanitized(naturalSizes[n - 1]) : QSizeF(0, 0);
    const qreal firstLimit =
        std::max<qreal>(height - (anchor.height() > 0 ? anchor.height() + rowSpacing : 0), 1);

    int column = 0;
    qreal x = 0;
    qreal columnWidth = anchor.width();
    qreal y = 0;
    qreal totalWidth = anchor.width();
    const std::size_t flowing = hasAnchor ? n - 1 : n;
    for (std::size_t i = 0; i < flowing; ++i) {
        const QSizeF size = sanitized(naturalSizes[i]);
        const qreal h = std::max<qreal>(size.height(), 1);
        const qreal limit = column == 0 ? firstLimit : height;
        // Above the pinned clock, a widget taller than the room there would
        // reach down over it, so it starts the next column instead.
        const bool coversAnchor = column == 0 && anchor.height() > 0 && y == 0 && h > limit;
        if ((y > 0 && y + rowSpacing + h > limit) || coversAnchor) {
            ++column;
            x += columnWidth + columnSpacing;
            columnWidth = 0;
            y = 0;
        } else if (y > 0) {
            y += rowSpacing;
        }
        result.frames[i] = QRectF(x, y, size.width(), h);
        columnWidth = std::max(columnWidth, size.width());
        y += h;
        totalWidth = std::max(totalWidth, x + columnWidth);
    }
    if (hasAnchor) {
        result.frames[n - 1] = QRectF(0, std::max<qreal>(height - anchor.height(), 0),
                                      anchor.width(), anchor.height());
        result.size = QSizeF(totalWidth, height);
    } else {
        qreal bottom = 0;
        for (const QRectF& frame : result.frames)
            bottom = std::max(bottom, frame.bottom());
        result.size = QSizeF(totalWidth, bottom);
    }
    return result;
}

QSizeF WidgetScaleLayout::reservedSize(const QSizeF& naturalAtBaseWidth) const {
    const QSizeF size = sanitized(naturalAtBaseWidth);
    const qreal factor = sanitizedLength(scale);
    return {std::ceil(size.width() * factor), std::ceil(size.height() * factor)};
}

Arrangement FixedColumnFlow::arrange(std::size_t count, const Measure& measure) const {
    Arrangement result;
    if (count == 0)
        return {{}, {0, 0}};
    const std::size_t k = static_cast<std::size_t>(std::max(columns, 1));
    qreal cellWidth = 0;
    if (fixedColumnWidth) {
        cellWidth = sanitizedLength(*fixedColumnWidth);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            cellWidth = std::max(cellWidth, sanitizedLength(measure(i, std::nullopt).width()));
        cellWidth = std::min(cellWidth, sanitizedLength(maxColumnWidth));
    }
    result.frames.resize(count);
    qreal top = 0;
    for (std::size_t rowStart = 0; rowStart < count; rowStart += k) {
        const std::size_t rowEnd = std::min(rowStart + k, count);
        qreal rowHeight = 0;
        for (std::size_t i = rowStart; i < rowEnd; ++i)
            rowHeight = std::max(rowHeight, sanitizedLength(measure(i, cellWidth).height()));
        for (std::size_t i = rowStart; i < rowEnd; ++i) {
            const auto j = static_cast<qreal>(i - rowStart);
            result.frames[i] = QRectF(j * (cellWidth + spacing), top, cellWidth, rowHeight);
        }
        top += rowHeight;
        if (rowEnd < count)
            top += spacing;
    }
    const auto m = static_cast<qreal>(std::min(k, count));
    result.size = QSizeF(cellWidth * m + spacing * (m - 1), top);
    return result;
}

QMarginsF overflowOfChildren(const Views& children, const QSizeF& size) {
    qreal left = 0, top = 0, right = 0, bottom = 0;
    for (const ViewPtr& child : children) {
        const QRectF reach = child->frame().marginsAdded(child->overflow());
        left = std::max(left, -reach.left());
        top = std::max(top, -reach.top());
        right = std::max(right, reach.right() - size.width());
        bottom = std::max(bottom, reach.bottom() - size.height());
    }
    return {left, top, right, bottom};
}

StackView::StackView(WallpaperStackLayout layout, Views children)
    : layout_(layout), children_(std::move(children)) {}

const Arrangement& StackView::arrangement() const {
    if (!arrangement_) {
        std::vector<QSizeF> sizes;
        sizes.reserve(children_.size());
        for (const ViewPtr& child : children_)
            sizes.push_back(child->measure(std::nullopt));
        arrangement_ = layout_.arrange(sizes);
    }
    return *arrangement_;
}

QSizeF StackView::naturalSize(ProposedWidth) const {
    return arrangement().size;
}

void StackView::layout(const QSizeF& size) {
    const Arrangement& arranged = arrangement();
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->place(arranged.frames[i]);
    overflow_ = overflowOfChildren(children_, size);
}

void StackView::paint(QPainter& painter) const {
    for (const ViewPtr& child : children_)
        paintChild(painter, *child);
}

void StackView::addKey(ContentKey& key) const {
    key.add("stack").add(layout_.maxHeight).add(layout_.anchorsLast ? 1 : 0);
    for (const ViewPtr& child : children_)
        child->addKey(key);
}

ScaleView::ScaleView(WidgetScaleLayout layout, ViewPtr child)
    : layout_(layout), child_(std::move(child)) {}

QSizeF ScaleView::naturalSize(ProposedWidth) const {
    return layout_.reservedSize(child_->measure(layout_.baseWidth));
}

void ScaleView::layout(const QSizeF&) {
    child_->place(QRectF(QPointF(0, 0), child_->measure(layout_.baseWidth)));
}

void ScaleView::paint(QPainter& painter) const {
    painter.save();
    painter.scale(layout_.scale, layout_.scale);
    paintChild(painter, *child_);
    painter.restore();
}

QMarginsF ScaleView::overflow() const {
    const QMarginsF inner = child_->overflow();
    const qreal s = layout_.scale;
    return {inner.left() * s, inner.top() * s, inner.right() * s, inner.bottom() * s};
}

void ScaleView::addKey(ContentKey& key) const {
    key.add("scale").add(layout_.scale);
    child_->addKey(key);
}

FlowView::FlowView(FixedColumnFlow flow, Views children)
    : flow_(std::move(flow)), children_(std::move(children)) {}

Arrangement FlowView::arrange() const {
    return flow_.arrange(children_.size(), [this](std::size_t i, ProposedWidth width) {
        return children_[i]->measure(width);
    });
}

QSizeF FlowView::naturalSize(ProposedWidth) const {
    return arrange().size;
}

void FlowView::layout(const QSizeF& size) {
    const Arrangement arranged = arrange();
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->place(arranged.frames[i]);
    overflow_ = overflowOfChildren(children_, size);
}

void FlowView::paint(QPainter& painter) const {
    for (const ViewPtr& child : children_)
        paintChild(painter, *child);
}

void FlowView::addKey(ContentKey& key) const {
    key.add("flow").add(flow_.columns).add(flow_.spacing);
    for (const ViewPtr& child : children_)
        child->addKey(key);
}

}  // namespace tesk
