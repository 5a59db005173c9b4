#pragma once

// The whole wallpaper of one window: the background, and the widgets laid out
// in columns from the top-left corner of the content area, with the clock
// pinned to the bottom-left corner. The scene is rebuilt from the snapshot on
// every change and tells which parts of the window look different, so the
// window repaints only those.

#include "model/AppState.h"
#include "wallpaper/AmbientBackground.h"
#include "wallpaper/Icons.h"
#include "wallpaper/Palette.h"
#include "wallpaper/WidgetCatalog.h"
#include "wallpaper/WidgetViews.h"

#include <QRegion>
#include <QSet>
#include <QSizeF>
#include <optional>
#include <vector>

class QPainter;

namespace tesk {

class AppState;
class PreferencesStore;

// One unit of the column flow: a widget, or a run of integration cards that
// share a grid row.
struct FlowRow {
    std::optional<WidgetKind> widget;
    std::vector<WidgetKind> cards;

    // The kind's raw value, or the cards' raw values joined by "+".
    QString identity() const;
    bool operator==(const FlowRow&) const = default;
};
// Every maximal run of consecutive card kinds becomes one row; order is kept.
std::vector<FlowRow> flowRows(const std::vector<WidgetKind>& kinds);

// Draws what comes from connected web services: the integration widgets and
// the compact cards.
class IntegrationViews {
public:
    virtual ~IntegrationViews() = default;
    // The widget of an integration kind (revenue, github, rss, ...), or nothing to draw.
    virtual ViewPtr widget(WidgetKind kind, const WidgetContext& context) = 0;
    // The cards of a run of card kinds, in order; one per healthy record.
    virtual Views cards(const std::vector<WidgetKind>& run, const WidgetContext& context) = 0;
};

// What the wallpaper is drawn from.
struct WallpaperSources {
    const AppState& state;
    const PreferencesStore& prefs;
    IntegrationFacts integrations;
    // The usual active seconds of a day over the last 14 days; 0 when unknown.
    double averageActiveSeconds = 0;
    WeatherDescriber describeWeather;
};

// A drawn widget or card row, in window coordinates (points).
struct PlacedWidget {
    QString identity;
    QRectF frame;
    QRectF paintBounds;  // the frame plus what its shadows reach
};

// Space kept free around the widgets, inside the panels' insets.
inline constexpr qreal contentMarginX = 48;
inline constexpr qreal contentMarginY = 28;

class WallpaperScene {
public:
    // Without `integrations` the scene draws the integration widgets itself.
    explicit WallpaperScene(IntegrationViews* integrations = nullptr);
    ~WallpaperScene();
    WallpaperScene(const WallpaperScene&) = delete;
    WallpaperScene& operator=(const WallpaperScene&) = delete;

    using ChangedFields = QSet<AppState::Field>;

    // Rebuilds the scene for a window of `windowSize` points and returns the
    // part of the window (points, rounded outwards) that now looks different
    // from before; all of it on the first call. With `changed`, only the
    // snapshot fields named there changed since the last update (the
    // preferences did not): widgets that draw none of them are kept as they
    // are without being built again.
    QRegion update(const WallpaperSources& sources, const QSizeF& windowSize,
                   const ChangedFields* changed = nullptr);

    // Draws the parts of the wallpaper inside `area` (points). Without a
    // background (transparent mode) the widgets are drawn over whatever lies
    // in the area: the caller clears it, or paints the desktop picture there.
    void paint(QPainter& painter, const QRegion& area);

    const std::vector<PlacedWidget>& placedWidgets() const { return placed_; }
    const Palette& palette() const { return palette_; }
    bool drawsBackground() const { return drawsBackground_; }
    const QSizeF& windowSize() const { return windowSize_; }
    // The rectangle the widgets are laid out in.
    const QRectF& contentArea() const { return contentArea_; }

private:
    struct Slot {
        QString identity;
        ViewPtr view;
        ContentKey key;
        // What the widget shows, where its texts tell it (localWidgetContent).
        std::optional<ContentKey> content;
        bool kept = false;  // the same view as before the update
    };

    // The widgets of the new snapshot, taking over the views of `previous`
    // that stay as they are.
    std::vector<Slot> buildSlots(const WallpaperSources& sources, const WidgetContext& context,
                                 const ChangedFields* changed, std::vector<Slot>& previous);
    ViewPtr sizedWidget(WidgetKind kind, const WidgetContext& context) const;
    void arrange(bool anchorsClock, const std::vector<PlacedWidget>& before);
    QRegion changedArea(const std::vector<PlacedWidget>& before,
                        const std::vector<Slot>& previous) const;

    // Declared first: the views hold references to it.
    IconLibrary icons_;
    std::unique_ptr<IntegrationViews> ownIntegrations_;
    IntegrationViews* integrations_;
    AmbientBackground background_;
    std::vector<Slot> slots_;
    std::vector<PlacedWidget> placed_;
    Palette palette_;
    bool drawsBackground_ = true;
    bool built_ = false;
    QSizeF windowSize_;
    QRectF contentArea_;
};

}  // namespace tesk
