#pragma once

#include "platform/X11Backdrop.h"
#include "platform/X11Connection.h"
#include "platform/X11Monitors.h"
#include "platform/X11Stacking.h"
#include "platform/X11Workspaces.h"

namespace tesk {

// Everything the desktop-level windows need of the X server, on one
// connection of their own: the desktops, the stacking, the backdrop and the
// displays. Without an X display it stays closed and does nothing.
class X11Desktop {
public:
    // An empty name means $DISPLAY.
    explicit X11Desktop(const QString& displayName = {})
        : connection_(displayName),
          workspaces_(connection_),
          stacking_(connection_),
          backdrop_(connection_) {}

    bool isOpen() const { return connection_.isOpen(); }
    X11Connection& connection() { return connection_; }
    X11Workspaces& workspaces() { return workspaces_; }
    X11Stacking& stacking() { return stacking_; }
    X11Backdrop& backdrop() { return backdrop_; }
    std::vector<X11Monitor> monitors() { return readMonitors(connection_); }

private:
    X11Connection connection_;
    X11Workspaces workspaces_;
    X11Stacking stacking_;
    X11Backdrop backdrop_;
};

}  // namespace tesk
