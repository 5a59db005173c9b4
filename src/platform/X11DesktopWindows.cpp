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

}  // namespace tesk
