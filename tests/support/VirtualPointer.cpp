#include "support/VirtualPointer.h"

#include "platform/WaylandProtocols.h"

#include <linux/input-event-codes.h>
#include <wlr-virtual-pointer-unstable-v1-client.h>
#include <cstring>

namespace tesk::test {

namespace {

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        *static_cast<zwlr_virtual_pointer_manager_v1**>(data) =
            static_cast<zwlr_virtual_pointer_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void globalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kListener = {&global, &globalRemove};

}  // namespace

VirtualPointer::VirtualPointer(const QString& socket, QSize layout) : layout_(layout) {
    display_ = wl_display_connect(socket.toLocal8Bit().constData());
    if (!display_)
        return;
    wl_registry* registry = wl_display_get_registry(display_);
    wl_registry_add_listener(registry, &kListener, &manager_);
    wl_display_roundtrip(display_);
    wl_registry_destroy(registry);
    if (!manager_)
        return;
    pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, nullptr);
    wl_display_roundtrip(display_);
}

VirtualPointer::~VirtualPointer() {
    if (pointer_)
        zwlr_virtual_pointer_v1_destroy(pointer_);
    if (manager_)
        zwlr_virtual_pointer_manager_v1_destroy(manager_);
    if (display_)
        wl_display_disconnect(display_);
}

void VirtualPointer::moveTo(QPoint point) {
    zwlr_virtual_pointer_v1_motion_absolute(
        pointer_, ++time_, std::uint32_t(point.x()), std::uint32_t(point.y()),
        std::uint32_t(layout_.width()), std::uint32_t(layout_.height()));
    frameAndWait();
}

void VirtualPointer::click() {
    zwlr_virtual_pointer_v1_button(pointer_, ++time_, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
    frameAndWait();
    zwlr_virtual_pointer_v1_button(pointer_, ++time_, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
    frameAndWait();
}

void VirtualPointer::frameAndWait() {
    zwlr_virtual_pointer_v1_frame(pointer_);
    wl_display_roundtrip(display_);
}

}  // namespace tesk::test
