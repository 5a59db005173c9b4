#include "wallpaper/ImageCache.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

namespace tesk {
namespace {

// A 10×10 image (400 bytes) of one grey level, and the number of times one was made.
struct Drawer {
    int made = 0;
    QImage operator()(int level) {
        ++made;
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgb(level, level, level));
        return image;
    }
};

QImage obtain(ImageCache& cache, Drawer& draw, int level) {
    return cache.obtain(QByteArray::number(level), [&] { return draw(level); });
}

TEST(ImageCache, DrawsEachKeyOnceAndDropsTheLeastRecentlyUsedBeyondItsBudget) {
    ImageCache cache(QStringLiteral("test"), 3 * 400);
    Drawer draw;
    for (int level : {1, 2, 3, 1, 4})
        EXPECT_EQ(qRed(obtain(cache, draw, level).pixel(0, 0)), level);
    EXPECT_EQ(draw.made, 4);  // 1 came back from the cache
    EXPECT_EQ(cache.count(), 3);
    EXPECT_EQ(cache.heldBytes(), 3 * 400);

    obtain(cache, draw, 1);  // kept: it was used after 2
    EXPECT_EQ(draw.made, 4);
    obtain(cache, draw, 2);  // dropped for 4
    EXPECT_EQ(draw.made, 5);
}

TEST(ImageCache, KeepsNoMoreThanItsCountAndNothingLargerThanItsBudget) {
    ImageCache one(QStringLiteral("one"), 1'000'000, 1);
    Drawer draw;
    obtain(one, draw, 1);
    obtain(one, draw, 2);
    EXPECT_EQ(one.count(), 1);

    ImageCache small(QStringLiteral("small"), 399);
    EXPECT_EQ(qRed(obtain(small, draw, 7).pixel(0, 0)), 7);
    EXPECT_EQ(small.count(), 0);
}

TEST(ImageCache, ForgettingEmptiesEveryCache) {
    ImageCache a(QStringLiteral("a"), 4000);
    ImageCache b(QStringLiteral("b"), 4000);
    Drawer draw;
    obtain(a, draw, 1);
    obtain(b, draw, 2);
    forgetDrawingCaches();
    EXPECT_EQ(a.count() + b.count(), 0);
    EXPECT_EQ(a.heldBytes() + b.heldBytes(), 0);
    obtain(a, draw, 1);
    EXPECT_EQ(draw.made, 3);
}

TEST(ImageCache, ShowsAmongTheDrawingCachesWithWhatItHolds) {
    ImageCache cache(QStringLiteral("greys"), 4000);
    Drawer draw;
    obtain(cache, draw, 1);
    obtain(cache, draw, 2);
    const std::vector<DrawingCacheSize> sizes = drawingCacheSizes();
    const auto greys = std::find_if(sizes.begin(), sizes.end(), [](const DrawingCacheSize& size) {
        return size.name == QStringLiteral("greys");
    });
    ASSERT_NE(greys, sizes.end());
    EXPECT_EQ(greys->count, 2);
    EXPECT_EQ(greys->bytes, 2 * 400);
}

}  // namespace
}  // namespace tesk
