#pragma once

// The contribution heat map: one column of seven day cells per week, coloured
// by the day's level. Cells are snapped to whole device pixels, all of one
// size, so the grid stays crisp at any scale.

#include "model/IntegrationRecords.h"
#include "wallpaper/Palette.h"
#include "wallpaper/View.h"

#include <QColor>
#include <optional>
#include <vector>

namespace tesk {

using ContributionWeek = std::vector<ContributionDay>;

// The colour of a day of `level` 0 to 4; nothing for any other level.
std::optional<QColor> contributionLevelColor(int level, const QColor& text);

// Cells of a heat map in device pixels: every cell `cell` pixels square, each
// column `pitch` pixels after the one before. Never wider or taller than the
// map's size in points times the scale.
struct HeatmapGrid {
    int cell = 1;
    int pitch = 2;

    bool operator==(const HeatmapGrid&) const = default;
};
HeatmapGrid heatmapGrid(qreal cellPoints, qreal gapPoints, qreal scale);

// The row of the first day of a week in its column. A short first week of
// several holds the last days of its week, so it sits at the bottom; any other
// week starts at the top.
int firstDayRow(const std::vector<ContributionWeek>& weeks, std::size_t weekIndex);

// Sides of a cell and the gap between cells, in points.
struct HeatmapGeometry {
    qreal cell = 9;
    qreal gap = 3;
};

// The heat map of a row of weeks, drawn `columns` weeks wide (more when the
// row has more weeks); columns beyond the data are faint.
class ContributionHeatmapView : public View {
public:
    ContributionHeatmapView(std::vector<ContributionWeek> weeks, int columns,
                            const Palette& palette, HeatmapGeometry geometry = {});

    void paint(QPainter& painter) const override;
    void addKey(ContentKey& key) const override;
    int columnCount() const { return columns_; }

protected:
    QSizeF naturalSize(ProposedWidth width) const override;

private:
    // The colour of the cell of `row` (0 to 6) in column `column`, or nothing.
    std::optional<QColor> cellColor(int column, int row) const;

    std::vector<ContributionWeek> weeks_;
    int columns_;
    QColor text_;
    HeatmapGeometry geometry_;
};

}  // namespace tesk
