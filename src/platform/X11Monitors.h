#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <vector>

namespace tesk {

class X11Connection;

// One display as RandR describes it: the monitor's name (the connector's
// name, such as "HDMI-1", for a monitor made of one output), its place on the
// root window in pixels, and the EDID of its first output that has one.
struct X11Monitor {
    QString name;
    QRect geometry;
    QByteArray edid;
    bool primary = false;

    friend bool operator==(const X11Monitor&, const X11Monitor&) = default;
};

// The active monitors (RandR 1.5), or the connected outputs that show a
// picture on older servers; empty without RandR.
std::vector<X11Monitor> readMonitors(X11Connection& connection);

}  // namespace tesk
