/*
 * Tests how the wallpaper's widget catalog decides which widget kinds to draw, in what order, and
 * what the settings screen lists. Each test starts from a fresh fixture: a defaults file in a
 * temporary directory, a metric preferences store, app state pinned to noon on a fixed day, and
 * default integration facts. The tests change records, preferences or integration facts, then
 * check the free functions orderedKinds, hasContent, needsConnection, applyingCustomOrder,
 * settingsSections and offersSizeChoice. The drawn and shows helpers read the fixture at call
 * time, so a change is seen by the next call.
 */
#include "wallpaper/WidgetCatalog.h"

#include "model/AppState.h"
#include "preferences/PreferencesStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <functional>
#include <set>

namespace tesk {
namespace {

using K = WidgetKind;

// Expected draw order when nothing has been fetched and preferences are default. The record-driven
// test also uses it as the set of kinds drawn without any record, and skips them.
const std::vector<WidgetKind> freshUserKinds{
    K::appRanking, K::rhythm, K::machine,    K::progress, K::topApp, K::currentApp,
    K::meeting,    K::sun,    K::airQuality, K::weather,  K::clock,
};

// One hour before the fixture's noon, so records count as updated without reading the real clock.
QDateTime updated() {
    return QDateTime(QDate(2024, 5, 10), QTime(11, 0));
}

// Members are built in declaration order. dir must come before defaults, whose file path it
// supplies, and defaults and bus must come before prefs, which is built from them.
class WidgetCatalog : public ::testing::Test {
protected:
    test::TempDir dir;
    DefaultsStore defaults{dir.file(QStringLiteral("defaults.json"))};
    NotificationBus bus;
    PreferencesStore prefs{defaults, bus, UnitSystem::metric};
    AppState state{QDateTime(QDate(2024, 5, 10), QTime(12, 0))};
    IntegrationFacts integrations;

    std::vector<WidgetKind> drawn() const { return orderedKinds(state, prefs, integrations); }
    bool shows(WidgetKind kind) const { return hasContent(kind, state, prefs, integrations); }
};

// Checks both membership and order: with no records, only the local kinds appear.
TEST_F(WidgetCatalog, AFreshUserSeesTheLocalWidgetsInRenderOrder) {
    EXPECT_EQ(drawn(), freshUserKinds);
}

TEST_F(WidgetCatalog, IntegrationKindsNeedAHealthyUpdatedRecord) {
    // failed has a timestamp and an error, healthy has only a timestamp, and neverUpdated has
    // neither. The cases below expect an error or a missing timestamp to hide revenue, while one
    // healthy entry in the list is enough to show it.
    StripeStats failed;
    failed.updated = updated();
    failed.error = QStringLiteral("Invalid API key");
    StripeStats healthy;
    healthy.updated = updated();
    StripeStats neverUpdated;

    // brokenWithGraph has an error and no timestamp but carries a contribution graph. It should
    // show githubGraph but not github, and statsHidden should show neither even though it was
    // updated.
    GitHubStats brokenWithGraph;
    brokenWithGraph.error = QStringLiteral("rate limited");
    brokenWithGraph.contributions = ContributionGraph{};
    GitHubStats statsHidden;
    statsHidden.updated = updated();
    statsHidden.showStats = false;
    GitHubStats github;
    github.updated = updated();

    // Provider strings map to kinds by raw value. ok decides whether the record gets a timestamp,
    // so "reddit" below stays hidden.
    auto simple = [](const char* provider, bool ok) {
        SimpleIntegrationStats s;
        s.provider = QString::fromLatin1(provider);
        if (ok)
            s.updated = updated();
        return s;
    };
    // "other" matches no kind, so only lemonsqueezy is expected.
    auto revenue = [](const char* provider) {
        RevenueStats r;
        r.provider = QString::fromLatin1(provider);
        r.updated = updated();
        return r;
    };
    // customAPIs needs at least one value with no error: noValues has no values, and
    // failedWithValue has a value but also an error.
    CustomAPIResult noValues;
    CustomAPIResult withValue;
    withValue.values.push_back({QUuid::createUuid(), QStringLiteral("Users"), QStringLiteral("3")});
    CustomAPIResult failedWithValue = withValue;
    failedWithValue.error = QStringLiteral("HTTP 500");
    AIUsageStats openai;
    openai.provider = QStringLiteral("openai");
    openai.updated = updated();
    AnalyticsStats analytics;
    analytics.updated = updated();

    struct Case {
        const char* what;
        std::function<void(AppState&)> set;
        std::set<WidgetKind> expected;  // of the record-driven kinds
    };
    // Each case lists only the record-driven kinds it should turn on. Every other checked kind
    // must report no content.
    const std::vector<Case> cases{
        {"nothing fetched", [](AppState&) {}, {}},
        {"stripe error, even updated", [&](AppState& s) { s.setStripeStats({failed}); }, {}},
        {"stripe never updated", [&](AppState& s) { s.setStripeStats({neverUpdated}); }, {}},
        {"a second, healthy stripe entry",
         [&](AppState& s) {
             s.setStripeStats({failed, healthy});
         },
         {K::revenue}},
        {"failed github keeps its graph",
         [&](AppState& s) { s.setGithubStats({brokenWithGraph}); },
         {K::githubGraph}},
        {"github stats switched off", [&](AppState& s) { s.setGithubStats({statsHidden}); }, {}},
        {"github healthy", [&](AppState& s) { s.setGithubStats({github}); }, {K::github}},
        {"custom endpoint without values",
         [&](AppState& s) {
             s.setCustomResults({noValues, failedWithValue});
         },
         {}},
        {"custom endpoint with a value",
         [&](AppState& s) { s.setCustomResults({withValue}); },
         {K::customAPIs}},
        {"revenue providers by raw value",
         [&](AppState& s) {
             s.setRevenueStats({revenue("lemonsqueezy"), revenue("other")});
         },
         {K::lemonsqueezy}},
        {"simple providers by raw value",
         [&](AppState& s) {
             s.setSimpleStats(
                 {simple("coingecko", true), simple("reddit", false), simple("vercel", true)});
         },
         {K::coingecko, K::vercel}},
        {"ai usage", [&](AppState& s) { s.setAiUsage({openai}); }, {K::openai}},
        {"analytics", [&](AppState& s) { s.setAnalyticsStats({analytics}); }, {K::analytics}},
        {"daily content",
         [&](AppState& s) {
             // Default-constructed info objects are enough to show onThisDay, nasa and iss.
             // Reminders also carry a timestamp here.
             s.setOnThisDay(OnThisDayInfo{});
             s.setApod(APODInfo{});
             s.setIss(ISSInfo{});
             s.setDeviceBatteries({DeviceBattery{QStringLiteral("Mouse"), 40}});
             RemindersSummary read;
             read.updated = updated();
             s.setReminders(read);
         },
         {K::onThisDay, K::nasa, K::iss, K::devices, K::reminders}},
    };
    const std::set<WidgetKind> alwaysDrawn(freshUserKinds.begin(), freshUserKinds.end());
    for (const Case& c : cases) {
        // Each case gets its own state with the same time, so records set by one case do not carry
        // into the next.
        AppState fresh(state.now());
        c.set(fresh);
        for (WidgetKind kind : allWidgetKinds()) {
            // Local kinds, desktop, quote and countdowns are skipped because they depend on
            // preferences or integration facts and are tested separately.
            const bool local = alwaysDrawn.contains(kind) || kind == K::desktop;
            if (local || kind == K::quote || kind == K::countdowns)
                continue;
            EXPECT_EQ(hasContent(kind, fresh, prefs, integrations), c.expected.contains(kind))
                << c.what << ": " << rawValue(kind).toStdString();
        }
    }
}

// Default integration facts have quotes switched on, so a stored quote alone makes the widget
// show.
TEST_F(WidgetCatalog, QuoteNeedsTheSwitchAndAQuote) {
    EXPECT_FALSE(shows(K::quote));
    state.setQuote(QuoteInfo{QStringLiteral("Less is more."), QStringLiteral("Someone")});
    EXPECT_TRUE(shows(K::quote));
    integrations.quoteEnabled = false;
    EXPECT_FALSE(shows(K::quote));
    // With quotes switched off, the drawn list is back to exactly the fresh-user list.
    EXPECT_EQ(drawn(), freshUserKinds);
}

TEST_F(WidgetCatalog, CountdownsShowUntilADayAfterTheirDate) {
    const QDateTime now = state.now();
    auto oneOff = [](QDateTime date) {
        return CountdownEvent{QUuid::createUuid(), QStringLiteral("Launch"), date.toUTC(),
                              CountdownRecurrence::none};
    };
    // Noon minus 25 hours is 11:00 the day before, more than a day past the event, so it is
    // hidden. With a second event only 23 hours past, the widget shows.
    prefs.setCountdowns({oneOff(now.addSecs(-25 * 3600))});
    EXPECT_FALSE(shows(K::countdowns));
    prefs.setCountdowns({oneOff(now.addSecs(-25 * 3600)), oneOff(now.addSecs(-23 * 3600))});
    EXPECT_TRUE(shows(K::countdowns));
    // Seventy days is exactly ten weeks, so a weekly event counts as current again and keeps
    // showing.
    prefs.setCountdowns({CountdownEvent{QUuid::createUuid(), QStringLiteral("Weekly"),
                                        now.addDays(-70).toUTC(), CountdownRecurrence::weekly}});
    EXPECT_TRUE(shows(K::countdowns));
    EXPECT_NE(std::find(drawn().begin(), drawn().end(), K::countdowns), drawn().end());
}

TEST_F(WidgetCatalog, PlacementsChooseAmongDrawableKindsOnly) {
    AIUsageStats openai;
    openai.provider = QStringLiteral("openai");
    openai.updated = updated();
    state.setAiUsage({openai});
    state.setApod(APODInfo{});
    // Even with content and an always placement, openai and nasa do not appear in the drawn list.
    prefs.set(K::openai, WidgetPlacement::always);
    prefs.set(K::nasa, WidgetPlacement::always);
    EXPECT_EQ(drawn(), freshUserKinds);

    // Turning appRanking off removes it, and forcing desktop places it between rhythm and machine.
    prefs.set(K::appRanking, WidgetPlacement::off);
    prefs.set(K::desktop, WidgetPlacement::always);
    const std::vector<WidgetKind> expected{
        K::rhythm,  K::desktop, K::machine,    K::progress, K::topApp, K::currentApp,
        K::meeting, K::sun,     K::airQuality, K::weather,  K::clock,
    };
    EXPECT_EQ(drawn(), expected);
}

TEST_F(WidgetCatalog, CustomOrderAppliesOnlyInManualMode) {
    // "unknown" matches no kind and is ignored. The expected custom list has weather and clock
    // first, then the remaining kinds in render order.
    const QStringList order{"weather", "clock", "unknown"};
    std::vector<WidgetKind> custom{K::weather, K::clock};
    for (WidgetKind kind : freshUserKinds) {
        if (kind != K::weather && kind != K::clock)
            custom.push_back(kind);
    }

    prefs.setCustomOrder(order);
    EXPECT_EQ(drawn(), freshUserKinds);  // auto mode ignores a stored order
    prefs.setLayoutMode(WidgetLayoutMode::manual);
    EXPECT_EQ(drawn(), custom);
    prefs.resetCustomOrder();
    EXPECT_EQ(drawn(), freshUserKinds);  // manual with no order: render order
}

TEST_F(WidgetCatalog, CustomOrderRanksFirstMentionsAndKeepsTheRestInRenderOrder) {
    struct Case {
        QStringList order;
        std::vector<WidgetKind> kinds;
        std::vector<WidgetKind> expected;
    };
    // These cases cover the ordering rules. A repeated name ranks by its first mention. Names
    // match case-sensitively, so "Clock" is ignored, as are empty strings and kinds absent from
    // the input. With an empty order the output falls back to render order.
    const std::vector<Case> cases{
        {{"rhythm", "weather", "rhythm"},
         {K::appRanking, K::rhythm, K::weather, K::clock},
         {K::rhythm, K::weather, K::appRanking, K::clock}},
        {{"quote", "Clock", "", "clock"},  // not in the list, wrong case, empty
         {K::weather, K::clock, K::rhythm},
         {K::clock, K::rhythm, K::weather}},
        {{}, {K::clock, K::quote, K::weather}, {K::quote, K::weather, K::clock}},
        {{"nasa"}, {K::clock, K::nasa}, {K::nasa, K::clock}},
        {{"iss"}, {K::clock, K::nasa, K::iss}, {K::iss, K::clock, K::nasa}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyingCustomOrder(c.kinds, c.order), c.expected)
            << c.order.join(',').toStdString();
}

TEST_F(WidgetCatalog, SettingsHintNamesMissingConnections) {
    // With nothing ready, only kinds needing a provider or an endpoint ask for a connection. The
    // quote kind does not, since quotes are enabled by default.
    const std::vector<std::pair<WidgetKind, bool>> withNothingReady{
        {K::revenue, true},      {K::github, true},     {K::rss, true},     {K::currency, true},
        {K::customAPIs, true},   {K::quote, false},     {K::clock, false},  {K::openai, false},
        {K::githubGraph, false}, {K::analytics, false}, {K::vercel, false},
    };
    for (const auto& [kind, needs] : withNothingReady)
        EXPECT_EQ(needsConnection(kind, prefs, integrations), needs)
            << rawValue(kind).toStdString();

    // Readiness is keyed by provider raw string: "stripe" satisfies revenue and "rss" satisfies
    // rss. Switching quotes off makes the quote kind ask for a connection.
    integrations.readyProviders = {QStringLiteral("stripe"), QStringLiteral("rss")};
    integrations.hasCustomEndpoint = true;
    integrations.quoteEnabled = false;
    EXPECT_FALSE(needsConnection(K::revenue, prefs, integrations));
    EXPECT_FALSE(needsConnection(K::rss, prefs, integrations));
    EXPECT_FALSE(needsConnection(K::customAPIs, prefs, integrations));
    EXPECT_TRUE(needsConnection(K::github, prefs, integrations));
    EXPECT_TRUE(needsConnection(K::quote, prefs, integrations));

    // A kind placed off never asks for a connection.
    prefs.set(K::github, WidgetPlacement::off);
    EXPECT_FALSE(needsConnection(K::github, prefs, integrations));
}

TEST_F(WidgetCatalog, SectionsListEveryDrawableKindOnceExceptTheGraph) {
    const auto& sections = settingsSections();
    ASSERT_EQ(sections.size(), 8u);
    // A multiset is used so that a kind listed in two sections makes the comparison fail.
    std::multiset<WidgetKind> listed;
    for (const WidgetSection& section : sections) {
        EXPECT_EQ(section.id, section.title);
        listed.insert(section.kinds.begin(), section.kinds.end());
    }
    std::multiset<WidgetKind> drawable(renderOrder().begin(), renderOrder().end());
    // githubGraph is the one drawable kind no section lists.
    drawable.erase(K::githubGraph);
    EXPECT_EQ(listed, drawable);
    EXPECT_EQ(sections[2].subtitle, QStringLiteral("Your computer and connected devices"));
    EXPECT_EQ(sections[0].kinds,
              std::vector<WidgetKind>({K::clock, K::weather, K::sun, K::airQuality, K::meeting}));
}

TEST_F(WidgetCatalog, SizeChoiceIsOfferedExceptForTheQuickStatKinds) {
    // The quick-stat kinds offer no size choice, while the other sampled kinds do.
    for (WidgetKind kind : {K::trustmrr, K::ahrefs, K::gumroad, K::netlify})
        EXPECT_FALSE(offersSizeChoice(kind)) << rawValue(kind).toStdString();
    for (WidgetKind kind : {K::clock, K::analytics, K::rss, K::revenue, K::iss})
        EXPECT_TRUE(offersSizeChoice(kind)) << rawValue(kind).toStdString();
}

}  // namespace
}  // namespace tesk
