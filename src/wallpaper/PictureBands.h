#pragma once

#include <QRegion>
#include <QSize>
#include <functional>

class QPainter;

namespace tesk {

class WindowPicture;

// Draws the points `region` of a canvas of `points` into `picture` of
// `pixels` (a new picture, drawn whole, when its size differs), in bands of
// rows so that the client holds no more than one band of the picture.
// `paint` draws the points it is given; the painter is clipped to them.
struct PictureBands {
    WindowPicture& picture;
    QSize points;
    QSize pixels;
    qreal ratio = 1;
    bool translucent = false;

    using Paint = std::function<void(QPainter& painter, const QRect& points)>;
    void draw(QRegion region, const Paint& paint) const;

private:
    void drawBand(const QRect& area, int bandTop, const Paint& paint) const;
};

}  // namespace tesk
