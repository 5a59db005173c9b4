/*
 * Sends 32-bit pixels straight to an X11 window over the toolkit's own xcb connection, either onto
 * the window itself or into a server pixmap that then becomes its background. openTarget() checks
 * the server's pixel layout and fills an X11Target with the connection, depth, request limit and a
 * graphics context. X11WindowPixels draws on the window and can cut its shape. X11WindowPicture
 * draws into a pixmap made by begin() and swaps it in with show(). Both send pixels through
 * X11Target::put().
 */
#include "platform/X11WindowPixels.h"

#include "platform/NativeX11.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tesk {

namespace {

// What drawing into a window (or a pixmap of its depth) on the toolkit's
// connection needs.
struct X11Target {
    xcb_connection_t* connection = nullptr;
    Display* display = nullptr;  // the same connection
    xcb_window_t window = 0;
    xcb_gcontext_t context = 0;
    std::uint8_t depth = 0;
    std::size_t maxRequestBytes = 0;

    X11Target() = default;
    X11Target(const X11Target&) = delete;
    X11Target& operator=(const X11Target&) = delete;
    ~X11Target() {
        if (context)
            xcb_free_gc(connection, context);
    }

    // Rows go in bands that each fit in one request; the server takes rows
    // with no gap between them, so rows further apart are packed first.
    void put(xcb_drawable_t drawable, const unsigned char* pixels, int stride, int width,
             int height, int x, int y) const {
        const std::size_t rowBytes = std::size_t(width) * 4;
        const std::size_t header = 32;
        // A band takes as many whole rows as fit after the 32-byte request header, and at least
        // one; with a 65,536-byte limit and 500 pixels a row (2,000 bytes), a band holds (65536 -
        // 32) / 2000 = 32 rows, so 100 rows go as 32, 32, 32 and 4.
        const int rowsPerRequest =
            int(std::max<std::size_t>(1, (maxRequestBytes - header) / rowBytes));
        std::vector<unsigned char> packed;
        for (int row = 0; row < height; row += rowsPerRequest) {
            const int rows = std::min(rowsPerRequest, height - row);
            const unsigned char* first = pixels + std::size_t(row) * std::size_t(stride);
            // Rows padded beyond width * 4 bytes are copied next to each other into packed, reused
            // from band to band; unpadded rows go straight from the caller's buffer.
            if (std::size_t(stride) != rowBytes) {
                packed.resize(rowBytes * std::size_t(rows));
                for (int r = 0; r < rows; ++r)
                    std::memcpy(packed.data() + std::size_t(r) * rowBytes,
                                first + std::size_t(r) * std::size_t(stride), rowBytes);
                first = packed.data();
            }
            xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, context,
                          std::uint16_t(width), std::uint16_t(rows), std::int16_t(x),
                          std::int16_t(y + row), 0, depth,
                          std::uint32_t(rowBytes * std::size_t(rows)), first);
        }
    }
};

// Fills `target` for `window` when the toolkit draws through X11 and the
// server lays pixels out as we do.
bool openTarget(X11Target& target, std::uintptr_t window) {
    // Only Qt's X11 native interface hands over the connection and display the toolkit already
    // uses; without a gui application there is none.
    auto* platform =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!toolkitOnX11() || !platform || !platform->connection())
        return false;
    target.connection = platform->connection();
    target.display = platform->display();
    target.window = xcb_window_t(window);
    const xcb_setup_t* setup = xcb_get_setup(target.connection);
    // One round trip for the window's depth; a failed reply leaves depth 0, which the checks below
    // reject.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
        target.connection, xcb_get_geometry(target.connection, target.window), nullptr);
    target.depth = geometry ? geometry->depth : 0;
    std::free(geometry);
    bool thirtyTwoBits = false;
    // Finds the server's pixmap format for that depth; only 32 bits a pixel matches the words
    // put() sends.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == target.depth)
            thirtyTwoBits = it.data->bits_per_pixel == 32;
    }
    // Our pixels are 32-bit words in the machine's (little-endian) order.
    if (!thirtyTwoBits || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
        (target.depth != 24 && target.depth != 32))
        return false;
    target.maxRequestBytes = std::size_t(xcb_get_maximum_request_length(target.connection)) * 4;
    target.context = xcb_generate_id(target.connection);
    // A default graphics context on the window, used for every image put on it or on its pixmaps
    // of the same depth.
    xcb_create_gc(target.connection, target.context, target.window, 0, nullptr);
    return true;
}

class X11WindowPixels final : public WindowPixels {
public:
    X11Target target;

    void put(const unsigned char* pixels, int stride, int width, int height, int x,
             int y) override {
        target.put(target.window, pixels, stride, width, height, x, y);
    }

    void flush() override { xcb_flush(target.connection); }

    // Sets the bounding shape to one rectangle, outside which the window shows nothing; a width or
    // height of zero or less passes no rectangle, leaving an empty shape. Without an Xlib display
    // nothing happens.
    void setShape(int x, int y, int width, int height) override {
        if (!target.display)
            return;
        XRectangle rectangle{short(x), short(y), ushort(width), ushort(height)};
        const bool empty = width <= 0 || height <= 0;
        XShapeCombineRectangles(target.display, ::Window(target.window), ShapeBounding, 0, 0,
                                &rectangle, empty ? 0 : 1, ShapeSet, YXBanded);
        XFlush(target.display);
    }
};

class X11WindowPicture final : public WindowPicture {
public:
    X11Target target;

    ~X11WindowPicture() override {
        for (xcb_pixmap_t pixmap : {shown_, drawn_}) {
            if (pixmap)
                xcb_free_pixmap(target.connection, pixmap);
        }
    }

    // Each begin() draws into a fresh pixmap of the window's depth; one begun but never shown is
    // freed, while the shown one stays the background until show().
    void begin(int width, int height) override {
        if (drawn_ && drawn_ != shown_)
            xcb_free_pixmap(target.connection, drawn_);
        drawn_ = xcb_generate_id(target.connection);
        xcb_create_pixmap(target.connection, target.depth, drawn_, target.window,
                          std::uint16_t(width), std::uint16_t(height));
        width_ = width;
        height_ = height;
    }

    int width() const override { return width_; }
    int height() const override { return height_; }

    void put(const unsigned char* pixels, int stride, int width, int height, int x,
             int y) override {
        if (drawn_)
            target.put(drawn_, pixels, stride, width, height, x, y);
    }

    // The first show() after begin() makes the new pixmap the background, frees the old one and
    // repaints the whole window, ignoring the rectangle; after begin(800, 600), show(10, 10, 50,
    // 50) repaints 800×600, and a second such call repaints just that square.
    void show(int x, int y, int width, int height) override {
        if (!drawn_)
            return;
        if (drawn_ != shown_) {
            xcb_change_window_attributes(target.connection, target.window, XCB_CW_BACK_PIXMAP,
                                         &drawn_);
            if (shown_)
                xcb_free_pixmap(target.connection, shown_);
            shown_ = drawn_;
            x = y = 0;
            width = width_;
            height = height_;
        }
        xcb_clear_area(target.connection, 0, target.window, std::int16_t(x), std::int16_t(y),
                       std::uint16_t(width), std::uint16_t(height));
        xcb_flush(target.connection);
    }

private:
    xcb_pixmap_t shown_ = 0;  // the window's background
    xcb_pixmap_t drawn_ = 0;  // the one put() draws into; shown_ once shown
    int width_ = 0;
    int height_ = 0;
};

}  // namespace

std::unique_ptr<WindowPixels> toolkitWindowPixels(std::uintptr_t window, bool translucent) {
    auto native = std::make_unique<X11WindowPixels>();
    if (!openTarget(native->target, window))
        return nullptr;
    // What nobody drew of a translucent window is clear.
    if (translucent) {
        // The window's background becomes pixel value 0, painted by the server into any area not
        // drawn.
        const std::uint32_t clear = 0;
        xcb_change_window_attributes(native->target.connection, native->target.window,
                                     XCB_CW_BACK_PIXEL, &clear);
    }
    return native;
}

std::unique_ptr<WindowPicture> toolkitWindowPicture(std::uintptr_t window) {
    auto native = std::make_unique<X11WindowPicture>();
    if (!openTarget(native->target, window))
        return nullptr;
    return native;
}

}  // namespace tesk
