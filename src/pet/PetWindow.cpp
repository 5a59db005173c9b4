/*
 * Puts a full-screen, click-through pet window on a screen and sends its content's pictures to it.
 * present runs inside the content's presenting hook and asks it for the area it draws. It then
 * draws each rectangle into a reused buffer and hands the pixels straight to the native window, or
 * paints through a Qt backing store when there is no native path. presentDrawn and directSink send
 * pixels drawn elsewhere without drawing them again, while expose and paint events lead back into
 * present.
 */
#include "pet/PetWindow.h"

#include "platform/NativeX11.h"
#include "platform/X11Desktop.h"
#include "platform/X11WindowPixels.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <cstdint>

namespace tesk {

namespace {

constexpr Qt::WindowFlags kPetFlags = Qt::Window | Qt::FramelessWindowHint |
                                      Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                                      Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint;

}  // namespace

PetWindow::PetWindow(QScreen& screen, bool translucent, X11Desktop* x11, PetWindowContent& content)
    : translucent_(translucent),
      x11_(x11 && x11->isOpen() ? x11 : nullptr),
      content_(content),
      targetScreen_(&screen) {
    setSurfaceType(QSurface::RasterSurface);
    setFlags(kPetFlags);
    setTitle(QStringLiteral("Tesk pet"));
    // Only a translucent window asks for an alpha channel; an opaque one is shaped instead through
    // setShownArea.
    if (translucent_) {
        QSurfaceFormat surface = format();
        surface.setAlphaBufferSize(8);
        setFormat(surface);
    }
    setScreen(&screen);
    setGeometry(screen.geometry());
    create();

    native_ = toolkitWindowPixels(std::uintptr_t(winId()), translucent_);
    // Without direct native pixels, Qt's backing store does the drawing and the flushing.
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

// Rounds outward so that partly covered pixels are included: at ratio 1.5, points 1..2 become
// pixels 1..4 (floor of 1.5, ceil of 4.5 less 1).
QRect PetWindow::devicePixels(const QRect& rect) const {
    if (rect.isEmpty())
        return {};
    const qreal ratio = devicePixelRatio();
    return QRect(QPoint(int(std::floor(rect.left() * ratio)), int(std::floor(rect.top() * ratio))),
                 QPoint(int(std::ceil((rect.right() + 1) * ratio)) - 1,
                        int(std::ceil((rect.bottom() + 1) * ratio)) - 1));
}

void PetWindow::setShownArea(const QRect& pixels) {
    // A shape equal to the last one is not sent again, and a translucent window is never shaped.
    if (translucent_ || shown_ == pixels)
        return;
    shown_ = pixels;
    if (native_)
        native_->setShape(pixels.x(), pixels.y(), pixels.width(), pixels.height());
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
        native_->flush();
    });
}

// Into a buffer kept from call to call, with rows exactly as wide as the area.
QImage PetWindow::drawArea(const QRect& area) {
    const qreal ratio = devicePixelRatio();
    const QSize pixels = devicePixels(area).size();
    // The buffer only grows, so smaller areas reuse it without reallocating.
    const std::size_t bytes = std::size_t(pixels.width()) * 4 * std::size_t(pixels.height());
    if (buffer_.size() < bytes)
        buffer_.resize(bytes);
    // The image wraps buffer_ without copying, so it stays valid only until the next drawArea
    // call; putPixels sends it at once.
    QImage image(buffer_.data(), pixels.width(), pixels.height(), pixels.width() * 4,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // The buffer still holds the last call's pixels, so a translucent window starts again from
    // transparent ones.
    if (translucent_)
        image.fill(Qt::transparent);
    QPainter painter(&image);
    // Moves the area's corner to the image origin while the painter keeps working in window
    // points.
    painter.translate(-area.topLeft());
    painter.setClipRect(area);
    content_.draw(painter, area);
    return image;
}

void PetWindow::putPixels(const QRect& area) {
    putImage(*native_, drawArea(area), devicePixels(area));
}

// The window's pixels may be sent from any thread (see WindowPixels).
PetWindow::Sink PetWindow::directSink() const {
    if (!native_)
        return {};
    WindowPixels* native = native_.get();
    // Captures the raw pointer, which is valid only while this window and its native_ live.
    return [native](const QImage& pixels, const QRect& target) {
        putImage(*native, pixels, target);
        native->flush();
    };
}

bool PetWindow::presentDrawn(const QImage& pixels, const QRect& area) {
    const QRect target = devicePixels(area);
    // putImage sends bytesPerLine as the row stride, so only images of the target's size with that
    // exact layout are taken; for any other, false sends the caller back to present.
    if (!native_ || !isExposed() || pixels.size() != target.size() ||
        pixels.format() != QImage::Format_ARGB32_Premultiplied ||
        pixels.bytesPerLine() != pixels.width() * 4)
        return false;
    if (!bounds().contains(area))
        return false;
    putImage(*native_, pixels, target);
    native_->flush();
    return true;
}

void PetWindow::putImage(WindowPixels& native, const QImage& image, const QRect& target) {
    native.put(image.constBits(), int(image.bytesPerLine()), image.width(), target.height(),
               target.x(), target.y());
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
            // Source mode wipes the rectangle to transparent whatever the store held; SourceOver
            // then lets the content blend over it, and save and restore keep each rectangle's clip
            // apart.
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
