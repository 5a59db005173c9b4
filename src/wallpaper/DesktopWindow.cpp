#include "wallpaper/DesktopWindow.h"

#include "platform/NativeX11.h"
#include "platform/X11Desktop.h"
#include "platform/X11WindowPixels.h"
#include "wallpaper/PictureBands.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace tesk {

namespace {

constexpr Qt::WindowFlags kDesktopFlags =
    Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint |
    Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint;

}  // namespace

DesktopWindow::DesktopWindow(QScreen& screen, Options options, X11Desktop* x11,
                             const WallpaperPainterFactory& makePainter)
    : options_(std::move(options)), x11_(x11), targetScreen_(&screen) {
    setSurfaceType(QSurface::RasterSurface);
    setFlags(kDesktopFlags);
    setTitle(QStringLiteral("Tesk wallpaper"));
    if (options_.translucent) {
        QSurfaceFormat surface = format();
        surface.setAlphaBufferSize(8);
        setFormat(surface);
    }
    setScreen(&screen);
    setGeometry(screen.geometry());
    painter_ = makePainter(screen, *this);
    create();
    picture_ = toolkitWindowPicture(std::uintptr_t(winId()));
    if (!picture_)
        store_ = std::make_unique<QBackingStore>(this);
    if (x11_ && x11_->isOpen() && toolkitOnX11()) {
        syncToolkitConnection();
        // Qt shapes input for transparent-for-input windows too; doing it here
        // does not depend on how a Qt version goes about it.
        x11_->stacking().makeClickThrough(winId());
        connect(&x11_->backdrop(), &X11Backdrop::pictureChanged, this,
                &DesktopWindow::reloadBackdrop);
    }
}

DesktopWindow::~DesktopWindow() = default;

void DesktopWindow::setTargetScreen(QScreen& screen) {
    targetScreen_ = &screen;
    if (this->screen() != &screen)
        setScreen(&screen);
    if (geometry() != screen.geometry())
        setGeometry(screen.geometry());
    backdropStale_ = true;
    markAllDirty();
}

void DesktopWindow::markDirty(const QRegion& region) {
    dirty_ += region & bounds();
    if (!dirty_.isEmpty() && isExposed())
        scheduleRepaint();
}

// Painted in the turn of the event loop that marked it, after the changes
// of that turn, rather than on Qt's 5 ms update timer: a repaint costs no
// wake-up of its own.
void DesktopWindow::scheduleRepaint() {
    if (repaintPosted_)
        return;
    repaintPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
}

void DesktopWindow::markAllDirty() {
    markDirty(bounds());
}

void DesktopWindow::reloadBackdrop() {
    backdropStale_ = true;
    if (!options_.translucent && painter_->isSeeThrough())
        markAllDirty();
}

bool DesktopWindow::event(QEvent* event) {
    if (event->type() == QEvent::UpdateRequest) {
        repaintPosted_ = false;
        paintDirty();
        return true;
    }
    return QWindow::event(event);
}

// Drawn before the window is mapped, the picture is on the screen the moment
// the window is, without waiting for the server to report it exposed.
void DesktopWindow::showEvent(QShowEvent* event) {
    QWindow::showEvent(event);
    if (!picture_ || storeIsCurrent() || size().isEmpty())
        return;
    dirty_ = QRegion();
    paintIntoPicture(bounds());
}

void DesktopWindow::exposeEvent(QExposeEvent*) {
    if (!isExposed())
        return;
    if (!painted_ || !storeIsCurrent())
        markAllDirty();
    else if (store_)
        store_->flush(bounds());
    paintDirty();
}

void DesktopWindow::paintEvent(QPaintEvent* event) {
    event->accept();
    if (!painted_)
        markAllDirty();
    else if (store_)
        store_->flush(event->region() & bounds());
    paintDirty();
}

void DesktopWindow::resizeEvent(QResizeEvent*) {
    if (store_)
        store_->resize(size());
    painted_ = false;
    backdropStale_ = true;
    markAllDirty();
}

bool DesktopWindow::storeIsCurrent() const {
    if (picture_)
        return QSize(picture_->width(), picture_->height()) == nativeGeometry().size();
    return store_->size() == size();
}

void DesktopWindow::paintDirty() {
    if (!isExposed() || dirty_.isEmpty() || size().isEmpty())
        return;
    const QRegion region = dirty_ & bounds();
    dirty_ = QRegion();
    if (picture_)
        paintIntoPicture(region);
    else
        paintIntoStore(region);
}

void DesktopWindow::paintIntoStore(const QRegion& region) {
    if (store_->size() != size())
        store_->resize(size());
    store_->beginPaint(region);
    {
        QPainter painter(store_->paintDevice());
        if (!painter.isActive()) {
            store_->endPaint();
            return;
        }
        for (const QRect& rect : region) {
            painter.save();
            painter.setClipRect(rect);
            paintBackdrop(painter, rect);
            painter_->paint(painter, rect, size(), devicePixelRatio());
            painter.restore();
        }
    }
    store_->endPaint();
    store_->flush(region);
    painted_ = true;
}

// A new size starts a new picture, drawn whole before the window shows it.
void DesktopWindow::paintIntoPicture(QRegion region) {
    const qreal ratio = devicePixelRatio();
    const PictureBands bands{*picture_, size(), nativeGeometry().size(), ratio,
                             options_.translucent};
    bands.draw(region, [this, ratio](QPainter& painter, const QRect& points) {
        paintBackdrop(painter, points);
        painter_->paint(painter, points, size(), ratio);
    });
    painted_ = true;
}

void DesktopWindow::paintBackdrop(QPainter& painter, const QRect& rect) {
    if (options_.translucent) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    if (painter_->isSeeThrough()) {
        const QImage& picture = backdrop();
        if (!picture.isNull()) {
            const qreal ratio = picture.devicePixelRatio();
            const QRectF source(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio,
                                rect.height() * ratio);
            painter.drawImage(QRectF(rect), picture, source);
            return;
        }
    }
    painter.fillRect(rect, options_.fallback);
}

const QImage& DesktopWindow::backdrop() {
    if (!backdropStale_)
        return backdrop_;
    backdropStale_ = false;
    backdrop_ = QImage();
    if (!x11_ || !x11_->isOpen())
        return backdrop_;
    const RootPicture picture = x11_->backdrop().picture(nativeGeometry());
    if (picture.isEmpty())
        return backdrop_;
    backdrop_ = QImage(reinterpret_cast<const uchar*>(picture.pixels.constData()), picture.width,
                       picture.height, qsizetype(picture.width) * 4, QImage::Format_RGB32)
                    .copy();
    backdrop_.setDevicePixelRatio(devicePixelRatio());
    return backdrop_;
}

QRect DesktopWindow::nativeGeometry() const {
    // Qt keeps a screen's native origin and scales sizes and offsets within it.
    const qreal ratio = devicePixelRatio();
    const QRect frame = geometry();
    const QPoint origin = screen() ? screen()->geometry().topLeft() : frame.topLeft();
    const QPoint offset = frame.topLeft() - origin;
    return QRect(origin + QPoint(qRound(offset.x() * ratio), qRound(offset.y() * ratio)),
                 QSize(qRound(frame.width() * ratio), qRound(frame.height() * ratio)));
}

}  // namespace tesk
