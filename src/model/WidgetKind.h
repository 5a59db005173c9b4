#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace tesk {

// The identifier of every wallpaper widget. The enumerator names are the raw
// values, which key the user's stored placement and size of each widget.
enum class WidgetKind {
    clock,
    weather,
    meeting,
    currentApp,
    topApp,
    appRanking,
    rhythm,
    desktop,
    machine,
    revenue,
    github,
    githubGraph,
    customAPIs,
    chartmogul,
    lemonsqueezy,
    dodo,
    openai,
    claude,
    quote,
    reminders,
    countdowns,
    progress,
    devices,
    analytics,
    trustmrr,
    ahrefs,
    coingecko,
    hackernews,
    reddit,
    producthunt,
    bluesky,
    currency,
    gumroad,
    polar,
    vercel,
    netlify,
    rss,
    sun,
    airQuality,
    onThisDay,
    nasa,
    iss,
};

inline constexpr std::size_t widgetKindCount = 42;

QString rawValue(WidgetKind kind);
// The kind whose raw value equals `raw` exactly (case-sensitive), or nothing.
std::optional<WidgetKind> widgetKindFromRaw(const QString& raw);

// The name shown in the settings and the layout editor.
QString title(WidgetKind kind);
// The name of the kind's symbol.
QString icon(WidgetKind kind);

// Every kind, in declaration order.
const std::array<WidgetKind, widgetKindCount>& allWidgetKinds();
// The 36 kinds the wallpaper can draw, in their built-in order (ends with
// clock). The other six are valid stored identifiers but are never drawn.
const std::vector<WidgetKind>& renderOrder();
// Kinds drawn as compact integration cards sharing a grid row.
bool isCardKind(WidgetKind kind);

// The kind to switch on when a connection of `provider` is saved.
std::optional<WidgetKind> widgetKindForProvider(const QString& provider);

}  // namespace tesk
