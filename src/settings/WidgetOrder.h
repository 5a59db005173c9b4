#pragma once

// The rules of the widget layout editor: which widgets it lists, in what
// order, and what a move does to that order.

#include "model/WidgetKind.h"
#include "wallpaper/WidgetCatalog.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tesk {

class AppState;
class PreferencesStore;

// The widgets the wallpaper would draw in the custom layout, without the
// pinned clock: placed `always` with something to show, in render order,
// re-ordered by the stored custom order whatever the layout mode.
std::vector<WidgetKind> editorKinds(const AppState& state, const PreferencesStore& prefs,
                                    const IntegrationFacts& integrations);

// `kinds` with the entries at `rows` taken out and put, in their relative
// order, before the entry that was at `destination` (or at the end when
// `destination` is the list's length). Rows out of range are ignored.
std::vector<WidgetKind> movingRows(const std::vector<WidgetKind>& kinds,
                                   const std::vector<int>& rows, int destination);

QStringList rawValues(const std::vector<WidgetKind>& kinds);

// "7 widgets · drag to reorder", "1 widget · drag to reorder".
QString widgetCountText(int count);

}  // namespace tesk
