#include "StandInDesktop.h"

#include <QByteArray>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tesk::test {

StandInDesktop::StandInDesktop(const QString& display, const QString& instance,
                               const QString& windowClass)
    : x_(XOpenDisplay(display.toLocal8Bit().constData())) {
    if (!x_)
        return;
    const int screen = DefaultScreen(x_);
    window_ =
        XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, unsigned(DisplayWidth(x_, screen)),
                            unsigned(DisplayHeight(x_, screen)), 0, 0, 0);
    const Atom type = XInternAtom(x_, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(x_, window_, XInternAtom(x_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
    QByteArray name = instance.toLatin1();
    QByteArray kind = windowClass.toLatin1();
    XClassHint hint{name.data(), kind.data()};
    XSetClassHint(x_, window_, &hint);
    XMapWindow(x_, window_);
    XFlush(x_);
}

StandInDesktop::~StandInDesktop() {
    if (x_)
        XCloseDisplay(x_);
}

bool StandInDesktop::isListed() const {
    if (!x_)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(x_, DefaultRootWindow(x_), XInternAtom(x_, "_NET_CLIENT_LIST", False), 0,
                       4096, False, XA_WINDOW, &type, &format, &count, &after, &data);
    bool listed = false;
    const auto* windows = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; data && i < count; ++i)
        listed = listed || windows[i] == window_;
    if (data)
        XFree(data);
    return listed;
}

QSize StandInDesktop::screenSize() const {
    if (!x_)
        return {};
    const int screen = DefaultScreen(x_);
    return {DisplayWidth(x_, screen), DisplayHeight(x_, screen)};
}

}  // namespace tesk::test
