#pragma once

#include "app/Runtime.h"
#include "wallpaper/WallpaperScene.h"

namespace tesk {

// What the wallpaper draws from, for a runtime.
WallpaperSources wallpaperSourcesOf(Runtime& runtime);

}  // namespace tesk
