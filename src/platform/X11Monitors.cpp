#include "platform/X11Monitors.h"

#include "platform/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

namespace tesk {

namespace {

// EDID blocks are 128 bytes; a base block with extensions stays far below this.
constexpr long kMaxEdidLongs = 1024;

QByteArray edidOf(X11Connection& connection, RROutput output) {
    Display* display = connection.display();
    for (const char* name : {"EDID", "EDID_DATA"}) {
        const Atom property = connection.atom(name);
        X11ErrorTrap trap(display);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        const int status =
            XRRGetOutputProperty(display, output, property, 0, kMaxEdidLongs, False, False,
                                 AnyPropertyType, &type, &format, &count, &remaining, &data);
        QByteArray edid;
        if (status == Success && !trap.failed() && data && format == 8 && count > 0)
            edid = QByteArray(reinterpret_cast<const char*>(data), qsizetype(count));
        if (data)
            XFree(data);
        if (!edid.isEmpty())
            return edid;
    }
    return {};
}

QString atomName(Display* display, Atom atom) {
    char* name = XGetAtomName(display, atom);
    const QString text = name ? QString::fromUtf8(name) : QString();
    if (name)
        XFree(name);
    return text;
}

std::vector<X11Monitor> monitorsOf(X11Connection& connection) {
    Display* display = connection.display();
    std::vector<X11Monitor> monitors;
    int count = 0;
    XRRMonitorInfo* infos = XRRGetMonitors(display, connection.root(), True, &count);
    for (int i = 0; infos && i < count; ++i) {
        const XRRMonitorInfo& info = infos[i];
        X11Monitor monitor{atomName(display, info.name),
                           QRect(info.x, info.y, info.width, info.height),
                           {},
                           info.primary != 0};
        for (int o = 0; o < info.noutput && monitor.edid.isEmpty(); ++o)
            monitor.edid = edidOf(connection, info.outputs[o]);
        monitors.push_back(std::move(monitor));
    }
    if (infos)
        XRRFreeMonitors(infos);
    return monitors;
}

std::vector<X11Monitor> outputsOf(X11Connection& connection) {
    Display* display = connection.display();
    std::vector<X11Monitor> monitors;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, connection.root());
    if (!resources)
        return monitors;
    const RROutput primary = XRRGetOutputPrimary(display, connection.root());
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (!output)
            continue;
        if (output->connection == RR_Connected && output->crtc != None) {
            if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc)) {
                monitors.push_back({QString::fromUtf8(output->name, output->nameLen),
                                    QRect(crtc->x, crtc->y, int(crtc->width), int(crtc->height)),
                                    edidOf(connection, resources->outputs[i]),
                                    resources->outputs[i] == primary});
                XRRFreeCrtcInfo(crtc);
            }
        }
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return monitors;
}

}  // namespace

std::vector<X11Monitor> readMonitors(X11Connection& connection) {
    if (!connection.isOpen())
        return {};
    Display* display = connection.display();
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor)) {
        return {};
    }
    X11ErrorTrap trap(display);
    std::vector<X11Monitor> monitors;
    if (major > 1 || (major == 1 && minor >= 5))
        monitors = monitorsOf(connection);
    else if (major == 1 && minor >= 2)
        monitors = outputsOf(connection);
    connection.flush();
    return trap.failed() ? std::vector<X11Monitor>{} : monitors;
}

}  // namespace tesk
