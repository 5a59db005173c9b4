#include "wallpaper/Blocks.h"

#include "wallpaper/ImageCache.h"
#include "wallpaper/ShadowBlur.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tesk {

QColor withOpacity(const QColor& color, qreal opacity) {
    QColor result = color;
    result.setAlphaF(static_cast<float>(std::clamp<qreal>(color.alphaF() * opacity, 0, 1)));
    return result;
}

std::unique_ptr<TextView> roundedText(const QString& text, int size, FontWeight weight,
                                      const QColor& color, TextView::Options options) {
    return std::make_unique<TextView>(text, TextStyle{roundedFont(size, weight), color}, options);
}

// Columns.

ColumnView::ColumnView(Views children, Options options)
    : children_(std::move(children)), options_(options) {}

ProposedWidth ColumnView::childProposal(ProposedWidth width) const {
    if (options_.fixedWidth)
        return options_.fixedWidth;
    if (width)
        return std::min(*width, options_.maxWidth);
    if (std::isfinite(options_.maxWidth))
        return options_.maxWidth;
    return std::nullopt;
}

QSizeF ColumnView::naturalSize(ProposedWidth width) const {
    const ProposedWidth proposal = childProposal(width);
    qreal widest = 0;
    qreal height = 0;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        const QSizeF size = children_[i]->measure(proposal);
        widest = std::max(widest, size.width());
        height += size.height() + (i > 0 ? options_.spacing : 0);
    }
    return {options_.fixedWidth.value_or(widest), height};
}

void ColumnView::layout(const QSizeF& size) {
    const ProposedWidth proposal = childProposal(size.width());
    qreal y = 0;
    for (const ViewPtr& child : children_) {
        const QSizeF childSize = child->measure(proposal);
        child->place(QRectF(QPointF(0, y), childSize));
        y += childSize.height() + options_.spacing;
    }
    overflow_ = overflowOfChildren(children_, size);
}

void ColumnView::paint(QPainter& painter) const {
    for (const ViewPtr& child : children_)
        paintChild(painter, *child);
}

void ColumnView::addKey(ContentKey& key) const {
    key.add("column").add(options_.spacing).add(options_.fixedWidth.value_or(-1));
    key.add(std::isfinite(options_.maxWidth) ? options_.maxWidth : -1.0);
    for (const ViewPtr& child : children_)
        child->addKey(key);
}

// Rows.

RowView::RowView(Views children, Options options)
    : children_(std::move(children)), options_(std::move(options)) {}

RowView::RowView(Views children, qreal spacing)
    : RowView(std::move(children), Options{spacing, Alignment::center, -1, 0, {}}) {}

qreal RowView::fixedWidth() const {
    qreal width = 0;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (static_cast<int>(i) != options_.flexibleIndex)
            width += children_[i]->measure(std::nullopt).width();
        if (i > 0)
            width += options_.spacing;
    }
    return width;
}

ProposedWidth RowView::flexibleProposal(ProposedWidth width) const {
    if (!width)
        return std::nullopt;
    return std::max<qreal>(*width - fixedWidth(), 0);
}

qreal RowView::offsetOf(std::size_t index) const {
    return index < options_.topOffsets.size() ? options_.topOffsets[index] : 0;
}

QSizeF RowView::naturalSize(ProposedWidth width) const {
    qreal totalWidth = fixedWidth();
    qreal height = options_.minHeight;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        const bool flexible = static_cast<int>(i) == options_.flexibleIndex;
        const QSizeF size =
            children_[i]->measure(flexible ? flexibleProposal(width) : std::nullopt);
        if (flexible)
            totalWidth += size.width();
        height = std::max(height, size.height() + offsetOf(i));
    }
    return {totalWidth, height};
}

void RowView::layout(const QSizeF& size) {
    const ProposedWidth flexibleWidth = flexibleProposal(size.width());
    qreal x = 0;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        const bool flexible = static_cast<int>(i) == options_.flexibleIndex;
        QSizeF childSize = children_[i]->measure(flexible ? flexibleWidth : std::nullopt);
        if (flexible && flexibleWidth)
            childSize.setWidth(std::min(childSize.width(), *flexibleWidth));
        const qreal y = options_.alignment == Alignment::center
                            ? (size.height() - childSize.height()) / 2
                            : offsetOf(i);
        children_[i]->place(QRectF(QPointF(x, y), childSize));
        x += childSize.width() + options_.spacing;
    }
    overflow_ = overflowOfChildren(children_, size);
}

void RowView::paint(QPainter& painter) const {
    for (const ViewPtr& child : children_)
        paintChild(painter, *child);
}

void RowView::addKey(ContentKey& key) const {
    key.add("row").add(options_.spacing).add(static_cast<int>(options_.alignment));
    key.add(options_.flexibleIndex).add(options_.minHeight);
    for (const qreal offset : options_.topOffsets)
        key.add(offset);
    for (const ViewPtr& child : children_)
        child->addKey(key);
}

// Bars.

BarView::BarView(qreal width, qreal height, qreal fraction, const Palette& palette)
    : width_(sanitizedLength(width)),
      height_(sanitizedLength(height)),
      fraction_(std::isfinite(fraction) ? std::clamp<qreal>(fraction, 0, 1) : 0),
      track_(withOpacity(palette.text, 0.08)),
      accent_(palette.accent) {}

QSizeF BarView::naturalSize(ProposedWidth) const {
    return {width_, height_};
}

qreal BarView::fillWidth() const {
    return std::min(std::max(fraction_ * width_, 6.0), width_);
}

void BarView::paint(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height_ / 2;
    painter.setBrush(track_);
    painter.drawRoundedRect(QRectF(0, 0, width_, height_), radius, radius);
    const qreal fill = fillWidth();
    QLinearGradient gradient(0, 0, fill, 0);
    gradient.setColorAt(0, accent_);
    gradient.setColorAt(1, withOpacity(accent_, 0.55));
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0, 0, fill, height_), radius, radius);
    painter.restore();
}

void BarView::addKey(ContentKey& key) const {
    // A bar only looks different once its end moves by a visible fraction of a point.
    key.add("bar").add(width_).add(height_).add(std::round(fillWidth() * 8) / 8);
    key.add(track_).add(accent_);
}

// Shadowed text.

ShadowedTextView::ShadowedTextView(std::unique_ptr<TextView> text, Shadow shadow)
    : text_(std::move(text)), shadow_(shadow) {}

QSizeF ShadowedTextView::naturalSize(ProposedWidth width) const {
    return text_->measure(width);
}

void ShadowedTextView::layout(const QSizeF& size) {
    text_->place(QRectF(QPointF(0, 0), size));
    shadowImage_ = QImage();
}

QMarginsF ShadowedTextView::overflow() const {
    const QMarginsF inner = text_->overflow();
    const qreal r = shadow_.radius;
    return {std::max(inner.left(), r), std::max<qreal>(inner.top(), r - shadow_.offsetY),
            std::max(inner.right(), r), std::max<qreal>(inner.bottom(), r + shadow_.offsetY)};
}

namespace {

// Blurred shadows of texts, shared by every scene: a wallpaper drawn anew
// finds the clock's shadow made already. The clock's shadow changes every
// minute, so little more than the current ones is kept.
ImageCache& blurredShadows() {
    static ImageCache cache(QStringLiteral("text shadows"), 2 * 1024 * 1024);
    return cache;
}

}  // namespace

QImage ShadowedTextView::drawShadow(const QRectF& area, qreal scale) const {
    const qreal r = shadow_.radius;
    const QSize pixels(static_cast<int>(std::ceil(area.width() * scale)),
                       static_cast<int>(std::ceil(area.height() * scale)));
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter mask(&image);
        mask.setRenderHint(QPainter::TextAntialiasing);
        mask.scale(scale, scale);
        mask.translate(r, r);
        text_->paintGlyphs(mask, TextView::Canvas::clear);
    }
    // Three box passes of a third of the radius each approach a Gaussian
    // that ends at the radius.
    const int passRadius = std::max(1, static_cast<int>(std::round(r * scale / 3)));
    blurAlpha(image, passRadius, shadow_.color);
    return image;
}

void ShadowedTextView::paint(QPainter& painter) const {
    const qreal scale = deviceScale(painter);
    const qreal r = shadow_.radius;
    const QRectF area = QRectF(QPointF(0, 0), frame().size()).marginsAdded(QMarginsF(r, r, r, r));
    if (shadowImage_.isNull() || shadowScale_ != scale) {
        // The text's key names its lines only through the frame they were laid out in.
        ContentKey key = contentKey();
        key.add(frame().width()).add(frame().height()).add(scale);
        shadowImage_ =
            blurredShadows().obtain(key.bytes(), [&] { return drawShadow(area, scale); });
        shadowScale_ = scale;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area.translated(0, shadow_.offsetY), shadowImage_);
    painter.restore();
    text_->paint(painter);
}

void ShadowedTextView::addKey(ContentKey& key) const {
    key.add("shadow").add(shadow_.color).add(shadow_.radius).add(shadow_.offsetY);
    text_->addKey(key);
}

// Calm line.

namespace {
Views calmLineParts(const QString& text, const QString& symbol, const BlockStyle& style) {
    Views parts;
    parts.push_back(std::make_unique<IconView>(style.icons, symbol, 15,
                                               withOpacity(style.palette.accent, 0.9), 22));
    parts.push_back(roundedText(text, 17, FontWeight::light, withOpacity(style.palette.text, 0.85),
                                TextView::Options::oneLine(widgetMaxWidth - 32)));
    return parts;
}
}  // namespace

CalmLineView::CalmLineView(const QString& text, const QString& symbol, const BlockStyle& style)
    : row_(calmLineParts(text, symbol, style), {10, RowView::Alignment::center, 1, 24, {}}) {}

QSizeF CalmLineView::naturalSize(ProposedWidth width) const {
    return row_.measure(width);
}

void CalmLineView::layout(const QSizeF& size) {
    row_.place(QRectF(QPointF(0, 0), size));
    overflow_ = row_.overflow();
}

void CalmLineView::paint(QPainter& painter) const {
    row_.paint(painter);
}

void CalmLineView::addKey(ContentKey& key) const {
    key.add("calm");
    row_.addKey(key);
}

// Metric chip.

namespace {
constexpr qreal chipHeight = 38;
constexpr qreal chipPaddingX = 12;
constexpr qreal chipGap = 8;
}  // namespace

MetricChipView::MetricChipView(const QString& icon, const QString& text, const BlockStyle& style)
    : icon_(style.icons, icon, 13, withOpacity(style.palette.text, 0.55), 0, IconWeight::regular),
      text_(text,
            TextStyle{roundedFont(13, FontWeight::light), withOpacity(style.palette.text, 0.82)},
            TextView::Options::oneLine(widgetMaxWidth)),
      fill_(style.palette.cardFill) {}

QSizeF MetricChipView::naturalSize(ProposedWidth width) const {
    if (width)
        return {*width, chipHeight};
    const qreal content =
        icon_.measure(std::nullopt).width() + chipGap + text_.measure(std::nullopt).width();
    return {content + 2 * chipPaddingX, chipHeight};
}

void MetricChipView::layout(const QSizeF& size) {
    const QSizeF iconSize = icon_.measure(std::nullopt);
    icon_.place(QRectF(QPointF(chipPaddingX, (size.height() - iconSize.height()) / 2), iconSize));
    const qreal textX = chipPaddingX + iconSize.width() + chipGap;
    const qreal room = std::max<qreal>(size.width() - textX - chipPaddingX, 0);
    const QSizeF textSize = text_.measure(room);
    text_.place(QRectF(QPointF(textX, (size.height() - textSize.height()) / 2), textSize));
}

namespace {

void paintCard(QPainter& painter, const QSizeF& size, const QColor& fill) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), 12, 12);
    painter.restore();
}

// Pictures of chip cards, each drawn at the fraction of a pixel it is shown
// at, so that copying one blends exactly the pixels filling the card would.
ImageCache& cardPictures() {
    static ImageCache cache(QStringLiteral("card pictures"), 4 * 1024 * 1024);
    return cache;
}

// Draws the card from a kept picture; false when the painter's transform
// cannot copy one pixel for pixel.
bool paintCardPicture(QPainter& painter, const QSizeF& size, const QColor& fill) {
    const QTransform t = painter.deviceTransform();
    const qreal scale = t.m11();
    const qreal ratio = painter.device()->devicePixelRatio();
    if (t.type() > QTransform::TxScale || t.m22() != scale || !(scale > 0) ||
        1 / ratio * ratio != 1)
        return false;
    const QRect pixels =
        t.mapRect(QRectF(QPointF(0, 0), size)).toAlignedRect().adjusted(-1, -1, 1, 1);
    const QPointF origin(t.dx() - pixels.left(), t.dy() - pixels.top());
    ContentKey key;
    key.add(size.width()).add(size.height()).add(fill).add(scale).add(origin.x()).add(origin.y());
    key.add(static_cast<int>(painter.renderHints()));
    const QImage picture = cardPictures().obtain(key.bytes(), [&] {
        return drawnPicture(pixels.size(), painter,
                            QTransform(scale, 0, 0, scale, origin.x(), origin.y()),
                            [&](QPainter& canvas) { paintCard(canvas, size, fill); });
    });
    copyPicture(painter, picture, pixels.topLeft());
    return true;
}

}  // namespace

void paintCardFrame(QPainter& painter, const QSizeF& size, const QColor& fill) {
    if (!paintCardPicture(painter, size, fill))
        paintCard(painter, size, fill);
}

void MetricChipView::paint(QPainter& painter) const {
    paintCardFrame(painter, frame().size(), fill_);
    paintChild(painter, icon_);
    paintChild(painter, text_);
}

void MetricChipView::addKey(ContentKey& key) const {
    key.add("chip").add(fill_);
    icon_.addKey(key);
    text_.addKey(key);
}

// Shared blocks.

ViewPtr column(Views parts, qreal spacing, std::optional<qreal> fixedWidth) {
    return std::make_unique<ColumnView>(
        std::move(parts),
        ColumnView::Options{
            .spacing = spacing, .fixedWidth = fixedWidth, .maxWidth = widgetMaxWidth});
}

ViewPtr sectionLabel(const QString& title, const Palette& palette) {
    QFont font = roundedFont(11, FontWeight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    return std::make_unique<TextView>(title.toUpper(),
                                      TextStyle{font, withOpacity(palette.text, 0.45)},
                                      TextView::Options::oneLine(widgetMaxWidth));
}

ViewPtr calmLine(const QString& text, const QString& symbol, const BlockStyle& style) {
    return std::make_unique<CalmLineView>(text, symbol, style);
}

ViewPtr chipGrid(const std::vector<Chip>& chips, const BlockStyle& style) {
    Views cells;
    cells.reserve(chips.size());
    for (const Chip& chip : chips)
        cells.push_back(std::make_unique<MetricChipView>(chip.icon, chip.text, style));
    return std::make_unique<FlowView>(
        FixedColumnFlow{
            .columns = 2, .spacing = 10, .fixedColumnWidth = 240, .maxColumnWidth = 260},
        std::move(cells));
}

ViewPtr sectionWidget(const QString& title, ViewPtr body, const Palette& palette, qreal spacing,
                      std::optional<qreal> fixedWidth) {
    return column(viewList(sectionLabel(title, palette), std::move(body)), spacing, fixedWidth);
}

}  // namespace tesk
