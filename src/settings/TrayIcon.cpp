#include "settings/TrayIcon.h"

#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QtMath>
#include <cmath>

namespace tesk {

QImage drawTrayImage(int side, bool darkPanel) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = darkPanel ? QColor(0xF2, 0xF2, 0xF5) : QColor(0x1E, 0x20, 0x28);

    const QPointF centre(side / 2.0, side / 2.0);
    // The ring: eight dots on a circle, each a whole number of pixels wide
    // (two at least) and centred where it covers whole pixels.
    const int dots = 8;
    const qreal ring = side * 0.39;
    const int dot = std::max(2, int(std::lround(side * 0.11)));
    const qreal grid = dot % 2 ? 0.5 : 0.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    for (int i = 0; i < dots; ++i) {
        const qreal angle = qDegreesToRadians(360.0 * i / dots - 90.0);
        const QPointF at = centre + QPointF(std::cos(angle) * ring, std::sin(angle) * ring);
        const QPointF snapped(std::round(at.x() - grid) + grid, std::round(at.y() - grid) + grid);
        if (dot <= 2)
            painter.fillRect(QRectF(snapped - QPointF(1, 1), QSizeF(2, 2)), ink);
        else
            painter.drawEllipse(snapped, dot / 2.0, dot / 2.0);
    }
    // The circle inside, stroked on the pixel grid: an odd whole width
    // centred on a half pixel, an even one on a whole pixel.
    const qreal width = std::max(1.0, std::round(side / 11.0));
    const qreal radius = std::round(side * 0.2) + (int(width) % 2 ? 0.5 : 0.0);
    painter.setPen(QPen(ink, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    return image;
}

QIcon trayIcon(bool darkPanel) {
    QIcon drawn;
    for (int side : {16, 22, 24, 32, 48, 64, 96})
        drawn.addPixmap(QPixmap::fromImage(drawTrayImage(side, darkPanel)));
    return QIcon::fromTheme(QStringLiteral("tesk"), drawn);
}

bool isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

}  // namespace tesk
