#pragma once

#include <QString>
#include <array>
#include <optional>

namespace tesk {

// The panes of the settings window, in sidebar order. The raw value is also
// the "tab" property of the usage count sent when a pane is shown.
enum class SettingsTab { general, integrations, display, layout, pet, permissions, about };

inline constexpr std::array<SettingsTab, 7> allSettingsTabs = {
    SettingsTab::general, SettingsTab::integrations, SettingsTab::display, SettingsTab::layout,
    SettingsTab::pet,     SettingsTab::permissions,  SettingsTab::about};

QString rawValue(SettingsTab tab);
std::optional<SettingsTab> settingsTabFromRaw(const QString& raw);
// The label in the sidebar ("Widgets" for `display`).
QString sidebarLabel(SettingsTab tab);
// The symbol beside it, a name of the wallpaper's icon table.
QString sidebarSymbol(SettingsTab tab);

}  // namespace tesk
