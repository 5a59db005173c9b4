/*
 * Checks WidgetKind's fixed tables. Raw names must round-trip through widgetKindFromRaw with exact
 * matching, and names already stored in preference files must keep decoding. renderOrder must list
 * each drawable kind once with the clock last. isCardKind must separate compact cards from the
 * day's own widgets, and title, icon and provider lookups must return fixed strings.
 */
#include "model/WidgetKind.h"

#include <gtest/gtest.h>

#include <set>

namespace tesk {
namespace {

TEST(WidgetKind, EveryRawValueDecodesToItsOwnKind) {
    // A round trip over every kind fails if two kinds share a raw value or a kind is missing from
    // the decoder.
    for (WidgetKind kind : allWidgetKinds()) {
        EXPECT_EQ(widgetKindFromRaw(rawValue(kind)), kind) << rawValue(kind).toStdString();
    }
}

TEST(WidgetKind, DecodingIsExact) {
    EXPECT_EQ(widgetKindFromRaw(QStringLiteral("githubGraph")), WidgetKind::githubGraph);
    // A lowercase variant, a capitalised variant, an empty string and a leading space each fail to
    // decode.
    EXPECT_EQ(widgetKindFromRaw(QStringLiteral("githubgraph")), std::nullopt);
    EXPECT_EQ(widgetKindFromRaw(QStringLiteral("GithubGraph")), std::nullopt);
    EXPECT_EQ(widgetKindFromRaw(QString()), std::nullopt);
    EXPECT_EQ(widgetKindFromRaw(QStringLiteral(" clock")), std::nullopt);
}

// Names as preference files hold them: they must keep decoding.
TEST(WidgetKind, StoredNamesKeepDecoding) {
    // A renamed raw value would fail here even though the round-trip test above would still pass.
    const std::pair<const char*, WidgetKind> stored[] = {
        {"clock", WidgetKind::clock},
        {"appRanking", WidgetKind::appRanking},
        {"githubGraph", WidgetKind::githubGraph},
        {"customAPIs", WidgetKind::customAPIs},
        {"airQuality", WidgetKind::airQuality},
        {"onThisDay", WidgetKind::onThisDay},
    };
    for (const auto& [name, kind] : stored)
        EXPECT_EQ(widgetKindFromRaw(QString::fromLatin1(name)), kind) << name;
}

// Later kinds are drawn over earlier ones: the clock on top of everything,
// each kind once, and kinds without a view of their own never.
TEST(WidgetKind, RenderOrderDrawsEachViewOnceWithTheClockOnTop) {
    const std::vector<WidgetKind>& order = renderOrder();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), WidgetKind::clock);
    // The set drops duplicates, so a size different from the vector's means some kind appears
    // twice.
    const std::set<WidgetKind> drawn(order.begin(), order.end());
    EXPECT_EQ(drawn.size(), order.size()) << "a kind is drawn twice";

    // Gathers every kind absent from renderOrder. Exactly these six may be missing, so a new kind
    // must either be added to renderOrder or be listed here.
    std::set<WidgetKind> neverDrawn;
    for (WidgetKind kind : allWidgetKinds())
        if (!drawn.contains(kind))
            neverDrawn.insert(kind);
    EXPECT_EQ(neverDrawn,
              (std::set<WidgetKind>{WidgetKind::openai, WidgetKind::claude, WidgetKind::analytics,
                                    WidgetKind::vercel, WidgetKind::netlify, WidgetKind::nasa}));
}

// Compact cards are small connected services, never the day's own widgets.
TEST(WidgetKind, CardsAreSmallConnectedServices) {
    // Only the listed kinds are checked; kinds named in neither loop are unconstrained by this
    // test.
    for (WidgetKind card : {WidgetKind::coingecko, WidgetKind::hackernews, WidgetKind::currency})
        EXPECT_TRUE(isCardKind(card)) << rawValue(card).toStdString();
    for (WidgetKind own :
         {WidgetKind::clock, WidgetKind::weather, WidgetKind::machine, WidgetKind::rhythm,
          WidgetKind::quote, WidgetKind::iss, WidgetKind::revenue, WidgetKind::github})
        EXPECT_FALSE(isCardKind(own)) << rawValue(own).toStdString();
}

TEST(WidgetKind, TitlesAndIconsOfSomeKinds) {
    EXPECT_EQ(title(WidgetKind::clock), QStringLiteral("Time & date"));
    EXPECT_EQ(icon(WidgetKind::clock), QStringLiteral("clock"));
    EXPECT_EQ(title(WidgetKind::revenue), QStringLiteral("Revenue (Stripe)"));
    EXPECT_EQ(icon(WidgetKind::github), QStringLiteral("chevron.left.forwardslash.chevron.right"));
    EXPECT_EQ(icon(WidgetKind::claude), QStringLiteral("sparkles"));
    EXPECT_EQ(title(WidgetKind::iss), QStringLiteral("Space station"));
    // Named for what the user sees on Linux: the reminders of their iCalendar sources.
    EXPECT_EQ(title(WidgetKind::reminders), QStringLiteral("Reminders"));
}

TEST(WidgetKind, ProvidersNameTheKindTheyFeed) {
    // Each provider id maps to the kind it feeds, and an id with no mapping, such as plausible,
    // yields nullopt.
    EXPECT_EQ(widgetKindForProvider(QStringLiteral("stripe")), WidgetKind::revenue);
    EXPECT_EQ(widgetKindForProvider(QStringLiteral("github")), WidgetKind::github);
    EXPECT_EQ(widgetKindForProvider(QStringLiteral("chartmogul")), WidgetKind::chartmogul);
    EXPECT_EQ(widgetKindForProvider(QStringLiteral("rss")), WidgetKind::rss);
    EXPECT_EQ(widgetKindForProvider(QStringLiteral("plausible")), std::nullopt);
}

}  // namespace
}  // namespace tesk
