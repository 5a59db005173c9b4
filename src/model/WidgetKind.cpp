/*
 * Maps each WidgetKind to its stored raw identifier, display title, symbol name, draw position and
 * card flag through one constexpr table whose rows sit in the enum's declaration order. A
 * compile-time check ties that row order to the enumerator values, so every lookup by kind is a
 * direct index rather than a search. The reverse lookup from a raw string and the draw order are
 * each built once, on first call, into a function-local static and then shared by every later
 * caller. widgetKindForProvider adds one provider alias on top of the raw-value lookup.
 */
#include "model/WidgetKind.h"

#include <QHash>
#include <algorithm>

namespace tesk {

namespace {

// One row of the table; renderPosition ranks the kind in renderOrder and card marks the kinds that
// isCardKind reports as compact cards.
struct KindInfo {
    WidgetKind kind;
    const char* raw;
    const char* title;
    const char* icon;
    int renderPosition;  // 1-based position in renderOrder, 0 when never drawn
    bool card;
};

// In declaration order, so the table is indexed by the enumerator's value.
constexpr std::array<KindInfo, widgetKindCount> kinds{{
    {WidgetKind::clock, "clock", "Time & date", "clock", 36, false},
    {WidgetKind::weather, "weather", "Weather", "cloud.sun", 35, false},
    {WidgetKind::meeting, "meeting", "Next meeting", "calendar", 32, false},
    {WidgetKind::currentApp, "currentApp", "Current app", "app.dashed", 31, false},
    {WidgetKind::topApp, "topApp", "App you live in", "star", 30, false},
    {WidgetKind::appRanking, "appRanking", "App usage ranking", "chart.bar", 24, false},
    {WidgetKind::rhythm, "rhythm", "Your rhythm", "waveform.path.ecg", 25, false},
    {WidgetKind::desktop, "desktop", "Desktop tidiness", "menubar.dock.rectangle", 26, false},
    {WidgetKind::machine, "machine", "Machine stats", "cpu", 27, false},
    {WidgetKind::revenue, "revenue", "Revenue (Stripe)", "creditcard", 4, false},
    {WidgetKind::github, "github", "GitHub", "chevron.left.forwardslash.chevron.right", 18, false},
    {WidgetKind::githubGraph, "githubGraph", "GitHub contributions", "square.grid.3x3.fill", 19,
     false},
    {WidgetKind::customAPIs, "customAPIs", "Custom integrations", "puzzlepiece.extension", 21,
     false},
    {WidgetKind::chartmogul, "chartmogul", "ChartMogul", "chart.line.uptrend.xyaxis", 5, false},
    {WidgetKind::lemonsqueezy, "lemonsqueezy", "Lemon Squeezy", "cart", 6, false},
    {WidgetKind::dodo, "dodo", "Dodo Payments", "creditcard.circle", 7, false},
    {WidgetKind::openai, "openai", "OpenAI spend", "brain", 0, false},
    {WidgetKind::claude, "claude", "Claude spend", "sparkles", 0, false},
    {WidgetKind::quote, "quote", "Quote of the day", "quote.bubble", 1, false},
    {WidgetKind::reminders, "reminders", "Reminders", "checklist", 22, false},
    {WidgetKind::countdowns, "countdowns", "Event countdowns", "calendar.badge.clock", 23, false},
    {WidgetKind::progress, "progress", "Month & year progress", "chart.bar.fill", 29, false},
    {WidgetKind::devices, "devices", "Device batteries", "airpodspro", 28, false},
    {WidgetKind::analytics, "analytics", "Site analytics", "chart.xyaxis.line", 0, false},
    {WidgetKind::trustmrr, "trustmrr", "TrustMRR", "building.2", 10, false},
    {WidgetKind::ahrefs, "ahrefs", "Domain Rating", "link", 11, true},
    {WidgetKind::coingecko, "coingecko", "Crypto price", "bitcoinsign.circle", 12, true},
    {WidgetKind::hackernews, "hackernews", "Hacker News", "flame", 13, true},
    {WidgetKind::reddit, "reddit", "Reddit", "bubble.left.and.bubble.right", 14, true},
    {WidgetKind::producthunt, "producthunt", "Product Hunt", "p.circle", 15, true},
    {WidgetKind::bluesky, "bluesky", "Bluesky", "cloud", 16, true},
    {WidgetKind::currency, "currency", "Exchange rate", "arrow.left.arrow.right", 17, true},
    {WidgetKind::gumroad, "gumroad", "Gumroad", "bag", 8, true},
    {WidgetKind::polar, "polar", "Polar", "bolt.circle", 9, true},
    {WidgetKind::vercel, "vercel", "Vercel", "triangle", 0, true},
    {WidgetKind::netlify, "netlify", "Netlify", "globe", 0, true},
    {WidgetKind::rss, "rss", "RSS feed", "dot.radiowaves.up.forward", 20, false},
    {WidgetKind::sun, "sun", "Sunset countdown", "sunset", 33, false},
    {WidgetKind::airQuality, "airQuality", "Air quality", "aqi.medium", 34, false},
    {WidgetKind::onThisDay, "onThisDay", "On this day in history", "book.closed", 2, false},
    {WidgetKind::nasa, "nasa", "Picture of the day", "moon.stars", 0, false},
    {WidgetKind::iss, "iss", "Space station", "globe.americas", 3, false},
}};

// Row i must hold the enumerator whose value is i. Inserting an enumerator without inserting its
// row at the same place fails the static_assert below, and so does a short initializer list, since
// the zero-filled trailing rows carry kind clock (value 0) at an index above 0.
constexpr bool tableFollowsDeclarationOrder() {
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (static_cast<std::size_t>(kinds[i].kind) != i)
            return false;
    }
    return true;
}
static_assert(tableFollowsDeclarationOrder());

// A plain index into the table, relying on the order checked above.
const KindInfo& info(WidgetKind kind) {
    return kinds[static_cast<std::size_t>(kind)];
}

}  // namespace

QString rawValue(WidgetKind kind) {
    // The raw values are ASCII literals, so Latin-1 conversion reproduces them exactly.
    return QString::fromLatin1(info(kind).raw);
}

std::optional<WidgetKind> widgetKindFromRaw(const QString& raw) {
    // Built once from every row on first call (a function-local static, so initialised once even
    // with concurrent first callers). The match is exact: "Clock" or " clock" yields nothing.
    static const QHash<QString, WidgetKind> byRaw = [] {
        QHash<QString, WidgetKind> map;
        for (const KindInfo& entry : kinds)
            map.insert(QString::fromLatin1(entry.raw), entry.kind);
        return map;
    }();
    const auto found = byRaw.constFind(raw);
    if (found == byRaw.cend())
        return std::nullopt;
    return *found;
}

QString title(WidgetKind kind) {
    // Titles are decoded as UTF-8, unlike the raw values and symbol names, so a title may hold
    // characters beyond Latin-1.
    return QString::fromUtf8(info(kind).title);
}

QString icon(WidgetKind kind) {
    return QString::fromLatin1(info(kind).icon);
}

const std::array<WidgetKind, widgetKindCount>& allWidgetKinds() {
    // Copies each row's kind in table order, which the static_assert makes the declaration order.
    static const std::array<WidgetKind, widgetKindCount> all = [] {
        std::array<WidgetKind, widgetKindCount> result{};
        std::transform(kinds.begin(), kinds.end(), result.begin(),
                       [](const KindInfo& entry) { return entry.kind; });
        return result;
    }();
    return all;
}

const std::vector<WidgetKind>& renderOrder() {
    // Rows with renderPosition 0 are left out; six rows have 0, leaving 36. Sorting by position
    // gives quote (1), onThisDay (2), iss (3), revenue (4) and so on, ending with clock (36).
    static const std::vector<WidgetKind> order = [] {
        std::vector<const KindInfo*> drawn;
        for (const KindInfo& entry : kinds) {
            if (entry.renderPosition > 0)
                drawn.push_back(&entry);
        }
        // Positions in the table are distinct; two rows sharing one would come out in an
        // unspecified relative order, since std::sort is not stable.
        std::sort(drawn.begin(), drawn.end(), [](const KindInfo* a, const KindInfo* b) {
            return a->renderPosition < b->renderPosition;
        });
        std::vector<WidgetKind> result;
        for (const KindInfo* entry : drawn)
            result.push_back(entry->kind);
        return result;
    }();
    return order;
}

bool isCardKind(WidgetKind kind) {
    return info(kind).card;
}

// One provider name differs from its kind's raw value and maps to revenue; every other provider
// must equal a raw value exactly or gets no kind.
std::optional<WidgetKind> widgetKindForProvider(const QString& provider) {
    if (provider == QLatin1String("stripe"))
        return WidgetKind::revenue;
    return widgetKindFromRaw(provider);
}

}  // namespace tesk
