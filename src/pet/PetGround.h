#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QtGlobal>
#include <atomic>
#include <functional>

class QPainter;

namespace tesk {

// What lies beneath an opaque pet window, kept for a stretch of ground
// around the pet (points, window coordinates): the wallpaper window's
// drawing over the desktop picture, or the desktop picture alone. It is
// drawn once and kept; it moves along when the pet walks out of it, keeping
// what the old and the new stretch share, and what is stale in it (repainted
// beneath, or never drawn) is drawn again before it is used. The version
// counts its changes, so that frames drawn over an older one are drawn
// again; it alone may be read from any thread.
class PetGround {
public:
    // What lies beneath. `source` tells which window (null: the desktop
    // picture alone); `paint` draws what lies beneath `rect` at a pixel
    // ratio with the painter clipped to it and set to replace what is there.
    struct Beneath {
        const void* source = nullptr;
        std::function<void(QPainter& painter, const QRect& rect, double ratio)> paint;
    };

    const QRect& area() const { return area_; }
    const QImage& image() const { return image_; }
    const QRegion& stale() const { return stale_; }
    quint64 version() const { return version_; }
    // True while the ground is being drawn from what lies beneath.
    bool isKeeping() const { return keeping_; }

    // Follows the pet at `pet` (points): when it is not all on the stretch,
    // the stretch moves to `around` grown by `margin` either way, within
    // `bounds`. Another source beneath makes all of it stale. Returns what
    // is to be shown anew, and whether the stretch moved.
    struct Followed {
        bool moved = false;
        QRegion uncovered;
    };
    Followed follow(const QRect& pet, const QRect& around, int margin, const QRect& bounds,
                    double ratio, const void* source);
    // `source` repainted `area`: the part of the stretch it covers, now
    // stale, or nothing when `source` is not beneath or it is the ground's
    // own drawing of it.
    QRect repainted(const void* source, const QRect& area);
    // All that lies beneath changed (the desktop picture).
    void invalidate() { stale_ = area_; }
    // Draws `area` of the ground, keeping first what is stale there; true
    // when another source came beneath, and all of the stretch is to be
    // shown anew.
    bool draw(QPainter& painter, const QRect& area, double ratio, const Beneath& beneath);
    // Keeps all that is stale, at the ratio kept.
    void keepAll(const Beneath& beneath);
    // Nothing kept, no stretch.
    void clear();

private:
    void move(const QRect& area, double ratio);
    void keep(const QRegion& missing, double ratio, const Beneath& beneath);

    QRect area_;
    const void* source_ = nullptr;
    QImage image_;
    QRegion stale_;
    std::atomic<quint64> version_ = 0;
    bool keeping_ = false;
};

}  // namespace tesk
