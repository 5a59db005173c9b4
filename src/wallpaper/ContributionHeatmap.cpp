#include "wallpaper/ContributionHeatmap.h"

#include "wallpaper/Blocks.h"
#include "wallpaper/Icons.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

constexpr int daysPerWeek = 7;
constexpr qreal cornerRadius = 2;
// Products like 1.5 × 12 land a hair below the whole number they mean.
constexpr qreal pixelTolerance = 1e-6;

int wholePixels(qreal length) {
    return static_cast<int>(std::floor(length + pixelTolerance));
}

}  // namespace

std::optional<QColor> contributionLevelColor(int level, const QColor& text) {
    switch (level) {
        case 0:
            return withOpacity(text, 0.1);
        case 1:
            return QColor::fromRgbF(0, 0.27f, 0.16f);
        case 2:
            return QColor::fromRgbF(0, 0.43f, 0.2f);
        case 3:
            return QColor::fromRgbF(0.15f, 0.65f, 0.25f);
        case 4:
            return QColor::fromRgbF(0.22f, 0.83f, 0.33f);
        default:
            return std::nullopt;
    }
}

HeatmapGrid heatmapGrid(qreal cellPoints, qreal gapPoints, qreal scale) {
    const qreal cell = sanitizedLength(cellPoints) * sanitizedLength(scale);
    const qreal pitch =
        (sanitizedLength(cellPoints) + sanitizedLength(gapPoints)) * sanitizedLength(scale);
    // Rounding down keeps the whole grid within the map's own frame.
    const int cellPixels = std::max(wholePixels(cell), 1);
    return {cellPixels, std::max(wholePixels(pitch), cellPixels + 1)};
}

int firstDayRow(const std::vector<ContributionWeek>& weeks, std::size_t weekIndex) {
    if (weekIndex != 0 || weeks.size() < 2 || weeks.front().size() >= daysPerWeek)
        return 0;
    return daysPerWeek - static_cast<int>(weeks.front().size());
}

ContributionHeatmapView::ContributionHeatmapView(std::vector<ContributionWeek> weeks, int columns,
                                                 const Palette& palette, HeatmapGeometry geometry)
    : weeks_(std::move(weeks)),
      columns_(std::max(columns, static_cast<int>(weeks_.size()))),
      text_(palette.text),
      geometry_{sanitizedLength(geometry.cell), sanitizedLength(geometry.gap)} {}

QSizeF ContributionHeatmapView::naturalSize(ProposedWidth) const {
    const qreal width =
        columns_ > 0 ? columns_ * geometry_.cell + (columns_ - 1) * geometry_.gap : 0;
    return {width, daysPerWeek * geometry_.cell + (daysPerWeek - 1) * geometry_.gap};
}

std::optional<QColor> ContributionHeatmapView::cellColor(int column, int row) const {
    const auto week = static_cast<std::size_t>(column);
    if (week >= weeks_.size())
        return withOpacity(text_, 0.04);
    const int day = row - firstDayRow(weeks_, week);
    if (day < 0 || day >= static_cast<int>(weeks_[week].size()))
        return std::nullopt;
    return contributionLevelColor(weeks_[week][static_cast<std::size_t>(day)].level, text_);
}

void ContributionHeatmapView::paint(QPainter& painter) const {
    const QTransform device = painter.deviceTransform();
    const HeatmapGrid grid = heatmapGrid(geometry_.cell, geometry_.gap, deviceScale(painter));
    // Every cell starts on a device pixel, so none is smeared over two.
    const QPointF origin = device.map(QPointF(0, 0));
    const QPoint snapped(qRound(origin.x()), qRound(origin.y()));
    const QTransform toPoints = device.inverted();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int column = 0; column < columns_; ++column) {
        for (int row = 0; row < daysPerWeek; ++row) {
            const std::optional<QColor> color = cellColor(column, row);
            if (!color)
                continue;
            const QRect pixels(snapped.x() + column * grid.pitch, snapped.y() + row * grid.pitch,
                               grid.cell, grid.cell);
            painter.setBrush(*color);
            painter.drawRoundedRect(toPoints.mapRect(QRectF(pixels)), cornerRadius, cornerRadius);
        }
    }
    painter.restore();
}

void ContributionHeatmapView::addKey(ContentKey& key) const {
    key.add("heatmap").add(columns_).add(geometry_.cell).add(geometry_.gap).add(text_);
    QString levels;
    for (const ContributionWeek& week : weeks_) {
        for (const ContributionDay& day : week)
            levels += day.level >= 0 && day.level <= 4 ? QChar(u'0' + day.level) : QChar(u'-');
        levels += u'|';
    }
    key.add(levels);
}

}  // namespace tesk
