#pragma once

class QWidget;

namespace tesk {

struct SettingsContext;

// About: the version, what Tesk keeps private, the licences of the bundled
// icons and fonts, and the data folder with a button that opens it.
QWidget* makeAboutPane(SettingsContext& context);

}  // namespace tesk
