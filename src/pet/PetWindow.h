#pragma once

#include <QBackingStore>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tesk {

class WindowPixels;
class X11Desktop;

// What a pet window shows: its owner draws it on request.
class PetWindowContent {
public:
    virtual ~PetWindowContent() = default;
    // Where anything is drawn, in points; the rest of an opaque window is
    // shaped away, and the rest of a translucent one is clear.
    virtual QRegion drawnArea() const = 0;
    // Draws `area` (points), clear beforehand, with window coordinates.
    virtual void draw(QPainter& painter, const QRect& area) = 0;
    // Runs `present`, which asks for the drawn area, draws and sends: the
    // content may be shown from another thread as well, and pictures must
    // reach the server in order, so it holds whatever that thread holds.
    virtual void presenting(const std::function<void()>& present) { present(); }
};

// A window over the whole screen for the pet, with the wallpaper windows'
// manners: borderless, never focused, unknown to the window manager, letting
// every click through, translucent only while a compositor runs. It keeps
// no picture of itself: whatever is to be shown, or was uncovered, is drawn
// by its content and sent to the X server at once, pixels only, with none of
// the bookkeeping of a backing store (which for a small picture 24 times a
// second costs several times the picture). Off X11 it goes through Qt's
// backing store.
class PetWindow : public QWindow {
    Q_OBJECT
public:
    // `x11` may be null (no X11 display).
    PetWindow(QScreen& screen, bool translucent, X11Desktop* x11, PetWindowContent& content);
    ~PetWindow() override;

    QScreen* targetScreen() const { return targetScreen_; }
    void setTargetScreen(QScreen& screen);
    bool isTranslucent() const { return translucent_; }

    // Draws `region` (points) anew and shows it.
    void present(const QRegion& region);
    // Shows `pixels`, drawn beforehand for `area` (points) at the window's
    // pixel ratio; false when this window cannot take them so (then
    // `present` draws the area).
    bool presentDrawn(const QImage& pixels, const QRect& area);

    // What shows pixels drawn beforehand (premultiplied ARGB, rows exactly
    // as wide as the target) at a target in device pixels, from any thread,
    // while the window lives; unset off X11.
    using Sink = std::function<void(const QImage& pixels, const QRect& target)>;
    Sink directSink() const;

    // Shows only `pixels` (device pixels of the window) of an opaque window,
    // nothing of an empty rectangle. Without X11 it does nothing.
    void setShownArea(const QRect& pixels);
    std::optional<QRect> shownArea() const { return shown_; }

protected:
    void exposeEvent(QExposeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect bounds() const { return QRect(QPoint(0, 0), size()); }
    QRect devicePixels(const QRect& rect) const;
    QImage drawArea(const QRect& area);
    void putPixels(const QRect& area);
    static void putImage(WindowPixels& native, const QImage& image, const QRect& target);
    void presentThroughBackingStore(const QRegion& region);

    const bool translucent_;
    X11Desktop* x11_;
    PetWindowContent& content_;
    QPointer<QScreen> targetScreen_;
    std::optional<QRect> shown_;
    std::vector<uchar> buffer_;

    // Straight to the X server, when its pixels are laid out as ours.
    std::unique_ptr<WindowPixels> native_;
    std::unique_ptr<QBackingStore> store_;
};

}  // namespace tesk
