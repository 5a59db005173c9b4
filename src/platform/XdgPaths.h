#pragma once

#include <QString>

namespace tesk::xdg {

// $XDG_CONFIG_HOME, else ~/.config.
QString configHome();
// $XDG_DATA_HOME, else ~/.local/share.
QString dataHome();

// $XDG_CONFIG_HOME/Vimo/defaults.json
QString defaultsFile();
// $XDG_DATA_HOME/Vimo
QString dataFolder();
// $XDG_RUNTIME_DIR/tesk, else $XDG_CACHE_HOME/tesk (or ~/.cache/tesk): files
// that matter only while Tesk runs.
QString runtimeFolder();
// $XDG_CONFIG_HOME/autostart/tesk.desktop
QString autostartFile();

}  // namespace tesk::xdg
