#include "settings/WidgetOrder.h"

#include "SettingsFixture.h"

#include <gtest/gtest.h>

namespace tesk::test {
namespace {

using K = WidgetKind;

const std::vector<K> freshUser = {K::appRanking, K::rhythm,  K::machine, K::progress,   K::topApp,
                                  K::currentApp, K::meeting, K::sun,     K::airQuality, K::weather};

TEST(WidgetOrder, AFreshUserSeesTenRowsInRenderOrderWithoutTheClock) {
    SettingsFixture fixture;
    EXPECT_EQ(editorKinds(fixture.state, fixture.prefs, {}), freshUser);
    EXPECT_EQ(widgetCountText(10), QStringLiteral("10 widgets · drag to reorder"));
    EXPECT_EQ(widgetCountText(1), QStringLiteral("1 widget · drag to reorder"));
    EXPECT_EQ(widgetCountText(0), QStringLiteral("0 widgets · drag to reorder"));
}

TEST(WidgetOrder, TheCustomOrderSortsTheListInEitherModeAndLateComersFollow) {
    SettingsFixture fixture;
    fixture.prefs.set(K::devices, WidgetPlacement::always);
    // Placed but with nothing to show: not listed, so not in a stored order.
    EXPECT_EQ(editorKinds(fixture.state, fixture.prefs, {}), freshUser);

    fixture.prefs.setLayoutMode(WidgetLayoutMode::automatic);
    fixture.prefs.setCustomOrder(rawValues(movingRows(freshUser, {9}, 0)));
    std::vector<K> expected = {K::weather, K::appRanking, K::rhythm,  K::machine, K::progress,
                               K::topApp,  K::currentApp, K::meeting, K::sun,     K::airQuality};
    EXPECT_EQ(editorKinds(fixture.state, fixture.prefs, {}), expected);

    fixture.state.setDeviceBatteries({{QStringLiteral("Headphones"), 60}});
    expected.push_back(K::devices);
    EXPECT_EQ(editorKinds(fixture.state, fixture.prefs, {}), expected);
}

TEST(WidgetOrder, MovesFollowTheUsualListRules) {
    const std::vector<K> list = {K::weather, K::meeting, K::sun, K::rhythm};
    struct Case {
        std::vector<int> rows;
        int destination;
        std::vector<K> result;
    };
    const Case cases[] = {
        {{3}, 0, {K::rhythm, K::weather, K::meeting, K::sun}},
        {{0}, 4, {K::meeting, K::sun, K::rhythm, K::weather}},
        {{0}, 2, {K::meeting, K::weather, K::sun, K::rhythm}},  // one down
        {{2}, 1, {K::weather, K::sun, K::meeting, K::rhythm}},  // one up
        {{1}, 1, list},                                         // onto itself
        {{1}, 2, list},                                         // just below itself
        {{0, 2}, 4, {K::meeting, K::rhythm, K::weather, K::sun}},
        {{7, -1}, 0, list},  // no such rows
        {{3}, 99, list},     // past the end: the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(movingRows(list, c.rows, c.destination), c.result)
            << "rows " << c.rows.size() << " to " << c.destination;
}

}  // namespace
}  // namespace tesk::test
