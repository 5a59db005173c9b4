#include "platform/X11IdleSource.h"

#include "platform/Log.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace tesk {

X11IdleSource::X11IdleSource(const char* displayName) : display_(XOpenDisplay(displayName)) {
    int eventBase = 0;
    int errorBase = 0;
    hasExtension_ = display_ && XScreenSaverQueryExtension(display_, &eventBase, &errorBase);
    if (!hasExtension_) {
        logLine(platformLog(),
                QStringLiteral("idle time unavailable (no X11 screen-saver extension); "
                               "time away from the computer counts as active"));
    }
}

X11IdleSource::~X11IdleSource() {
    if (display_)
        XCloseDisplay(display_);
}

double X11IdleSource::secondsSinceLastInput() {
    if (!isAvailable())
        return 0;
    XScreenSaverInfo info{};
    if (!XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), &info))
        return 0;
    return info.idle / 1000.0;
}

}  // namespace tesk
