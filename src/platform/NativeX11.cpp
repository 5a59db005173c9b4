#include "platform/NativeX11.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace tesk {

bool toolkitOnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void syncToolkitConnection() {
    if (!qGuiApp || !toolkitOnX11())
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace tesk
