#pragma once

#include "settings/SettingsContext.h"
#include "settings/SettingsStyle.h"

class QCheckBox;
class QLabel;
class QWidget;

namespace tesk {

// Keys of the defaults store the General pane writes besides the preferences.
inline const QString calendarTitlesKey = QStringLiteral("vimo.calendar.titles");
inline const QString hideDesktopIconsKey = QStringLiteral("vimo.desktop.hideIcons");

// The switch that hides the files the desktop draws. It shows what the
// desktop really does, read off the main thread, and says so when that is not
// what was asked for.
class DesktopFilesCard : public Card {
    Q_OBJECT
public:
    DesktopFilesCard(DefaultsStore& defaults, SettingsServices& services,
                     QWidget* parent = nullptr);

    QCheckBox* toggle() const { return switch_; }
    // Whether a read or a change is under way.
    bool isBusy() const { return busy_; }

private:
    void run(std::function<DesktopIconsState()> work);
    void show(const DesktopIconsState& state);

    DefaultsStore& defaults_;
    SettingsServices& services_;
    QCheckBox* switch_ = nullptr;
    QLabel* note_ = nullptr;
    bool busy_ = false;
};

// App behaviour and appearance: login, calendar titles, clock, desktop files,
// usage counts, displays, desktops, background, units, number format,
// countdowns, location and calendars.
QWidget* makeGeneralPane(SettingsContext& context);

}  // namespace tesk
