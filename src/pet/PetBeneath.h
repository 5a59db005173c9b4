#pragma once

#include "pet/PetGround.h"

class QScreen;

namespace tesk {

class DesktopWindow;
class PetWindow;
class X11Desktop;

// What lies beneath an opaque pet window on `screen`: the wallpaper window
// `source` drawn over the desktop picture, or the picture alone without one
// (a calm colour stands for the picture when there is none or no X11).
// `window` is there whenever the ground is drawn; `x11` may be null.
PetGround::Beneath petBeneath(DesktopWindow* source, const PetWindow& window, X11Desktop* x11,
                              QScreen* screen);

}  // namespace tesk
