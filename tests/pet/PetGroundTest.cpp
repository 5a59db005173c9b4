// The ground an opaque pet window keeps of what lies beneath it.

#include "pet/PetGround.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <vector>

namespace tesk {
namespace {

// Window bounds given to every follow; the pet rects used below lie well inside them.
const QRect kWindow(0, 0, 1000, 200);

// Paints beneath in one colour and remembers what it was asked for.
struct Beneath {
    // The colour read when each paint call runs, so changing it between calls shows which pixels
    // were kept and which were painted again.
    QColor colour = Qt::red;
    // Every rect that beneath was asked to paint, in order, so a test can check exactly what was
    // painted again.
    std::vector<QRect> painted;
    // Only its address matters: it is handed out as the source pointer and compared against what
    // follow, draw and repainted receive.
    int sourceTag = 1;  // a source beneath

    // The paint callback captures this, so it records into painted and reads colour at call time
    // rather than when get() was called.
    PetGround::Beneath get() {
        return {&sourceTag, [this](QPainter& painter, const QRect& rect, double) {
                    painted.push_back(rect);
                    painter.fillRect(rect, colour);
                }};
    }
};

// The kept image starts at the area's top-left corner, so a window point is moved into image
// coordinates by subtracting that corner.
QColor at(const PetGround& ground, QPoint point) {
    return ground.image().pixelColor(point - ground.area().topLeft());
}

TEST(PetGround, FollowsThePetAndDrawsOnlyWhatIsStale) {
    Beneath beneath;
    PetGround ground;
    const quint64 before = ground.version();
    // Expected area: the covered rect (90..160 across) already holds the pet, and margin 20 widens
    // only the sides, 70..180 wide by 70 high.
    const PetGround::Followed first = ground.follow(QRect(100, 100, 50, 50), QRect(90, 90, 70, 70),
                                                    20, kWindow, 1, &beneath.sourceTag);
    EXPECT_TRUE(first.moved);
    EXPECT_EQ(ground.area(), QRect(70, 90, 110, 70));
    // On the first follow nothing was kept before, so the whole new area is uncovered.
    EXPECT_EQ(first.uncovered, QRegion(ground.area()));
    EXPECT_GT(ground.version(), before);

    // The whole area is stale, so keepAll asks beneath for it in a single paint of that rect.
    ground.keepAll(beneath.get());
    EXPECT_EQ(beneath.painted, (std::vector<QRect>{ground.area()}));
    EXPECT_TRUE(ground.stale().isEmpty());
    EXPECT_EQ(at(ground, QPoint(100, 100)), QColor(Qt::red));

    // Still on it: nothing moves, nothing is drawn again.
    beneath.painted.clear();
    // The pet's new rect, 110..160 across, still lies inside the kept 70..180, so the area stays
    // put.
    const PetGround::Followed still =
        ground.follow(QRect(110, 100, 50, 50), QRect(), 20, kWindow, 1, &beneath.sourceTag);
    EXPECT_FALSE(still.moved);
    EXPECT_TRUE(still.uncovered.isEmpty());
    QImage window(kWindow.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&window);
    // Returns false here because the rect is filled from the kept image alone; beneath's painter
    // is never called.
    EXPECT_FALSE(ground.draw(painter, QRect(80, 100, 40, 40), 1, beneath.get()));
    EXPECT_TRUE(beneath.painted.empty());
    EXPECT_EQ(window.pixelColor(100, 120), QColor(Qt::red));
}

TEST(PetGround, MovingKeepsWhatTheStretchesShare) {
    Beneath beneath;
    PetGround ground;
    // Margin 0 and covered equal to the pet give an area of exactly the pet's rect.
    ground.follow(QRect(100, 100, 50, 50), QRect(100, 100, 50, 50), 0, kWindow, 1,
                  &beneath.sourceTag);
    ground.keepAll(beneath.get());

    beneath.colour = Qt::blue;
    beneath.painted.clear();
    // Moving 30 to the right: the shared 130..150 is kept, and only 150..180 is uncovered and
    // stale.
    const PetGround::Followed moved = ground.follow(
        QRect(130, 100, 50, 50), QRect(130, 100, 50, 50), 0, kWindow, 1, &beneath.sourceTag);
    EXPECT_TRUE(moved.moved);
    EXPECT_EQ(moved.uncovered, QRegion(QRect(150, 100, 30, 50)));
    EXPECT_EQ(ground.stale(), QRegion(QRect(150, 100, 30, 50)));
    ground.keepAll(beneath.get());
    EXPECT_EQ(beneath.painted, (std::vector<QRect>{QRect(150, 100, 30, 50)}));
    EXPECT_EQ(at(ground, QPoint(140, 120)), QColor(Qt::red));   // kept
    EXPECT_EQ(at(ground, QPoint(160, 120)), QColor(Qt::blue));  // new
}

TEST(PetGround, RepaintsBeneathMakeItStale) {
    Beneath beneath;
    PetGround ground;
    ground.follow(QRect(100, 100, 50, 50), QRect(100, 100, 50, 50), 0, kWindow, 1,
                  &beneath.sourceTag);
    ground.keepAll(beneath.get());
    const quint64 kept = ground.version();

    int otherWindow = 0;
    EXPECT_TRUE(ground.repainted(&otherWindow, QRect(0, 0, 1000, 200)).isNull());
    // A repaint from the right source that misses the area returns null and leaves nothing stale.
    EXPECT_TRUE(ground.repainted(&beneath.sourceTag, QRect(0, 0, 10, 10)).isNull());
    // The repaint is clipped to the area: (120,0,10,120) meets (100,100,50,50) in x 120..130, y
    // 100..120.
    EXPECT_EQ(ground.repainted(&beneath.sourceTag, QRect(120, 0, 10, 120)),
              QRect(120, 100, 10, 20));
    EXPECT_EQ(ground.stale(), QRegion(QRect(120, 100, 10, 20)));

    // What the source repaints while the ground is drawn from it is the
    // ground's own doing.
    PetGround::Beneath repainting = beneath.get();
    // During keepAll the ground reports isKeeping and ignores its own source's repaints, so
    // drawing from beneath does not make the ground stale again.
    repainting.paint = [&](QPainter& painter, const QRect& rect, double) {
        EXPECT_TRUE(ground.isKeeping());
        EXPECT_TRUE(ground.repainted(&beneath.sourceTag, rect).isNull());
        painter.fillRect(rect, Qt::green);
    };
    ground.keepAll(repainting);
    EXPECT_TRUE(ground.stale().isEmpty());
    // Keeping new pixels raises the version even when the area has not moved.
    EXPECT_GT(ground.version(), kept);
    EXPECT_EQ(at(ground, QPoint(125, 110)), QColor(Qt::green));

    ground.invalidate();
    EXPECT_EQ(ground.stale(), QRegion(ground.area()));
}

TEST(PetGround, AnotherSourceBeneathMakesAllOfItStale) {
    Beneath beneath;
    PetGround ground;
    ground.follow(QRect(100, 100, 50, 50), QRect(100, 100, 50, 50), 0, kWindow, 1,
                  &beneath.sourceTag);
    ground.keepAll(beneath.get());

    // Met when following the pet.
    const PetGround::Followed followed =
        ground.follow(QRect(100, 100, 50, 50), QRect(), 0, kWindow, 1, nullptr);
    EXPECT_FALSE(followed.moved);
    EXPECT_EQ(followed.uncovered, QRegion(ground.area()));
    EXPECT_EQ(ground.stale(), QRegion(ground.area()));
    ground.keepAll(beneath.get());

    // Met when drawing.
    int otherTag = 2;
    PetGround::Beneath other = beneath.get();
    other.source = &otherTag;
    beneath.painted.clear();
    QImage window(kWindow.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&window);
    // Meeting a different source, draw paints the asked rect from beneath, returns true and leaves
    // the rest of the area stale.
    EXPECT_TRUE(ground.draw(painter, QRect(100, 100, 10, 10), 1, other));
    EXPECT_EQ(beneath.painted, (std::vector<QRect>{QRect(100, 100, 10, 10)}));
    EXPECT_EQ(ground.stale(), QRegion(ground.area()) - QRegion(QRect(100, 100, 10, 10)));

    ground.clear();
    EXPECT_TRUE(ground.area().isNull());
    EXPECT_TRUE(ground.image().isNull());
}

}  // namespace
}  // namespace tesk
