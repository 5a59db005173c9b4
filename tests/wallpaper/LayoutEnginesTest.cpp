#include "wallpaper/LayoutEngines.h"
#include "wallpaper/WallpaperScene.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace tesk {
namespace {

// A view of a fixed natural size that remembers the widths it was offered.
class BoxView : public View {
public:
    BoxView(qreal width, qreal height) : width_(width), height_(height) {}
    void paint(QPainter&) const override {}
    void addKey(ContentKey& key) const override { key.add("box").add(width_).add(height_); }
    mutable std::vector<ProposedWidth> proposals;

protected:
    QSizeF naturalSize(ProposedWidth width) const override {
        proposals.push_back(width);
        return {width_, height_};
    }

private:
    qreal width_;
    qreal height_;
};

Views boxes(std::initializer_list<QSizeF> sizes) {
    Views views;
    for (const QSizeF& size : sizes)
        views.push_back(std::make_unique<BoxView>(size.width(), size.height()));
    return views;
}

// Lays out a stack of boxes in bounds whose top-left corner is (48, 28) and
// returns the children's frames relative to that corner.
std::vector<QRectF> stackFrames(WallpaperStackLayout layout, Views children, QSizeF* size) {
    std::vector<View*> raw;
    for (const ViewPtr& child : children)
        raw.push_back(child.get());
    StackView stack(layout, std::move(children));
    *size = stack.measure(std::nullopt);
    stack.place(QRectF(QPointF(48, 28), *size));
    std::vector<QRectF> frames;
    for (View* child : raw)
        frames.push_back(child->frame());
    return frames;
}

WallpaperStackLayout wallpaperStack(qreal maxHeight, bool clock) {
    return {.maxHeight = maxHeight, .rowSpacing = 24, .columnSpacing = 56, .anchorsLast = clock};
}

TEST(WallpaperStackLayout, ClockAloneSitsAtTheBottomLeftAndSetsTheWidth) {
    QSizeF size;
    const auto frames = stackFrames(wallpaperStack(800, true), boxes({{330, 180}}), &size);
    EXPECT_EQ(frames[0], QRectF(0, 620, 330, 180));
    EXPECT_EQ(size, QSizeF(330, 800));
}

TEST(WallpaperStackLayout, WithoutClockTheFirstColumnUsesTheFullHeight) {
    QSizeF size;
    const auto frames =
        stackFrames(wallpaperStack(500, false), boxes({{200, 200}, {100, 250}, {300, 100}}), &size);
    EXPECT_EQ(frames[0], QRectF(0, 0, 200, 200));
    EXPECT_EQ(frames[1], QRectF(0, 224, 100, 250));  // 474 <= 500
    EXPECT_EQ(frames[2], QRectF(256, 0, 300, 100));
    EXPECT_EQ(size, QSizeF(556, 474));  // the tallest column
}

TEST(WallpaperStackLayout, SecondColumnStartsPastTheWiderOfFirstWidgetAndClock) {
    // First-column limit: 800 - (180 + 24) = 596.
    QSizeF size;
    const auto frames =
        stackFrames(wallpaperStack(800, true), boxes({{200, 300}, {150, 300}, {330, 180}}), &size);
    EXPECT_EQ(frames[0], QRectF(0, 0, 200, 300));
    EXPECT_EQ(frames[1], QRectF(330 + 56, 0, 150, 300));
    EXPECT_EQ(frames[2], QRectF(0, 620, 330, 180));
    EXPECT_EQ(size, QSizeF(536, 800));

    const auto wide =
        stackFrames(wallpaperStack(800, true), boxes({{400, 300}, {150, 300}, {330, 180}}), &size);
    EXPECT_EQ(wide[1].x(), 400 + 56);
}

TEST(WallpaperStackLayout, WidgetExactlyFillingTheColumnStays) {
    QSizeF size;
    // 300 + 24 + 272 = 596, the first-column limit.
    const auto frames =
        stackFrames(wallpaperStack(800, true), boxes({{200, 300}, {200, 272}, {330, 180}}), &size);
    EXPECT_EQ(frames[1], QRectF(0, 324, 200, 272));
    // One point more moves it on.
    const auto moved =
        stackFrames(wallpaperStack(800, true), boxes({{200, 300}, {200, 273}, {330, 180}}), &size);
    EXPECT_EQ(moved[1].topLeft(), QPointF(386, 0));
}

TEST(WallpaperStackLayout, TallWidgetsGetAColumnOfTheirOwnAndNeverCoverTheClock) {
    QSizeF size;
    const auto frames = stackFrames(wallpaperStack(800, true),
                                    boxes({{200, 700}, {100, 900}, {100, 50}, {330, 180}}), &size);
    // 700 does not fit above the clock: the first column holds only the clock.
    EXPECT_EQ(frames[0], QRectF(386, 0, 200, 700));
    EXPECT_EQ(frames[1], QRectF(386 + 200 + 56, 0, 100, 900));
    EXPECT_EQ(frames[2], QRectF(642 + 100 + 56, 0, 100, 50));
    EXPECT_FALSE(frames[0].intersects(frames[3]));

    // Without a clock the first widget stays in the first column, whatever its height.
    const auto free =
        stackFrames(wallpaperStack(800, false), boxes({{200, 900}, {100, 50}}), &size);
    EXPECT_EQ(free[0], QRectF(0, 0, 200, 900));
    EXPECT_EQ(free[1], QRectF(256, 0, 100, 50));
}

TEST(WallpaperStackLayout, HeightBelowOneCountsAsOne) {
    for (const qreal height : {0.0, -40.0, 0.4, std::numeric_limits<double>::quiet_NaN()}) {
        QSizeF size;
        const auto frames = stackFrames(wallpaperStack(height, true),
                                        boxes({{100, 20}, {120, 30}, {330, 180}}), &size);
        EXPECT_EQ(size.height(), 1) << height;
        EXPECT_EQ(frames[2].topLeft(), QPointF(0, 0)) << height;
        EXPECT_EQ(frames[0].topLeft(), QPointF(386, 0)) << height;
        EXPECT_EQ(frames[1].topLeft(), QPointF(386 + 100 + 56, 0)) << height;
    }
}

TEST(WallpaperStackLayout, ZeroHeightWidgetsTakeOnePoint) {
    WallpaperStackLayout layout = wallpaperStack(500, false);
    const Arrangement arranged = layout.arrange({{100, 0}, {100, 10}});
    EXPECT_EQ(arranged.frames[0], QRectF(0, 0, 100, 1));
    EXPECT_EQ(arranged.frames[1], QRectF(0, 25, 100, 10));
    EXPECT_EQ(layout.arrange({}).size, QSizeF(0, 0));
}

TEST(FlowRows, ConsecutiveCardKindsShareARow) {
    const auto rows = flowRows({WidgetKind::quote, WidgetKind::ahrefs, WidgetKind::coingecko,
                                WidgetKind::rss, WidgetKind::reddit});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].identity(), "quote");
    EXPECT_EQ(rows[1].identity(), "ahrefs+coingecko");
    EXPECT_EQ(rows[1].cards, (std::vector{WidgetKind::ahrefs, WidgetKind::coingecko}));
    EXPECT_EQ(rows[2].identity(), "rss");
    EXPECT_EQ(rows[3].identity(), "reddit");
    EXPECT_FALSE(rows[3].widget.has_value());
}

FixedColumnFlow cardRow() {
    return {.columns = 2, .spacing = 12, .fixedColumnWidth = 240, .maxColumnWidth = 260};
}

TEST(FixedColumnFlow, CardGridWidths) {
    FlowView one(cardRow(), boxes({{180, 90}}));
    EXPECT_EQ(one.measure(std::nullopt), QSizeF(240, 90));

    Views three = boxes({{180, 90}, {200, 120}, {100, 60}});
    std::vector<BoxView*> cells;
    for (const ViewPtr& v : three)
        cells.push_back(static_cast<BoxView*>(v.get()));
    FlowView grid(cardRow(), std::move(three));
    EXPECT_EQ(grid.measure(std::nullopt), QSizeF(492, 120 + 12 + 60));
    grid.place(QRectF(QPointF(10, 10), grid.measure(std::nullopt)));
    // Cells of a row are as tall as its tallest and are offered the column width.
    EXPECT_EQ(cells[0]->frame(), QRectF(0, 0, 240, 120));
    EXPECT_EQ(cells[1]->frame(), QRectF(252, 0, 240, 120));
    EXPECT_EQ(cells[2]->frame(), QRectF(0, 132, 240, 60));
    EXPECT_EQ(cells[0]->proposals.back(), ProposedWidth(240));
}

TEST(FixedColumnFlow, WithoutFixedWidthTakesTheWidestUpToTheMaximum) {
    FixedColumnFlow flow{
        .columns = 3, .spacing = 10, .fixedColumnWidth = std::nullopt, .maxColumnWidth = 260};
    FlowView narrow(flow, boxes({{100, 20}, {150, 20}}));
    EXPECT_EQ(narrow.measure(std::nullopt), QSizeF(310, 20));
    FlowView wide(flow, boxes({{100, 20}, {900, 20}, {10, 20}, {10, 20}}));
    EXPECT_EQ(wide.measure(std::nullopt), QSizeF(3 * 260 + 20, 50));
    flow.columns = 0;  // counts as one
    EXPECT_EQ(FlowView(flow, boxes({{100, 20}, {50, 30}})).measure(std::nullopt), QSizeF(100, 60));
    EXPECT_EQ(FlowView(flow, {}).measure(std::nullopt), QSizeF(0, 0));
}

TEST(WidgetScaleLayout, ReservesTheScaledSizeAtTheBaseWidth) {
    struct Case {
        qreal scale;
        QSizeF reserved;
    };
    for (const Case& c : {Case{0.85, {255, 154}}, Case{1.3, {390, 236}}}) {
        auto box = std::make_unique<BoxView>(300, 181);
        BoxView* inner = box.get();
        ScaleView scaled(WidgetScaleLayout{c.scale, 440}, std::move(box));
        EXPECT_EQ(scaled.measure(std::nullopt), c.reserved) << c.scale;
        EXPECT_EQ(inner->proposals.back(), ProposedWidth(440));
        scaled.place(QRectF(QPointF(0, 0), c.reserved));
        EXPECT_EQ(inner->frame(), QRectF(0, 0, 300, 181));
    }
}

}  // namespace
}  // namespace tesk
