#pragma once

#include <QByteArray>
#include <QObject>
#include <QRect>

union _XEvent;

namespace tesk {

class X11Connection;

// Pixels of the root window's picture: rows of 32-bit 0xffRRGGBB values in
// the machine's byte order, `width` values each. Empty when there is none.
struct RootPicture {
    int width = 0;
    int height = 0;
    QByteArray pixels;

    bool isEmpty() const { return pixels.isEmpty(); }
};

// What lies behind the desktop-level windows: whether a compositor runs (it
// owns the selection _NET_WM_CM_S<screen>), so that windows may be
// translucent, and the desktop picture that wallpaper setters publish as
// _XROOTPMAP_ID, for drawing "transparent" without a compositor.
class X11Backdrop : public QObject {
    Q_OBJECT
public:
    explicit X11Backdrop(X11Connection& connection, QObject* parent = nullptr);
    ~X11Backdrop() override;

    bool compositorActive() const { return compositorActive_; }

    // The picture over `area` in root-window pixels, tiled as the root
    // window tiles it.
    RootPicture picture(const QRect& area);

    // Larger areas are not read (a broken setter or a hostile property).
    static constexpr qint64 kMaxPixels = qint64(16384) * 16384;

signals:
    void compositorChanged(bool active);
    void pictureChanged();

private:
    void onEvent(const _XEvent& event);
    bool readCompositor();
    unsigned long pixmap();

    X11Connection& connection_;
    int subscription_ = 0;
    int fixesEventBase_ = -1;
    unsigned long compositorSelection_ = 0;
    bool compositorActive_ = false;
};

}  // namespace tesk
