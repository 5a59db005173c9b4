#include "settings/SettingsTab.h"

namespace tesk {

namespace {

struct TabInfo {
    SettingsTab tab;
    const char* raw;
    const char* label;
    const char* symbol;
};

constexpr TabInfo kTabs[] = {
    {SettingsTab::general, "general", "General", "gearshape"},
    {SettingsTab::integrations, "integrations", "Integrations", "puzzlepiece.extension"},
    {SettingsTab::display, "display", "Widgets", "square.grid.2x2"},
    {SettingsTab::layout, "layout", "Visual Layout", "rectangle.3.group"},
    {SettingsTab::pet, "pet", "Desktop Pet", "pawprint"},
    {SettingsTab::permissions, "permissions", "Permissions", "lock.shield"},
    {SettingsTab::about, "about", "About", "info.circle"},
};

const TabInfo& infoOf(SettingsTab tab) {
    return kTabs[static_cast<int>(tab)];
}

}  // namespace

QString rawValue(SettingsTab tab) {
    return QString::fromLatin1(infoOf(tab).raw);
}

std::optional<SettingsTab> settingsTabFromRaw(const QString& raw) {
    for (const TabInfo& info : kTabs)
        if (raw == QLatin1String(info.raw))
            return info.tab;
    return std::nullopt;
}

QString sidebarLabel(SettingsTab tab) {
    return QString::fromLatin1(infoOf(tab).label);
}

QString sidebarSymbol(SettingsTab tab) {
    return QString::fromLatin1(infoOf(tab).symbol);
}

}  // namespace tesk
