/*
 * Checks the widget-kind catalogue through its free functions. Raw strings must round-trip through
 * rawValue and widgetKindFromRaw, and decoding must reject near misses. renderOrder must list a
 * fixed subset in a fixed sequence, and isCardKind must mark one group. title, icon and
 * widgetKindForProvider are checked on samples. The render table is indexed against
 * allWidgetKinds, so its rows must follow the declaration order.
 */
#include "wallpaper/WidgetKind.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tesk {
namespace {

// The streamed raw value names the failing kind in the test output.
TEST(WidgetKind, EveryRawValueDecodesToItsOwnKind) {
    for (WidgetKind kind : allWidgetKinds()) {
        EXPECT_EQ(widgetKindFromRaw(rawValue(kind)), kind) << rawValue(kind).toStdString();
    }
}

// Decoding is case-sensitive and does not trim. A lowercase letter, a capital first letter, an
// empty string or a leading space each give nullopt.
TEST(WidgetKind, DecodingIsExact) {
    EXPECT_EQ(widgetKindFromRaw(QStringLiteral("githubGraph")), WidgetKind::githubGraph);
    EXPECT_EQ(widgetKindFromRaw(QStringLiteral("githubgraph")), std::nullopt);
    EXPECT_EQ(widgetKindFromRaw(QStringLiteral("GithubGraph")), std::nullopt);
    EXPECT_EQ(widgetKindFromRaw(QString()), std::nullopt);
    EXPECT_EQ(widgetKindFromRaw(QStringLiteral(" clock")), std::nullopt);
}

// Render positions (1-based) of every kind; 0 = never drawn.
TEST(WidgetKind, RenderOrderFollowsTheBuiltInPositions) {
    const std::pair<const char*, int> positions[] = {
        {"clock", 36},      {"weather", 35},     {"meeting", 32},     {"currentApp", 31},
        {"topApp", 30},     {"appRanking", 24},  {"rhythm", 25},      {"desktop", 26},
        {"machine", 27},    {"revenue", 4},      {"github", 18},      {"githubGraph", 19},
        {"customAPIs", 21}, {"chartmogul", 5},   {"lemonsqueezy", 6}, {"dodo", 7},
        {"openai", 0},      {"claude", 0},       {"quote", 1},        {"reminders", 22},
        {"countdowns", 23}, {"progress", 29},    {"devices", 28},     {"analytics", 0},
        {"trustmrr", 10},   {"ahrefs", 11},      {"coingecko", 12},   {"hackernews", 13},
        {"reddit", 14},     {"producthunt", 15}, {"bluesky", 16},     {"currency", 17},
        {"gumroad", 8},     {"polar", 9},        {"vercel", 0},       {"netlify", 0},
        {"rss", 20},        {"sun", 33},         {"airQuality", 34},  {"onThisDay", 2},
        {"nasa", 0},        {"iss", 3},
    };
    // Stops the test if a kind is added or removed without updating the table, because the loop
    // indexes allWidgetKinds by i.
    ASSERT_EQ(std::size(positions), allWidgetKinds().size());
    const std::vector<WidgetKind>& order = renderOrder();
    for (std::size_t i = 0; i < std::size(positions); ++i) {
        const auto [raw, position] = positions[i];
        SCOPED_TRACE(raw);
        const std::optional<WidgetKind> kind = widgetKindFromRaw(QString::fromLatin1(raw));
        ASSERT_TRUE(kind.has_value());
        EXPECT_EQ(allWidgetKinds()[i], *kind);  // declaration order
        const auto found = std::find(order.begin(), order.end(), *kind);
        // Turns the iterator offset into a 1-based place, so the first element gives 1. A kind
        // that is never drawn gives 0, which matches the table's zero rows.
        const int actual = found == order.end() ? 0 : int(found - order.begin()) + 1;
        EXPECT_EQ(actual, position);
    }
    EXPECT_EQ(order.size(), 36u);
    // clock carries position 36 in the table, the last of the 36 drawn kinds.
    EXPECT_EQ(order.back(), WidgetKind::clock);
}

// isCardKind must be true for exactly these eleven kinds and false for every other kind. vercel
// and netlify are cards even though their render position is 0.
TEST(WidgetKind, CardKindsAreTheCompactIntegrations) {
    const std::vector<WidgetKind> cards = {
        WidgetKind::ahrefs,      WidgetKind::coingecko, WidgetKind::hackernews, WidgetKind::reddit,
        WidgetKind::producthunt, WidgetKind::bluesky,   WidgetKind::currency,   WidgetKind::gumroad,
        WidgetKind::polar,       WidgetKind::vercel,    WidgetKind::netlify};
    for (WidgetKind kind : allWidgetKinds()) {
        const bool expected = std::find(cards.begin(), cards.end(), kind) != cards.end();
        // The raw value in the message names which kind disagreed.
        EXPECT_EQ(isCardKind(kind), expected) << rawValue(kind).toStdString();
    }
}

TEST(WidgetKind, TitlesAndIconsOfSomeKinds) {
    EXPECT_EQ(title(WidgetKind::clock), QStringLiteral("Time & date"));
    EXPECT_EQ(icon(WidgetKind::clock), QStringLiteral("clock"));
    EXPECT_EQ(title(WidgetKind::revenue), QStringLiteral("Revenue (Stripe)"));
    EXPECT_EQ(icon(WidgetKind::github), QStringLiteral("chevron.left.forwardslash.chevron.right"));
    EXPECT_EQ(icon(WidgetKind::claude), QStringLiteral("sparkles"));
    EXPECT_EQ(title(WidgetKind::iss), QStringLiteral("Space station"));
}

// Provider keys are lowercase. "stripe" feeds revenue rather than a kind of its own name, and an
// unknown provider gives nullopt.
TEST(WidgetKind, ProvidersNameTheKindTheyFeed) {
    EXPECT_EQ(widgetKindForProvider(QStringLiteral("stripe")), WidgetKind::revenue);
    EXPECT_EQ(widgetKindForProvider(QStringLiteral("github")), WidgetKind::github);
    EXPECT_EQ(widgetKindForProvider(QStringLiteral("chartmogul")), WidgetKind::chartmogul);
    EXPECT_EQ(widgetKindForProvider(QStringLiteral("rss")), WidgetKind::rss);
    EXPECT_EQ(widgetKindForProvider(QStringLiteral("plausible")), std::nullopt);
}

}  // namespace
}  // namespace tesk
