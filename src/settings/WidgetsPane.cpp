#include "settings/WidgetsPane.h"

#include "settings/SettingsContext.h"
#include "settings/SettingsStyle.h"
#include "settings/WidgetPlacementRow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace tesk {

namespace {

QWidget* sectionOf(const WidgetSection& section, SettingsContext& context) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* heading = new QLabel(section.title);
    heading->setFont(roundedFont(13, QFont::DemiBold));
    layout->addWidget(heading);
    auto* subtitle = secondaryLabel(section.subtitle, 11);
    layout->addWidget(subtitle);
    layout->addSpacing(2);
    for (WidgetKind kind : section.kinds)
        layout->addWidget(new WidgetPlacementRow(kind, context));
    return box;
}

}  // namespace

QWidget* makeWidgetsPane(SettingsContext& context) {
    QBoxLayout* layout = nullptr;
    QWidget* pane = paneStack(layout);
    layout->setSpacing(24);
    layout->addWidget(paneHeader(
        QCoreApplication::translate("WidgetsPane", "Widgets"),
        QCoreApplication::translate(
            "WidgetsPane", "Choose which widgets show on your wallpaper, and their size.")));
    for (const WidgetSection& section : settingsSections())
        layout->addWidget(sectionOf(section, context));
    return pane;
}

}  // namespace tesk
