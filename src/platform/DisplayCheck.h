#pragma once

#include <QString>

namespace tesk {

struct DisplayCheck {
    bool usable = false;
    bool wayland = false;  // a Wayland session, reached through XWayland
    QString message;       // why it is not usable, for the user
};

// Tesk draws on an X11 display. Checks the environment and that the display
// answers, before any toolkit tries (and aborts) on its own.
DisplayCheck checkDisplay(const QString& display, const QString& waylandDisplay,
                          const QString& sessionType);

}  // namespace tesk
