#pragma once

class QWidget;

namespace tesk {

struct SettingsContext;

// Widgets: every widget of the settings list, grouped in the catalog's
// sections, each with its placement ("Hidden" | "Shown") and, where it has
// one, its size.
QWidget* makeWidgetsPane(SettingsContext& context);

}  // namespace tesk
