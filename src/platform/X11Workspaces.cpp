/*
 * Tracks the desktop count and current desktop that an EWMH window manager publishes on the root
 * window. The constructor reads them once and subscribes to the connection's events; a root
 * property change of either value or of the manager check window rereads both, and changed() fires
 * only when the result differs.
 */
#include "platform/X11Workspaces.h"

#include "platform/X11Connection.h"
#include "platform/X11Properties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tesk {

X11Workspaces::X11Workspaces(X11Connection& connection, QObject* parent)
    : WorkspaceSource(parent), connection_(connection) {
    // With no open connection nothing is read or watched, so workspaces() stays empty.
    if (!connection_.isOpen())
        return;
    last_ = read();
    const Atom count = connection_.atom("_NET_NUMBER_OF_DESKTOPS");
    const Atom current = connection_.atom("_NET_CURRENT_DESKTOP");
    const Atom manager = connection_.atom("_NET_SUPPORTING_WM_CHECK");
    subscription_ = connection_.subscribe([this, count, current, manager](const XEvent& event) {
        if (event.type != PropertyNotify || event.xproperty.window != connection_.root())
            return;
        const Atom changed = event.xproperty.atom;
        if (changed == count || changed == current || changed == manager)
            reread();
    });
    connection_.flush();
}

X11Workspaces::~X11Workspaces() {
    connection_.unsubscribe(subscription_);
}

std::optional<WorkspaceInfo> X11Workspaces::read() {
    Display* display = connection_.display();
    const Window root = connection_.root();
    const auto count =
        longValue(display, root, connection_.atom("_NET_NUMBER_OF_DESKTOPS"), XA_CARDINAL);
    const auto current =
        longValue(display, root, connection_.atom("_NET_CURRENT_DESKTOP"), XA_CARDINAL);
    // Count 4 with current 4, or a count of 0, gives no answer.
    if (!count || !current || *count == 0 || *count > unsigned(kMaxDesktops) ||
        *current >= *count) {
        return std::nullopt;
    }
    return WorkspaceInfo{int(*count), int(*current)};
}

void X11Workspaces::reread() {
    std::optional<WorkspaceInfo> now = read();
    connection_.flush();
    if (now == last_)
        return;
    last_ = now;
    emit changed();
}

}  // namespace tesk
