#include "pet/PetWindow.h"

#include "platform/X11Desktop.h"
#include "platform/NativeX11.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tesk {

namespace {

constexpr Qt::WindowFlags kPetFlags = Qt::Window | Qt::FramelessWindowHint |
                                      Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                                      Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint;

}  // namespace

struct PetWindow::Native {
    xcb_connection_t* connection = nullptr;
    Display* display = nullptr;  // the same connection, for the shape
    xcb_window_t window = 0;
    xcb_gcontext_t context = 0;
    quint8 depth = 0;
    std::size_t maxRequestBytes = 0;

    ~Native() {
        if (context)
            xcb_free_gc(connection, context);
    }
};

PetWindow::PetWindow(QScreen& screen, bool translucent, X11Desktop* x11, PetWindowContent& content)
    : translucent_(translucent),
      x11_(x11 && x11->isOpen() ? x11 : nullptr),
      content_(content),
      targetScreen_(&screen) {
    setSurfaceType(QSurface::RasterSurface);
    setFlags(kPetFlags);
    setTitle(QStringLiteral("Tesk pet"));
    if (translucent_) {
        QSurfaceFormat surface = format();
        surface.setAlphaBufferSize(8);
        setFormat(surface);
    }
    setScreen(&screen);
    setGeometry(screen.geometry());
    create();

    auto* platform =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (toolkitOnX11() && platform && platform->connection()) {
        auto native = std::make_unique<Native>();
        native->connection = platform->connection();
        native->display = platform->display();
        native->window = xcb_window_t(winId());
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
        if (thirtyTwoBits && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST &&
            (native->depth == 24 || native->depth == 32)) {
            native->maxRequestBytes =
                std::size_t(xcb_get_maximum_request_length(native->connection)) * 4;
            native->context = xcb_generate_id(native->connection);
            xcb_create_gc(native->connection, native->context, native->window, 0, nullptr);
            // What nobody drew of a translucent window is clear.
            if (translucent_) {
                const quint32 clear = 0;
                xcb_change_window_attributes(native->connection, native->window, XCB_CW_BACK_PIXEL,
                                             &clear);
            }
            native_ = std::move(native);
        }
    }
    if (!native_)
        store_ = std::make_unique<QBackingStore>(this);
    if (x11_ && toolkitOnX11()) {
        syncToolkitConnection();
        x11_->stacking().makeClickThrough(winId());
    }
}

PetWindow::~PetWindow() = default;

void PetWindow::setTargetScreen(QScreen& screen) {
    targetScreen_ = &screen;
    if (this->screen() != &screen)
        setScreen(&screen);
    if (geometry() != screen.geometry())
        setGeometry(screen.geometry());
}

QRect PetWindow::devicePixels(const QRect& rect) const {
    if (rect.isEmpty())
        return {};
    const qreal ratio = devicePixelRatio();
    return QRect(QPoint(int(std::floor(rect.left() * ratio)), int(std::floor(rect.top() * ratio))),
                 QPoint(int(std::ceil((rect.right() + 1) * ratio)) - 1,
                        int(std::ceil((rect.bottom() + 1) * ratio)) - 1));
}

void PetWindow::setShownArea(const QRect& pixels) {
    if (translucent_ || shown_ == pixels)
        return;
    shown_ = pixels;
    if (!native_ || !native_->display)
        return;
    XRectangle rectangle{short(pixels.x()), short(pixels.y()), ushort(pixels.width()),
                         ushort(pixels.height())};
    XShapeCombineRectangles(native_->display, ::Window(native_->window), ShapeBounding, 0, 0,
                            &rectangle, pixels.isEmpty() ? 0 : 1, ShapeSet, YXBanded);
    XFlush(native_->display);
}

void PetWindow::exposeEvent(QExposeEvent*) {
    if (isExposed())
        present(bounds());
}

// An already shown window uncovered: what shows there is drawn again.
void PetWindow::paintEvent(QPaintEvent* event) {
    event->accept();
    present(event->region());
}

void PetWindow::present(const QRegion& region) {
    if (!isExposed())
        return;
    content_.presenting([&] {
        QRegion wanted = region & bounds();
        // Outside what its content draws, a translucent window is clear and
        // an opaque one shaped away.
        wanted &= content_.drawnArea();
        if (wanted.isEmpty())
            return;
        if (!native_) {
            presentThroughBackingStore(wanted);
            return;
        }
        for (const QRect& area : wanted)
            putPixels(area);
        xcb_flush(native_->connection);
    });
}

// Into a buffer kept from call to call, with rows exactly as wide as the area.
QImage PetWindow::drawArea(const QRect& area) {
    const qreal ratio = devicePixelRatio();
    const QSize pixels = devicePixels(area).size();
    const std::size_t bytes = std::size_t(pixels.width()) * 4 * std::size_t(pixels.height());
    if (buffer_.size() < bytes)
        buffer_.resize(bytes);
    QImage image(buffer_.data(), pixels.width(), pixels.height(), pixels.width() * 4,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    if (translucent_)
        image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-area.topLeft());
    painter.setClipRect(area);
    content_.draw(painter, area);
    return image;
}

void PetWindow::putPixels(const QRect& area) {
    putImage(*native_, drawArea(area), devicePixels(area));
}

// xcb serializes the requests of threads sharing the connection.
PetWindow::Sink PetWindow::directSink() const {
    if (!native_)
        return {};
    const Native* native = native_.get();
    return [native](const QImage& pixels, const QRect& target) {
        putImage(*native, pixels, target);
        xcb_flush(native->connection);
    };
}

bool PetWindow::presentDrawn(const QImage& pixels, const QRect& area) {
    const QRect target = devicePixels(area);
    if (!native_ || !isExposed() || pixels.size() != target.size() ||
        pixels.format() != QImage::Format_ARGB32_Premultiplied ||
        pixels.bytesPerLine() != pixels.width() * 4)
        return false;
    if (!bounds().contains(area))
        return false;
    putImage(*native_, pixels, target);
    xcb_flush(native_->connection);
    return true;
}

// Rows go in bands that each fit in one request.
void PetWindow::putImage(const Native& native, const QImage& image, const QRect& target) {
    const std::size_t rowBytes = std::size_t(image.bytesPerLine());
    const std::size_t header = 32;
    const int rowsPerRequest =
        int(std::max<std::size_t>(1, (native.maxRequestBytes - header) / rowBytes));
    for (int row = 0; row < target.height(); row += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, target.height() - row);
        xcb_put_image(native.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, native.window, native.context,
                      quint16(image.width()), quint16(rows), qint16(target.x()),
                      qint16(target.y() + row), 0, native.depth,
                      quint32(rowBytes * std::size_t(rows)), image.constScanLine(row));
    }
}

void PetWindow::presentThroughBackingStore(const QRegion& region) {
    if (store_->size() != size())
        store_->resize(size());
    store_->beginPaint(region);
    {
        QPainter painter(store_->paintDevice());
        for (const QRect& area : region) {
            painter.save();
            painter.setClipRect(area);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(area, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            content_.draw(painter, area);
            painter.restore();
        }
    }
    store_->endPaint();
    store_->flush(region);
}

}  // namespace tesk
