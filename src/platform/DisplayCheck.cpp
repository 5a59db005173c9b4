#include "platform/DisplayCheck.h"

#include <X11/Xlib.h>

namespace tesk {

DisplayCheck checkDisplay(const QString& display, const QString& waylandDisplay,
                          const QString& sessionType) {
    DisplayCheck check;
    check.wayland = !waylandDisplay.isEmpty() || sessionType == QLatin1String("wayland");
    if (display.isEmpty()) {
        check.message = check.wayland
                            ? QStringLiteral(
                                  "Tesk needs an X11 display, and this Wayland session offers no "
                                  "XWayland (DISPLAY is not set).")
                            : QStringLiteral(
                                  "Tesk needs an X11 desktop session, and none was found "
                                  "(DISPLAY is not set).");
        return check;
    }
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection) {
        check.message = QStringLiteral(
                            "Tesk needs an X11 desktop session, and the display \"%1\" does not "
                            "answer.")
                            .arg(display);
        return check;
    }
    XCloseDisplay(connection);
    check.usable = true;
    return check;
}

}  // namespace tesk
