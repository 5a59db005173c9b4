#include "wallpaper/PictureBands.h"

#include "seams/WindowPicture.h"

#include <QImage>
#include <QPainter>

namespace tesk {

namespace {

// Rows of device pixels drawn at a time: the image of one band is all the
// client holds of a full repaint (0.5 MB at 1920 pixels wide). Under 96 rows
// Qt's raster engine fills a band on the painting thread alone instead of
// waking helper threads for every repaint.
constexpr int kBandRows = 64;

}  // namespace

void PictureBands::draw(QRegion region, const Paint& paint) const {
    if (pixels.isEmpty())
        return;
    if (QSize(picture.width(), picture.height()) != pixels) {
        picture.begin(pixels.width(), pixels.height());
        region = QRect(QPoint(0, 0), points);
    }
    const QRect all(QPoint(0, 0), pixels);
    for (const QRect& rect : region) {
        const QRect area =
            QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio)
                .toAlignedRect() &
            all;
        for (int top = area.top() / kBandRows * kBandRows; top <= area.bottom(); top += kBandRows)
            drawBand(area & QRect(0, top, pixels.width(), kBandRows), top, paint);
        picture.show(area.x(), area.y(), area.width(), area.height());
    }
}

// Bands lie on a fixed grid of rows and begin at the canvas's left edge, so
// that a pixel is drawn under the same transformation whether the whole
// canvas or only a part around it is repainted: gradients, whose steps move
// with the rounding of the offset, then come out the same to the last bit.
void PictureBands::drawBand(const QRect& area, int bandTop, const Paint& paint) const {
    QImage band(area.right() + 1, area.bottom() + 1 - bandTop,
                translucent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    band.setDevicePixelRatio(ratio);
    const QRectF exact(area.x() / ratio, area.y() / ratio, area.width() / ratio,
                       area.height() / ratio);
    // Every pixel of `area` is drawn anew, also where a fractional scale
    // puts it only partly inside the dirty points.
    const QRect pointsDrawn = exact.toAlignedRect() & QRect(QPoint(0, 0), points);
    {
        QPainter painter(&band);
        painter.translate(0, -bandTop / ratio);
        painter.setClipRect(exact);
        paint(painter, pointsDrawn);
    }
    const uchar* first = band.constScanLine(area.y() - bandTop) + qsizetype(area.x()) * 4;
    picture.put(first, int(band.bytesPerLine()), area.width(), area.height(), area.x(), area.y());
}

}  // namespace tesk
