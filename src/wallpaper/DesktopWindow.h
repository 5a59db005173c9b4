#pragma once

#include "wallpaper/WallpaperPainter.h"

#include <QBackingStore>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <memory>

namespace tesk {

class WindowPicture;
class X11Desktop;

// A borderless window at the desktop level covering one screen: never
// focused, never framed or listed by the window manager (override-redirect),
// with an empty input region so that every click, drag and scroll reaches
// what lies beneath. It repaints only the parts marked dirty; exposure alone
// is served from what it drew. On X11 the picture lives on the server as the
// window's background, drawn in bands of rows, so that no full-screen image
// stays in the process; elsewhere a backing store keeps it.
class DesktopWindow : public QWindow, public WallpaperCanvas {
    Q_OBJECT
public:
    struct Options {
        // An ARGB surface; only while a compositor runs.
        bool translucent = false;
        // The backdrop when the desktop picture is wanted but none is set.
        QColor fallback = QColor(0x0d, 0x0f, 0x1f);
    };

    // `x11` may be null (no X11 display).
    DesktopWindow(QScreen& screen, Options options, X11Desktop* x11,
                  const WallpaperPainterFactory& makePainter);
    ~DesktopWindow() override;

    QScreen* targetScreen() const { return targetScreen_; }
    // Covers `screen` (another screen object of the same display, or the
    // same display at a new place or size).
    void setTargetScreen(QScreen& screen);

    bool isTranslucent() const { return options_.translucent; }
    WallpaperPainter& painter() const { return *painter_; }

    QSize canvasSize() const override { return size(); }
    // In window coordinates (points). Drawn at the next frame.
    void markDirty(const QRegion& region) override;
    void markAllDirty();

    // The desktop picture changed.
    void reloadBackdrop();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRepaint();
    void paintDirty();
    void paintIntoStore(const QRegion& region);
    void paintIntoPicture(QRegion region);
    bool storeIsCurrent() const;
    void paintBackdrop(QPainter& painter, const QRect& rect);
    const QImage& backdrop();
    QRect nativeGeometry() const;
    QRect bounds() const { return QRect(QPoint(0, 0), size()); }

    Options options_;
    X11Desktop* x11_;
    QPointer<QScreen> targetScreen_;
    std::unique_ptr<WindowPicture> picture_;
    std::unique_ptr<QBackingStore> store_;  // where there is no picture_
    std::unique_ptr<WallpaperPainter> painter_;
    QRegion dirty_;
    bool painted_ = false;
    bool repaintPosted_ = false;
    QImage backdrop_;
    bool backdropStale_ = true;
};

}  // namespace tesk
