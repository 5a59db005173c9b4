#pragma once

namespace tesk {

// A window's whole picture kept by the display server as the window's
// background: the server repaints what gets uncovered by itself, and the
// client keeps no copy of the full picture, only the pieces it is drawing.
// Positions and sizes are in device pixels.
class WindowPicture {
public:
    virtual ~WindowPicture() = default;
    // Begins a new picture of `width` x `height` pixels. The window goes on
    // showing the previous one until show(), so nothing half-drawn appears.
    virtual void begin(int width, int height) = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Puts `height` rows of `width` premultiplied 32-bit ARGB pixels, in the
    // machine's order and `stride` bytes apart, at (x, y) of the picture.
    virtual void put(const unsigned char* pixels, int stride, int width, int height, int x,
                     int y) = 0;
    // Shows that rectangle of the picture in the window and sends it.
    virtual void show(int x, int y, int width, int height) = 0;
};

}  // namespace tesk
