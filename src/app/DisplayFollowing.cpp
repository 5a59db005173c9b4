#include "app/DisplayFollowing.h"

#include "model/NotificationBus.h"
#include "pet/PetWindows.h"
#include "wallpaper/DesktopWindows.h"
#include "wallpaper/ScreenChanges.h"

namespace tesk {

void followDisplaysAndChoices(const ScreenChanges& screens, const NotificationBus& bus,
                              DesktopWindows& wallpaper, PetWindows& pets) {
    QObject::connect(&screens, &ScreenChanges::changed, &wallpaper, &DesktopWindows::rebuild);
    QObject::connect(&wallpaper, &DesktopWindows::rebuilt, &pets, &PetWindows::rebuild);
    QObject::connect(&bus, &NotificationBus::posted, &pets,
                     [&wallpaper, &pets](const QString& name) {
                         if (name == notifications::displaySelectionChanged)
                             wallpaper.rebuild();
                         else if (name == notifications::desktopSelectionChanged)
                             wallpaper.repin();
                         else if (name == notifications::petDisplaySelectionChanged)
                             pets.rebuild();
                         else if (name == notifications::petDesktopSelectionChanged)
                             pets.repin();
                     });
}

}  // namespace tesk
