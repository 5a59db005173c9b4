#include "wallpaper/WidgetCatalog.h"

#include "model/AppState.h"
#include "preferences/CountdownRules.h"
#include "preferences/PreferencesStore.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tesk {

namespace {

using K = WidgetKind;

template <typename Record>
bool healthy(const Record& record) {
    return !record.error && record.updated.has_value();
}

template <typename Records, typename Test>
bool anyOf(const Records& records, Test test) {
    return std::any_of(records.begin(), records.end(), test);
}

template <typename Records>
bool healthyFromProvider(const Records& records, WidgetKind kind) {
    const QString provider = rawValue(kind);
    return anyOf(records, [&](const auto& r) { return r.provider == provider && healthy(r); });
}

bool anyCountingDown(const std::vector<CountdownEvent>& events, const QDateTime& now) {
    return anyOf(events, [&](const CountdownEvent& event) {
        return isCountingDown(effectiveDate(event, now), now);
    });
}

// The provider whose ready connection a kind's widget needs, if any.
std::optional<QString> connectionProvider(WidgetKind kind) {
    switch (kind) {
        case K::revenue:
            return QStringLiteral("stripe");
        case K::github:
        case K::chartmogul:
        case K::lemonsqueezy:
        case K::dodo:
        case K::trustmrr:
        case K::ahrefs:
        case K::coingecko:
        case K::hackernews:
        case K::reddit:
        case K::producthunt:
        case K::bluesky:
        case K::currency:
        case K::gumroad:
        case K::polar:
        case K::rss:
            return rawValue(kind);
        default:
            return std::nullopt;
    }
}

}  // namespace

const std::vector<WidgetSection>& settingsSections() {
    static const std::vector<WidgetSection> sections = [] {
        auto section = [](const char* name, const char* subtitle, std::vector<WidgetKind> kinds) {
            const QString title = QString::fromUtf8(name);
            return WidgetSection{title, title, QString::fromUtf8(subtitle), std::move(kinds)};
        };
        return std::vector<WidgetSection>{
            section("Essentials", "Time, weather, and your schedule",
                    {K::clock, K::weather, K::sun, K::airQuality, K::meeting}),
            section("Focus & apps", "What you're doing and where your time goes",
                    {K::currentApp, K::topApp, K::appRanking, K::rhythm, K::desktop}),
            section("System", "Your computer and connected devices",
                    {K::machine, K::devices, K::progress}),
            section("Calendar & tasks", "Reminders and countdowns", {K::reminders, K::countdowns}),
            section("Inspiration", "A daily quote, history fact, or the ISS",
                    {K::quote, K::onThisDay, K::iss}),
            section("Revenue", "Business metrics from your integrations",
                    {K::revenue, K::chartmogul, K::lemonsqueezy, K::dodo, K::gumroad, K::polar,
                     K::trustmrr}),
            section("Developer", "GitHub, feeds, and custom endpoints",
                    {K::github, K::rss, K::customAPIs}),
            section("Followers & quick stats",
                    "Domain rating, crypto, currency, and follower counts",
                    {K::ahrefs, K::coingecko, K::currency, K::hackernews, K::reddit, K::producthunt,
                     K::bluesky}),
        };
    }();
    return sections;
}

bool hasContent(WidgetKind kind, const AppState& state, const PreferencesStore& prefs,
                const IntegrationFacts& integrations) {
    switch (kind) {
        case K::revenue:
            return anyOf(state.stripeStats(), [](const StripeStats& s) { return healthy(s); });
        case K::github:
            return anyOf(state.githubStats(),
                         [](const GitHubStats& s) { return healthy(s) && s.showStats; });
        case K::githubGraph:
            return anyOf(state.githubStats(),
                         [](const GitHubStats& s) { return s.contributions.has_value(); });
        case K::customAPIs:
            return anyOf(state.customResults(),
                         [](const CustomAPIResult& r) { return !r.error && !r.values.empty(); });
        case K::chartmogul:
        case K::lemonsqueezy:
        case K::dodo:
            return healthyFromProvider(state.revenueStats(), kind);
        case K::openai:
        case K::claude:
            return healthyFromProvider(state.aiUsage(), kind);
        case K::quote:
            return integrations.quoteEnabled && state.quote().has_value();
        case K::reminders:
            return state.reminders().updated.has_value();
        case K::countdowns:
            return anyCountingDown(prefs.countdowns(), state.now());
        case K::devices:
            return !state.deviceBatteries().empty();
        case K::analytics:
            return anyOf(state.analyticsStats(),
                         [](const AnalyticsStats& s) { return healthy(s); });
        case K::trustmrr:
        case K::ahrefs:
        case K::coingecko:
        case K::hackernews:
        case K::reddit:
        case K::producthunt:
        case K::bluesky:
        case K::currency:
        case K::gumroad:
        case K::polar:
        case K::vercel:
        case K::netlify:
        case K::rss:
            return healthyFromProvider(state.simpleStats(), kind);
        case K::onThisDay:
            return state.onThisDay().has_value();
        case K::nasa:
            return state.apod().has_value();
        case K::iss:
            return state.iss().has_value();
        case K::clock:
        case K::weather:
        case K::meeting:
        case K::currentApp:
        case K::topApp:
        case K::appRanking:
        case K::rhythm:
        case K::desktop:
        case K::machine:
        case K::progress:
        case K::sun:
        case K::airQuality:
            return true;
    }
    return false;
}

std::vector<WidgetKind> orderedKinds(const AppState& state, const PreferencesStore& prefs,
                                     const IntegrationFacts& integrations) {
    std::vector<WidgetKind> kinds;
    for (WidgetKind kind : renderOrder()) {
        if (prefs.placement(kind) == WidgetPlacement::always &&
            hasContent(kind, state, prefs, integrations)) {
            kinds.push_back(kind);
        }
    }
    if (prefs.layoutMode() == WidgetLayoutMode::manual && !prefs.customOrder().isEmpty())
        return applyingCustomOrder(std::move(kinds), prefs.customOrder());
    return kinds;
}

std::vector<WidgetKind> applyingCustomOrder(std::vector<WidgetKind> kinds,
                                            const QStringList& order) {
    constexpr auto unranked = std::numeric_limits<qsizetype>::max();
    auto rank = [&](WidgetKind kind) {
        const qsizetype named = order.indexOf(rawValue(kind));
        const auto& render = renderOrder();
        const auto at = std::find(render.begin(), render.end(), kind);
        return std::pair{named < 0 ? unranked : named,
                         at == render.end() ? unranked : qsizetype(at - render.begin())};
    };
    std::stable_sort(kinds.begin(), kinds.end(),
                     [&](WidgetKind a, WidgetKind b) { return rank(a) < rank(b); });
    return kinds;
}

bool needsConnection(WidgetKind kind, const PreferencesStore& prefs,
                     const IntegrationFacts& integrations) {
    if (prefs.placement(kind) != WidgetPlacement::always)
        return false;
    if (kind == K::customAPIs)
        return !integrations.hasCustomEndpoint;
    if (kind == K::quote)
        return !integrations.quoteEnabled;
    const auto provider = connectionProvider(kind);
    return provider && !integrations.readyProviders.contains(*provider);
}

bool offersSizeChoice(WidgetKind kind) {
    const int position = int(kind);
    return position < int(K::trustmrr) || position > int(K::netlify);
}

}  // namespace tesk
