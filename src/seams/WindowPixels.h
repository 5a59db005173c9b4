#pragma once

#include <cstdint>

namespace tesk {

// Pixels sent straight to a native window, with none of the bookkeeping of
// a toolkit's backing store. Positions and sizes are in device pixels.
class WindowPixels {
public:
    virtual ~WindowPixels() = default;
    // Puts `height` rows of `width` premultiplied 32-bit ARGB pixels, in the
    // machine's order and `stride` bytes apart, at (x, y); from any thread.
    virtual void put(const unsigned char* pixels, int stride, int width, int height, int x,
                     int y) = 0;
    // Sends what was put.
    virtual void flush() = 0;
    // Shows only the rectangle of the window; nothing of an empty one.
    virtual void setShape(int x, int y, int width, int height) = 0;
};

}  // namespace tesk
