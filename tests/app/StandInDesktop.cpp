#include "StandInDesktop.h"

#include <QByteArray>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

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

QImage screenImage(const QString& display) {
    Display* x = XOpenDisplay(display.toLocal8Bit().constData());
    if (!x)
        return {};
    const int screen = DefaultScreen(x);
    const int width = DisplayWidth(x, screen);
    const int height = DisplayHeight(x, screen);
    XImage* pixels = XGetImage(x, DefaultRootWindow(x), 0, 0, unsigned(width), unsigned(height),
                               AllPlanes, ZPixmap);
    QImage image;
    if (pixels && pixels->bits_per_pixel == 32) {
        image = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), pixels->data + qsizetype(y) * pixels->bytes_per_line,
                        size_t(width) * 4);
    }
    if (pixels)
        XDestroyImage(pixels);
    XCloseDisplay(x);
    return image;
}

RealXfdesktop::RealXfdesktop(QProcessEnvironment env) {
    process_.setProcessEnvironment(env);
    process_.start(QStringLiteral("xfdesktop"), {QStringLiteral("--sm-client-disable")});
    process_.waitForStarted(10000);
}

RealXfdesktop::~RealXfdesktop() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString RealXfdesktop::errorText() {
    return QString::fromLocal8Bit(process_.readAllStandardError());
}

}  // namespace tesk::test
