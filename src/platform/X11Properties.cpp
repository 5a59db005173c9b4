#include "platform/X11Properties.h"

#include "platform/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace tesk {

namespace {

constexpr long kMaxAtoms = 32;

}  // namespace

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

bool listsAtom(_XDisplay* display, unsigned long window, unsigned long property,
               unsigned long atom) {
    const auto atoms = longProperty(display, window, property, XA_ATOM, kMaxAtoms);
    return atoms && std::find(atoms->begin(), atoms->end(), atom) != atoms->end();
}

std::vector<unsigned long> childWindows(_XDisplay* display, unsigned long window) {
    std::vector<unsigned long> children;
    if (!display)
        return children;
    X11ErrorTrap trap(display);
    Window rootReturn = None;
    Window parent = None;
    Window* list = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &rootReturn, &parent, &list, &count) && list)
        children.assign(list, list + count);
    if (list)
        XFree(list);
    return children;
}

}  // namespace tesk
