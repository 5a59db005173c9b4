#include "wallpaper/Color.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

TEST(Color, ReadsSixHexDigitsAndNothingElse) {
    const auto midnight = colorFromHex(QStringLiteral("  #0D0F1F"));
    ASSERT_TRUE(midnight);
    EXPECT_EQ(midnight->rgb(), QColor(13, 15, 31).rgb());
    EXPECT_EQ(colorFromHex(QStringLiteral("0d0f1f\t"))->rgb(), QColor(13, 15, 31).rgb());
    for (const char* bad : {"#0D0F1", "#0D0F1F00", "#GGGGGG", "", "#", "+12345", "#-12345"}) {
        EXPECT_FALSE(colorFromHex(QString::fromLatin1(bad))) << bad;
    }
}

TEST(Color, WritesUpperCaseHexAndMixesInSrgb) {
    EXPECT_EQ(hexString(QColor(13, 15, 31)), QStringLiteral("#0D0F1F"));
    const QColor a = QColor::fromRgbF(0, 0.2f, 1);
    const QColor b = QColor::fromRgbF(1, 0.4f, 0, 0.5f);
    EXPECT_EQ(mix(a, b, 0), a);
    EXPECT_EQ(mix(a, b, 2).rgba(), QColor::fromRgbF(1, 0.4f, 0).rgba());
    const QColor half = mix(a, b, 0.5);
    EXPECT_NEAR(half.redF(), 0.5, 1e-4);  // QColor keeps 16 bits a channel
    EXPECT_NEAR(half.greenF(), 0.3, 1e-4);
    EXPECT_EQ(half.alphaF(), 1.0f);
}

}  // namespace
}  // namespace tesk
