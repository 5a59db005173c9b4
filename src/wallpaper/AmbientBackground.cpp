#include "wallpaper/AmbientBackground.h"

#include "wallpaper/Icons.h"
#include "wallpaper/ImageCache.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <limits>

namespace tesk {

void paintAmbientBackground(QPainter& painter, const QSizeF& size, const Palette& palette) {
    const QRectF all(QPointF(0, 0), size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, palette.top);
    gradient.setColorAt(1, palette.bottom);
    painter.fillRect(all, gradient);

    for (const Glow& glow :
         ambientGlows(size, wallpaperGlowTime, wallpaperGlowEnergy, palette.accent)) {
        if (!(glow.radius > 0))
            continue;
        QColor clear = glow.color;
        clear.setAlpha(0);
        QRadialGradient radial(glow.centre, glow.radius);
        radial.setColorAt(0, glow.color);
        radial.setColorAt(1, clear);
        painter.setBrush(radial);
        painter.drawEllipse(glow.centre, glow.radius, glow.radius);
    }

    QColor veil(Qt::black);
    veil.setAlphaF(static_cast<float>(ambientVeilOpacity));
    painter.fillRect(all, veil);
    painter.restore();
}

namespace {

QImage drawBackground(const QSizeF& size, const Palette& palette, qreal scale) {
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(size.width() * scale))),
                       std::max(1, static_cast<int>(std::ceil(size.height() * scale))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter canvas(&image);
    canvas.scale(scale, scale);
    paintAmbientBackground(canvas, size, palette);
    canvas.end();
    // Opaque colours make an opaque background, kept in three bytes a pixel
    // instead of four: 6 MB rather than 8 at 1920x1080, the same pixels.
    if (palette.top.alpha() == 255 && palette.bottom.alpha() == 255)
        return image.convertToFormat(QImage::Format_RGB888);
    return image;
}

// The last background drawn in the process. The window showing it holds the
// same image, so keeping it costs nothing while the window lives, and a
// wallpaper rendered again at that size and in those colours copies it.
QImage sharedBackground(const QSizeF& size, const Palette& palette, qreal scale) {
    static ImageCache last(QStringLiteral("background"), std::numeric_limits<qsizetype>::max(), 1);
    ContentKey key;
    key.add(size.width()).add(size.height()).add(scale);
    key.add(palette.top).add(palette.bottom).add(palette.accent);
    return last.obtain(key.bytes(), [&] { return drawBackground(size, palette, scale); });
}

}  // namespace

void AmbientBackground::paint(QPainter& painter, const QRegion& area, const QSizeF& size,
                              const Palette& palette) {
    const qreal scale = deviceScale(painter);
    if (image_.isNull() || size_ != size || !(palette_ == palette) || scale_ != scale) {
        image_ = sharedBackground(size, palette, scale);
        size_ = size;
        palette_ = palette;
        scale_ = scale;
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : area) {
        const QRectF target = QRectF(rect).intersected(QRectF(QPointF(0, 0), size));
        if (target.isEmpty())
            continue;
        const QRectF source(target.x() * scale, target.y() * scale, target.width() * scale,
                            target.height() * scale);
        painter.drawImage(target, image_, source);
    }
    painter.restore();
}

}  // namespace tesk
