#include "platform/X11WindowPixels.h"

#include "platform/NativeX11.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace tesk {

namespace {

class X11WindowPixels final : public WindowPixels {
public:
    xcb_connection_t* connection = nullptr;
    Display* display = nullptr;  // the same connection, for the shape
    xcb_window_t window = 0;
    xcb_gcontext_t context = 0;
    std::uint8_t depth = 0;
    std::size_t maxRequestBytes = 0;

    ~X11WindowPixels() override {
        if (context)
            xcb_free_gc(connection, context);
    }

    // Rows go in bands that each fit in one request.
    void put(const unsigned char* pixels, int stride, int width, int height, int x,
             int y) override {
        const std::size_t rowBytes = std::size_t(stride);
        const std::size_t header = 32;
        const int rowsPerRequest =
            int(std::max<std::size_t>(1, (maxRequestBytes - header) / rowBytes));
        for (int row = 0; row < height; row += rowsPerRequest) {
            const int rows = std::min(rowsPerRequest, height - row);
            xcb_put_image(
                connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, context, std::uint16_t(width),
                std::uint16_t(rows), std::int16_t(x), std::int16_t(y + row), 0, depth,
                std::uint32_t(rowBytes * std::size_t(rows)), pixels + std::size_t(row) * rowBytes);
        }
    }

    void flush() override { xcb_flush(connection); }

    void setShape(int x, int y, int width, int height) override {
        if (!display)
            return;
        XRectangle rectangle{short(x), short(y), ushort(width), ushort(height)};
        const bool empty = width <= 0 || height <= 0;
        XShapeCombineRectangles(display, ::Window(window), ShapeBounding, 0, 0, &rectangle,
                                empty ? 0 : 1, ShapeSet, YXBanded);
        XFlush(display);
    }
};

}  // namespace

std::unique_ptr<WindowPixels> toolkitWindowPixels(std::uintptr_t window, bool translucent) {
    auto* platform =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!toolkitOnX11() || !platform || !platform->connection())
        return nullptr;
    auto native = std::make_unique<X11WindowPixels>();
    native->connection = platform->connection();
    native->display = platform->display();
    native->window = xcb_window_t(window);
    const xcb_setup_t* setup = xcb_get_setup(native->connection);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
        native->connection, xcb_get_geometry(native->connection, native->window), nullptr);
    native->depth = geometry ? geometry->depth : 0;
    std::free(geometry);
    bool thirtyTwoBits = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == native->depth)
            thirtyTwoBits = it.data->bits_per_pixel == 32;
    }
    // Our pixels are 32-bit words in the machine's (little-endian) order.
    if (!thirtyTwoBits || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
        (native->depth != 24 && native->depth != 32))
        return nullptr;
    native->maxRequestBytes = std::size_t(xcb_get_maximum_request_length(native->connection)) * 4;
    native->context = xcb_generate_id(native->connection);
    xcb_create_gc(native->connection, native->context, native->window, 0, nullptr);
    // What nobody drew of a translucent window is clear.
    if (translucent) {
        const std::uint32_t clear = 0;
        xcb_change_window_attributes(native->connection, native->window, XCB_CW_BACK_PIXEL, &clear);
    }
    return native;
}

}  // namespace tesk
