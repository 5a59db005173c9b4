#pragma once

#include <QRect>
#include <QRegion>
#include <QSize>
#include <functional>
#include <memory>

class QPainter;
class QScreen;

namespace tesk {

class DesktopWindow;

// What a painter draws on: a desktop window of its own or a surface of the
// compositor's background layer.
class WallpaperCanvas {
public:
    virtual ~WallpaperCanvas() = default;
    // In points.
    virtual QSize canvasSize() const = 0;
    // In points. Drawn at the next frame.
    virtual void markDirty(const QRegion& region) = 0;
};

// What a desktop window shows. The window owns its painter and asks it to
// draw the parts that need drawing; the painter tells the window what
// changed through DesktopWindow::markDirty.
class WallpaperPainter {
public:
    virtual ~WallpaperPainter() = default;

    // Draws the part `dirty` of a window of `size` points, whose pixels are
    // `devicePixelRatio` times finer. The painter is clipped to `dirty`, and
    // below it lies the backdrop: nothing (a compositor shows the desktop
    // through), the desktop picture, or a plain colour.
    virtual void paint(QPainter& painter, const QRect& dirty, const QSize& size,
                       qreal devicePixelRatio) = 0;

    // True when the background lets the desktop picture show through (the
    // transparent background mode).
    virtual bool isSeeThrough() const = 0;
};

// Makes the painter of a new window for a screen; never null.
using WallpaperPainterFactory =
    std::function<std::unique_ptr<WallpaperPainter>(QScreen& screen, DesktopWindow& window)>;
// The same for a canvas that is no window of the toolkit's.
using CanvasPainterFactory = std::function<std::unique_ptr<WallpaperPainter>(WallpaperCanvas&)>;

}  // namespace tesk
