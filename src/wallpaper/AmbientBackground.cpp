#include "wallpaper/AmbientBackground.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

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

// Drawn anew wherever it is needed rather than kept as a picture of the
// whole window: a full-screen picture (8 MB at 1920x1080, four times that at
// scale 2) would cost far more than the millisecond that drawing the part
// under a widget takes when its figures change.
void AmbientBackground::paint(QPainter& painter, const QRegion& area, const QSizeF& size,
                              const Palette& palette) {
    painter.save();
    painter.setClipRegion(area, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area.boundingRect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintAmbientBackground(painter, size, palette);
    painter.restore();
}

}  // namespace tesk
