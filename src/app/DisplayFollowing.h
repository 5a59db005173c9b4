#pragma once

namespace tesk {

class DesktopWindows;
class NotificationBus;
class PetWindows;
class ScreenChanges;

// Keeps the wallpaper's and the pet's windows in step with the displays and
// the choices: displays plugged in or out and the display choices rebuild the
// windows (the pet's after the wallpaper's, which they lie above); the
// desktop choices re-pin them. The current desktop itself is followed by the
// spaces manager, and the pet's switch, kind and size by its views.
void followDisplaysAndChoices(const ScreenChanges& screens, const NotificationBus& bus,
                              DesktopWindows& wallpaper, PetWindows& pets);

}  // namespace tesk
