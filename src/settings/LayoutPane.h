#pragma once

class QWidget;

namespace tesk {

struct SettingsContext;

// Visual Layout: a live miniature of the wallpaper, the layout mode ("Auto" |
// "Custom") and, in the custom mode, the widget layout editor.
QWidget* makeLayoutPane(SettingsContext& context);

}  // namespace tesk
