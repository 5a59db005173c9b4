#pragma once

#include <optional>
#include <vector>

struct _XDisplay;

namespace tesk {

// The items of a 32-bit property of `window` (at most `maxItems`), or nothing
// when the property is missing, of another format, or the window is gone.
// `type` 0 accepts any type.
std::optional<std::vector<unsigned long>> longProperty(_XDisplay* display, unsigned long window,
                                                       unsigned long property,
                                                       unsigned long type = 0, long maxItems = 1);

// The first item of such a property.
std::optional<unsigned long> longValue(_XDisplay* display, unsigned long window,
                                       unsigned long property, unsigned long type = 0);

// Whether the ATOM list `property` of `window` holds `atom`.
bool listsAtom(_XDisplay* display, unsigned long window, unsigned long property,
               unsigned long atom);

// The children of `window`, bottom to top; none when it is gone.
std::vector<unsigned long> childWindows(_XDisplay* display, unsigned long window);

}  // namespace tesk
