#include "platform/X11Properties.h"

#include "platform/X11Connection.h"

#include <X11/Xlib.h>

namespace tesk {

std::optional<std::vector<unsigned long>> longProperty(_XDisplay* display, unsigned long window,
                                                       unsigned long property, unsigned long type,
                                                       long maxItems) {
    if (!display || window == None || property == None)
        return std::nullopt;
    X11ErrorTrap trap(display);
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, maxItems, False,
                                          type == 0 ? AnyPropertyType : type, &actualType, &format,
                                          &count, &remaining, &data);
    std::optional<std::vector<unsigned long>> items;
    if (status == Success && !trap.failed() && data && format == 32 && actualType != None) {
        // Xlib hands 32-bit items over as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.emplace(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

std::optional<unsigned long> longValue(_XDisplay* display, unsigned long window,
                                       unsigned long property, unsigned long type) {
    auto items = longProperty(display, window, property, type, 1);
    if (!items || items->empty())
        return std::nullopt;
    return items->front();
}

}  // namespace tesk
