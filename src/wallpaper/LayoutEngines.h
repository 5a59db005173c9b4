#pragma once

// The three layout engines of the wallpaper, as plain arithmetic over natural
// sizes, and the container views that use them. Coordinates are points with
// the origin at the top-left corner of the laid-out area, y downwards.

#include "wallpaper/View.h"

#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <vector>

namespace tesk {

struct Arrangement {
    std::vector<QRectF> frames;  // one per subview, in order
    QSizeF size;
};

// Columns read left to right: subviews flow down a column and into the next
// one when they no longer fit. With `anchorsLast` the last subview (the clock)
// is pinned to the bottom-left corner and the first column leaves room above it.
struct WallpaperStackLayout {
    qreal maxHeight = 1;
    qreal rowSpacing = 24;
    qreal columnSpacing = 56;
    bool anchorsLast = false;

    Arrangement arrange(const std::vector<QSizeF>& naturalSizes) const;
};

// One subview drawn scaled from its top-left corner, asked for its size at `baseWidth`.
struct WidgetScaleLayout {
    qreal scale = 1;
    qreal baseWidth = 440;

    // The room the scaled subview takes: its size at the base width, scaled and rounded up.
    QSizeF reservedSize(const QSizeF& naturalAtBaseWidth) const;
};

// A grid of equal-width columns filled row by row; all cells of a row are as
// tall as its tallest subview.
struct FixedColumnFlow {
    int columns = 2;
    qreal spacing = 10;
    std::optional<qreal> fixedColumnWidth;
    qreal maxColumnWidth = 260;

    using Measure = std::function<QSizeF(std::size_t index, ProposedWidth width)>;
    Arrangement arrange(std::size_t count, const Measure& measure) const;
};

// The wallpaper's columns of widgets, each at its natural size.
class StackView : public View {
public:
    StackView(WallpaperStackLayout layout, Views children);

    void paint(QPainter& painter) const override;
    QMarginsF overflow() const override { return overflow_; }
    void addKey(ContentKey& key) const override;
    std::vector<const View*> parts() const override { return partsOf(children_); }
    const Views& children() const { return children_; }

protected:
    QSizeF naturalSize(ProposedWidth width) const override;
    void layout(const QSizeF& size) override;

private:
    const Arrangement& arrangement() const;

    WallpaperStackLayout layout_;
    Views children_;
    mutable std::optional<Arrangement> arrangement_;
    QMarginsF overflow_;
};

// A widget drawn smaller or larger than its natural size.
class ScaleView : public View {
public:
    ScaleView(WidgetScaleLayout layout, ViewPtr child);

    void paint(QPainter& painter) const override;
    QMarginsF overflow() const override;
    void addKey(ContentKey& key) const override;

protected:
    QSizeF naturalSize(ProposedWidth width) const override;
    void layout(const QSizeF& size) override;

private:
    WidgetScaleLayout layout_;
    ViewPtr child_;
};

// Chips or cards in a grid of equal-width columns.
class FlowView : public View {
public:
    FlowView(FixedColumnFlow flow, Views children);

    void paint(QPainter& painter) const override;
    QMarginsF overflow() const override { return overflow_; }
    void addKey(ContentKey& key) const override;
    std::vector<const View*> parts() const override { return partsOf(children_); }
    std::size_t count() const { return children_.size(); }

protected:
    QSizeF naturalSize(ProposedWidth width) const override;
    void layout(const QSizeF& size) override;

private:
    Arrangement arrange() const;

    FixedColumnFlow flow_;
    Views children_;
    QMarginsF overflow_;
};

// How far children, with their own overflow, reach beyond a frame of `size`.
QMarginsF overflowOfChildren(const Views& children, const QSizeF& size);

}  // namespace tesk
