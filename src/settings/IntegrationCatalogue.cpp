/*
 * Builds the texts and the status lines the Integrations pane shows for each provider. Most
 * providers come from one constant table of raw strings; a few ids get hand-written entries in
 * providerCard, secretPlaceholder and connectionStatus, which check them before falling back to
 * the table. Lookups are linear scans by id string, so an id missing from the table simply gets
 * defaults or nothing. connectionStatus turns the records published in AppState into one line: it
 * finds the record belonging to a connection, then prefers its error over any figures.
 */
#include "settings/IntegrationCatalogue.h"

#include "model/AppState.h"
#include "wallpaper/StatFraming.h"

#include <QCoreApplication>
#include <algorithm>
#include <functional>
#include <map>

namespace tesk {

using framing::money;
using framing::NumberStyle;
using framing::numberStyle;

namespace {

// One provider's row in kMeta. The text fields hold untranslated source strings, and the row is
// turned into QStrings only in providerMeta. extraLabel is null for providers without a public
// parameter. Keyless rows carry an empty placeholder instead of a key prompt.
struct MetaRow {
    const char* id;
    const char* name;
    const char* icon;
    const char* blurb;
    const char* subtitle;
    const char* placeholder;
    const char* extraLabel;
    const char* extraPlaceholder;
    bool extraOptional;
    bool keyless;
};

// clang-format off
constexpr MetaRow kMeta[] = {
    {"chartmogul", "ChartMogul", "chart.line.uptrend.xyaxis", QT_TRANSLATE_NOOP("IntegrationsPane", "MRR, ARR, customers"),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Subscription analytics on your wallpaper. Use a read-only API key (ChartMogul \u2192 Profile \u2192 API keys)."),
     QT_TRANSLATE_NOOP("IntegrationsPane", "ChartMogul API key"), nullptr, nullptr, false, false},
    {"lemonsqueezy", "Lemon Squeezy", "cart", QT_TRANSLATE_NOOP("IntegrationsPane", "MRR, revenue, trials"),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Store revenue and subscriptions. Create an API key in Settings \u2192 API."),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Lemon Squeezy API key"), nullptr, nullptr, false, false},
    {"dodo", "Dodo Payments", "creditcard.circle", QT_TRANSLATE_NOOP("IntegrationsPane", "MRR, revenue, customers"),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Subscriptions and payments. Use a read-only key (Dashboard \u2192 Developer \u2192 API Keys). Leave Brand empty to combine all brands."),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Dodo Payments API key"),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Brand ID (optional)"), "brand_\u2026 (Dashboard \u2192 Brands)", true, false},
    {"trustmrr", "TrustMRR", "building.2", QT_TRANSLATE_NOOP("IntegrationsPane", "Verified startup MRR & revenue"),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Shows a startup's verified revenue as listed on TrustMRR. Create an API key in the developer dashboard."),
     QT_TRANSLATE_NOOP("IntegrationsPane", "TrustMRR API key (tmrr_\u2026)"),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Startup slug"), "my-startup", false, false},
    {"ahrefs", "Ahrefs", "link", QT_TRANSLATE_NOOP("IntegrationsPane", "Domain Rating at a glance"),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Domain Rating lookup, free with any Ahrefs account. Ahrefs now requires an API key \u2014 create a free one at Account \u2192 API keys. Calls Ahrefs directly from your computer."),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Ahrefs API key"),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Domain"), "example.com", false, false},
    {"coingecko", QT_TRANSLATE_NOOP("IntegrationsPane", "Crypto"), "bitcoinsign.circle", QT_TRANSLATE_NOOP("IntegrationsPane", "Coin price & 24h change"),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Track any coin from CoinGecko (e.g. bitcoin, solana). No key needed."),
     "", QT_TRANSLATE_NOOP("IntegrationsPane", "Coin id"), "bitcoin", false, true},
    {"hackernews", "Hacker News", "flame", QT_TRANSLATE_NOOP("IntegrationsPane", "Your HN karma"),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Karma for any Hacker News username. No key needed."),
     "", QT_TRANSLATE_NOOP("IntegrationsPane", "Username"), "pg", false, true},
    {"reddit", "Reddit", "bubble.left.and.bubble.right", QT_TRANSLATE_NOOP("IntegrationsPane", "Your karma & followers"),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Karma and followers for any Reddit username. No key needed."),
     "", QT_TRANSLATE_NOOP("IntegrationsPane", "Username"), "spez", false, true},
    {"producthunt", "Product Hunt", "p.circle", QT_TRANSLATE_NOOP("IntegrationsPane", "Your follower count"),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Follower count for any Product Hunt username, read from your public profile. No key needed."),
     "", QT_TRANSLATE_NOOP("IntegrationsPane", "Username"), "rrhoover", false, true},
    {"bluesky", "Bluesky", "cloud", QT_TRANSLATE_NOOP("IntegrationsPane", "Followers, following & posts"),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Public Bluesky profile stats for any handle. No key needed."),
     "", QT_TRANSLATE_NOOP("IntegrationsPane", "Handle"), "you.bsky.social", false, true},
    {"currency", QT_TRANSLATE_NOOP("IntegrationsPane", "Exchange rate"), "arrow.left.arrow.right", QT_TRANSLATE_NOOP("IntegrationsPane", "Live FX between two currencies"),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Live exchange rate from the European Central Bank (Frankfurter). No key needed."),
     "", QT_TRANSLATE_NOOP("IntegrationsPane", "Pair"), "USD/INR", false, true},
    {"rss", QT_TRANSLATE_NOOP("IntegrationsPane", "RSS feed"), "dot.radiowaves.up.forward", QT_TRANSLATE_NOOP("IntegrationsPane", "Latest headlines from any feed"),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Show the latest items from any RSS or Atom feed \u2014 a blog, changelog, or news. No key needed."),
     "", QT_TRANSLATE_NOOP("IntegrationsPane", "Feed URL"), "https://example.com/feed.xml", false, true},
    {"gumroad", "Gumroad", "bag", QT_TRANSLATE_NOOP("IntegrationsPane", "Today's sales & revenue"),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Sales and revenue today from Gumroad. Create an access token in Settings \u2192 Advanced \u2192 Applications."),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Gumroad access token"), nullptr, nullptr, false, false},
    {"polar", "Polar", "bolt.circle", QT_TRANSLATE_NOOP("IntegrationsPane", "MRR, revenue & subscriptions"),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Month-to-date metrics from Polar. Create an Organization Access Token (polar_oat_\u2026) in your Polar dashboard."),
     QT_TRANSLATE_NOOP("IntegrationsPane", "Polar access token"), nullptr, nullptr, false, false},
};
// clang-format on

QString text(const char* value) {
    // A null field gives an empty QString rather than being passed to tr(). A name stored as a
    // plain literal still goes through tr() and comes back unchanged while no translation for it
    // exists.
    return value ? IntegrationsPaneText::tr(value) : QString();
}

// Finds the first record whose member `id` equals `wanted`. It returns a pointer into `records`,
// or nullptr when none matches. Member pointers let the same search use connectionId for some
// record types and id for others.
template <typename Record, typename Id>
const Record* recordOf(const std::vector<Record>& records, Id Record::*id, const QUuid& wanted) {
    // This is a linear scan, so when two records share the id, the first one in the vector wins.
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&](const Record& r) { return r.*id == wanted; });
    return found == records.end() ? nullptr : &*found;
}

QString connected(const QStringList& parts) {
    // For example, the parts {"12 paid", "40 stars"} become the prefix followed by "12 paid, 40
    // stars".
    return IntegrationsPaneText::tr("Connected \u00b7 ") + parts.join(QStringLiteral(", "));
}

// The shared order for every status. With no record there is no status. A record with an error
// gives that error, flagged isError. Otherwise the line comes from `success`, which can still
// decline and return nothing.
template <typename Record>
std::optional<ConnectionStatus> errorOr(const Record* record,
                                        const std::function<std::optional<QString>()>& success) {
    if (!record)
        return std::nullopt;
    if (record->error)
        return ConnectionStatus{*record->error, true};
    // `success` runs only after the null check, so the lambdas passed in may dereference the
    // record.
    if (std::optional<QString> line = success())
        return ConnectionStatus{*line, false};
    return std::nullopt;
}

// Builds the status for the revenue providers that share RevenueStats. Only the figures actually
// present are listed, always in the order MRR, paid customers, all-time revenue.
std::optional<ConnectionStatus> revenueStatus(const RevenueStats* record,
                                              const NumberStyle& style) {
    return errorOr(record, [&]() -> std::optional<QString> {
        QStringList parts;
        if (record->mrrCents)
            parts << money(*record->mrrCents, record->currency, style) +
                         IntegrationsPaneText::tr(" MRR");
        if (record->paidCustomers)
            parts << QString::number(*record->paidCustomers) + IntegrationsPaneText::tr(" paid");
        if (record->totalRevenueCents)
            parts << money(*record->totalRevenueCents, record->currency, style) +
                         IntegrationsPaneText::tr(" all-time");
        // A record that is fine but has none of the three figures yet shows no status at all,
        // rather than a bare "Connected".
        if (parts.isEmpty())
            return std::nullopt;
        return connected(parts);
    });
}

}  // namespace

// The groups are built once, on the first call, and kept for the life of the program, so their
// titles are translated in whatever language is active at that moment. The last field marks the
// group whose cards the pane follows with the custom API cards; only the Developer group sets it.
const std::vector<IntegrationGroup>& integrationGroups() {
    static const std::vector<IntegrationGroup> groups{
        {IntegrationsPaneText::tr("Revenue & payments"),
         IntegrationsPaneText::tr("Sales, MRR, and customers on your wallpaper"),
         {"stripe", "chartmogul", "lemonsqueezy", "dodo", "gumroad", "polar", "trustmrr"},
         false},
        {IntegrationsPaneText::tr("SEO"),
         IntegrationsPaneText::tr("Domain authority on your wallpaper"),
         {"ahrefs"},
         false},
        {IntegrationsPaneText::tr("Developer"),
         IntegrationsPaneText::tr("Code, feeds, and any endpoint"),
         {"github", "rss"},
         true},
        {IntegrationsPaneText::tr("Audience & social"),
         IntegrationsPaneText::tr("Followers and karma across platforms"),
         {"reddit", "bluesky", "producthunt", "hackernews"},
         false},
        {IntegrationsPaneText::tr("Markets & money"),
         IntegrationsPaneText::tr("Crypto prices and live currency rates"),
         {"coingecko", "currency"},
         false},
        {IntegrationsPaneText::tr("Daily delight"),
         IntegrationsPaneText::tr("A little something every day"),
         {"quote"},
         false},
    };
    // A reference to the function-local static is returned, so callers never copy the vector.
    return groups;
}

// Scans kMeta for an exact match of `id`. Ids handled elsewhere, and unknown ids, fall through to
// nothing.
std::optional<ProviderMeta> providerMeta(const QString& id) {
    for (const MetaRow& row : kMeta) {
        if (id != QLatin1String(row.id))
            continue;
        // The fields are passed in the order the ProviderMeta members are declared.
        // extraPlaceholder is not translated. A null or empty placeholder gives an empty string
        // without calling tr().
        return ProviderMeta{
            id,
            text(row.name),
            QString::fromUtf8(row.icon),
            text(row.blurb),
            text(row.subtitle),
            row.placeholder && *row.placeholder ? text(row.placeholder) : QString(),
            text(row.extraLabel),
            row.extraPlaceholder ? QString::fromUtf8(row.extraPlaceholder) : QString(),
            row.extraOptional,
            row.keyless};
    }
    // Three ids in the catalogue groups have no table row and end here; providerCard gives them
    // their cards instead.
    return std::nullopt;
}

// The three hand-written ids are checked first, then the table. Anything else gets a card from
// IntegrationConnection::defaultName with a generic puzzle icon and an empty blurb and subtitle,
// so every id yields a card.
ProviderCard providerCard(const QString& id) {
    if (id == QLatin1String("stripe"))
        return {QStringLiteral("Stripe"), QStringLiteral("creditcard"),
                IntegrationsPaneText::tr("Revenue, MRR, customers"),
                IntegrationsPaneText::tr(
                    "Revenue on your wallpaper. Use a restricted, read-only key.")};
    if (id == QLatin1String("github"))
        return {QStringLiteral("GitHub"), QStringLiteral("chevron.left.forwardslash.chevron.right"),
                IntegrationsPaneText::tr("Stars, followers, open PRs"),
                IntegrationsPaneText::tr(
                    "Stars, followers and open PRs. A token is optional; it raises rate limits.")};
    if (id == QLatin1String("quote"))
        return {IntegrationsPaneText::tr("Quote of the Day"),
                QStringLiteral("quote.bubble"),
                IntegrationsPaneText::tr("Daily inspiration"),
                {}};
    if (const std::optional<ProviderMeta> meta = providerMeta(id))
        return {meta->name, meta->icon, meta->blurb, meta->subtitle};
    return {
        IntegrationConnection::defaultName(id), QStringLiteral("puzzlepiece.extension"), {}, {}};
}

// Only the name of the card is used, so the title follows the same three-step fallback as
// providerCard.
QString providerTitle(const QString& id) {
    return providerCard(id).name;
}

// Two ids get fixed prompts. A table provider gets its own placeholder, which is empty for keyless
// rows. An unknown id gets a generic "API key".
QString secretPlaceholder(const QString& id) {
    if (id == QLatin1String("stripe"))
        return IntegrationsPaneText::tr("Read-only key (rk_live_\u2026 or sk_live_\u2026)");
    if (id == QLatin1String("github"))
        return IntegrationsPaneText::tr("Token (ghp_\u2026 or github_pat_\u2026)");
    if (const std::optional<ProviderMeta> meta = providerMeta(id))
        return meta->placeholder;
    return IntegrationsPaneText::tr("API key");
}

// Looked up by exact id in a static map built on the first call. An id not in the map gives an
// empty string.
QString tokenHelp(const QString& id) {
    static const std::map<QString, QString> pages{
        {"stripe", "https://dashboard.stripe.com/apikeys"},
        {"github",
         "https://github.com/settings/tokens/"
         "new?description=Tesk&scopes=read:user,repo&default_expires_at=none"},
        {"chartmogul", "https://app.chartmogul.com/#/admin/api"},
        {"lemonsqueezy", "https://app.lemonsqueezy.com/settings/api"},
        {"dodo", "https://app.dodopayments.com/developer/api-keys"},
        {"plausible", "https://plausible.io/settings/api-keys"},
        {"trustmrr", "https://trustmrr.com/developers"},
        {"ahrefs", "https://app.ahrefs.com/account/api-keys"},
        {"vercel", "https://vercel.com/account/tokens"},
        {"netlify", "https://app.netlify.com/user/applications#personal-access-tokens"},
        {"gumroad", "https://app.gumroad.com/settings/advanced#application-form"},
        {"polar", "https://polar.sh/dashboard"},
    };
    const auto found = pages.find(id);
    return found == pages.end() ? QString() : found->second;
}

// Only two keyless providers have such a link; every other id returns nothing.
std::optional<std::pair<QString, QString>> extraHelp(const QString& id) {
    if (id == QLatin1String("coingecko"))
        return std::pair{IntegrationsPaneText::tr("Find your coin id"),
                         QStringLiteral("https://www.coingecko.com/")};
    if (id == QLatin1String("currency"))
        return std::pair{IntegrationsPaneText::tr("Supported currency codes"),
                         QStringLiteral("https://frankfurter.dev/")};
    return std::nullopt;
}

// Only "stripe" is renamed, to "revenue". Every other id is tried as a widget kind name unchanged,
// and widgetKindFromRaw decides whether such a kind exists.
std::optional<WidgetKind> providerWidgetKind(const QString& id) {
    return widgetKindFromRaw(id == QLatin1String("stripe") ? QStringLiteral("revenue") : id);
}

// Works out as follows: "github" is false, a table row marked keyless is false, and everything
// else is true. That includes table providers that need a key, ids with no table row such as
// "stripe", and unknown ids.
bool takesKey(const QString& id) {
    const std::optional<ProviderMeta> meta = providerMeta(id);
    return id != QLatin1String("github") && !(meta && meta->keyless);
}

// Dispatches on the provider id to the record list that provider publishes into, then hands the
// found record to errorOr. A provider matched by none of the branches, including several catalogue
// entries, gets no status.
std::optional<ConnectionStatus> connectionStatus(const IntegrationConnection& connection,
                                                 const AppState& state, const NumberStyle& style) {
    const QString& provider = connection.provider;
    const QUuid& id = connection.id;
    if (provider == QLatin1String("stripe")) {
        // Records of this kind, like the github records below, are matched on their connectionId
        // member. The other branches match on the record's own id.
        const StripeStats* r = recordOf(state.stripeStats(), &StripeStats::connectionId, id);
        return errorOr(r, [&]() -> std::optional<QString> {
            // A record that has not been updated yet shows nothing, instead of zeros presented as
            // live figures.
            if (!r->updated)
                return std::nullopt;
            return IntegrationsPaneText::tr("Connected \u00b7 ") +
                   money(r->todayRevenueCents, r->currency, style) +
                   IntegrationsPaneText::tr(" today, ") + money(r->mrrCents, r->currency, style) +
                   IntegrationsPaneText::tr(" MRR");
        });
    }
    if (provider == QLatin1String("github")) {
        const GitHubStats* r = recordOf(state.githubStats(), &GitHubStats::connectionId, id);
        return errorOr(r, [&]() -> std::optional<QString> {
            if (!r->updated)
                return std::nullopt;
            return IntegrationsPaneText::tr("Connected \u00b7 %1 stars, %2 followers, %3 open PRs")
                .arg(r->totalStars)
                .arg(r->followers)
                .arg(r->openPRs);
        });
    }
    // These three ids publish into RevenueStats, so they share revenueStatus and its
    // figure-by-figure line.
    static const QStringList revenue{"chartmogul", "lemonsqueezy", "dodo"};
    if (revenue.contains(provider))
        return revenueStatus(recordOf(state.revenueStats(), &RevenueStats::id, id), style);
    if (provider == QLatin1String("openai") || provider == QLatin1String("claude")) {
        const AIUsageStats* r = recordOf(state.aiUsage(), &AIUsageStats::id, id);
        return errorOr(r, [&]() -> std::optional<QString> {
            // Here the month's cost, not an update time, decides whether there is a line. For
            // example, a cost of 3.5 is formatted with two decimals and shows as "$3.50 spent this
            // month".
            if (!r->monthCostUSD)
                return std::nullopt;
            return IntegrationsPaneText::tr("Connected \u00b7 $%1 spent this month")
                .arg(*r->monthCostUSD, 0, 'f', 2);
        });
    }
    if (provider == QLatin1String("plausible")) {
        const AnalyticsStats* r = recordOf(state.analyticsStats(), &AnalyticsStats::id, id);
        return errorOr(r, [&]() -> std::optional<QString> {
            if (!r->updated)
                return std::nullopt;
            return IntegrationsPaneText::tr("Connected \u00b7 %1 visitors, %2 pageviews today")
                .arg(r->visitorsToday.value_or(0))
                .arg(r->pageviewsToday.value_or(0));
        });
    }
    // For these ids the record already holds display chips, and the status repeats at most the
    // first two. For example, chips "A", "B" and "C" give "Connected · A, B".
    static const QStringList simple{"trustmrr", "ahrefs", "coingecko", "hackernews", "reddit"};
    if (simple.contains(provider)) {
        const SimpleIntegrationStats* r =
            recordOf(state.simpleStats(), &SimpleIntegrationStats::id, id);
        return errorOr(r, [&]() -> std::optional<QString> {
            if (!r->updated)
                return std::nullopt;
            QStringList chips;
            for (size_t i = 0; i < r->chips.size() && i < 2; ++i)
                chips << r->chips[i].text;
            return connected(chips);
        });
    }
    return std::nullopt;
}

}  // namespace tesk
