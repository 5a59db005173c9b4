#include "platform/X11DesktopWindows.h"

#include "platform/X11Connection.h"
#include "platform/X11Properties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tesk {

namespace {

constexpr long kMaxClients = 4096;

// The class half of WM_CLASS; empty when the window has none or is gone.
QString windowClass(Display* display, unsigned long window) {
    X11ErrorTrap trap(display);
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return {};
    const QString name = hint.res_class ? QString::fromLatin1(hint.res_class) : QString();
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return name;
}

std::vector<unsigned long> candidateWindows(X11Connection& connection) {
    auto clients = longProperty(connection.display(), connection.root(),
                                connection.atom("_NET_CLIENT_LIST"), XA_WINDOW, kMaxClients);
    if (clients)
        return *clients;
    return childWindows(connection.display(), connection.root());
}

}  // namespace

QStringList desktopWindowClasses(X11Connection& connection) {
    QStringList classes;
    if (!connection.isOpen())
        return classes;
    const unsigned long typeProperty = connection.atom("_NET_WM_WINDOW_TYPE");
    const unsigned long desktopType = connection.atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    for (unsigned long window : candidateWindows(connection)) {
        if (!listsAtom(connection.display(), window, typeProperty, desktopType))
            continue;
        const QString name = windowClass(connection.display(), window);
        if (!name.isEmpty() && !classes.contains(name))
            classes << name;
    }
    return classes;
}

namespace {

QStringList sortedClasses(X11Connection& connection) {
    QStringList classes = desktopWindowClasses(connection);
    classes.sort();
    return classes;
}

}  // namespace

X11DesktopWindowWatch::X11DesktopWindowWatch(X11Connection& connection, QObject* parent)
    : QObject(parent), connection_(connection), classes_(sortedClasses(connection)) {
    settle_.setSingleShot(true);
    settle_.setInterval(1000);
    connect(&settle_, &QTimer::timeout, this, &X11DesktopWindowWatch::look);
    if (!connection_.isOpen())
        return;
    const unsigned long clientList = connection_.atom("_NET_CLIENT_LIST");
    subscription_ = connection_.subscribe([this, clientList](const XEvent& event) {
        const bool windowsChanged =
            event.type == MapNotify || event.type == UnmapNotify || event.type == DestroyNotify;
        const bool listChanged = event.type == PropertyNotify &&
                                 event.xproperty.window == connection_.root() &&
                                 event.xproperty.atom == clientList;
        if ((windowsChanged || listChanged) && !settle_.isActive())
            settle_.start();
    });
}

X11DesktopWindowWatch::~X11DesktopWindowWatch() {
    if (subscription_)
        connection_.unsubscribe(subscription_);
}

void X11DesktopWindowWatch::look() {
    QStringList classes = sortedClasses(connection_);
    if (classes == classes_)
        return;
    classes_ = std::move(classes);
    emit changed(classes_);
}

}  // namespace tesk
