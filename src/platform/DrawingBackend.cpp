#include "platform/DrawingBackend.h"

#include "platform/DesktopPicture.h"
#include "platform/WaylandProtocols.h"

#include <cstring>

namespace tesk {

namespace {

BackendChoice x11(const QString& reason) {
    return {DrawingBackend::x11, reason};
}

BackendChoice layerShell(const QString& reason) {
    return {DrawingBackend::layerShell, reason};
}

bool drawsItsOwnDesktop(const QString& xdgCurrentDesktop) {
    const auto desktop = pictureDesktopFrom(xdgCurrentDesktop);
    return desktop && (*desktop == PictureDesktop::gnome || *desktop == PictureDesktop::plasma);
}

}  // namespace

BackendChoice chooseBackend(const BackendFacts& facts) {
    if (facts.asked == QLatin1String("x11"))
        return x11(QStringLiteral("X11, as asked with --platform"));
    if (facts.asked == QLatin1String("wayland")) {
        if (facts.layerShell)
            return layerShell(QStringLiteral("the Wayland layer shell, as asked with --platform"));
        return x11(QStringLiteral("X11: --platform wayland asked for the layer shell, and %1")
                       .arg(facts.waylandSession ? QStringLiteral("the compositor offers none")
                                                 : QStringLiteral("no Wayland session runs")));
    }
    if (!facts.waylandSession)
        return x11(QStringLiteral("X11: an X11 session"));
    if (drawsItsOwnDesktop(facts.xdgCurrentDesktop))
        return x11(QStringLiteral("X11 (XWayland): %1 draws its own desktop, whose picture is set")
                       .arg(facts.xdgCurrentDesktop));
    if (facts.layerShell)
        return layerShell(QStringLiteral("the Wayland layer shell, which the compositor offers"));
    return x11(QStringLiteral("X11 (XWayland): the compositor offers no layer shell"));
}

namespace {

void noteGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0)
        *static_cast<bool*>(data) = true;
}

void forgetGlobal(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kProbeListener = {&noteGlobal, &forgetGlobal};

}  // namespace

bool compositorOffersLayerShell(const QString& display) {
    wl_display* connection =
        wl_display_connect(display.isEmpty() ? nullptr : display.toLocal8Bit().constData());
    if (!connection)
        return false;
    bool offered = false;
    wl_registry* registry = wl_display_get_registry(connection);
    wl_registry_add_listener(registry, &kProbeListener, &offered);
    wl_display_roundtrip(connection);
    wl_registry_destroy(registry);
    wl_display_disconnect(connection);
    return offered;
}

}  // namespace tesk
