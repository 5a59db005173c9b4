#include "wallpaper/WallpaperRenderer.h"

#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tesk {

QImage renderWallpaper(const WallpaperSources& sources, const QSize& logicalSize, qreal scale,
                       IntegrationViews* integrations) {
    const qreal dpr = std::isfinite(scale) ? std::clamp<qreal>(scale, 0.25, 8) : 1;
    const int maxPoints = static_cast<int>(maxRenderPixels / dpr);
    const QSize points(std::clamp(logicalSize.width(), 1, maxPoints),
                       std::clamp(logicalSize.height(), 1, maxPoints));
    const QSizeF pixels = QSizeF(points) * dpr;
    QImage image(static_cast<int>(std::ceil(pixels.width())),
                 static_cast<int>(std::ceil(pixels.height())), QImage::Format_ARGB32_Premultiplied);

    WallpaperScene scene(integrations);
    const QRegion everything = scene.update(sources, QSizeF(points));
    // The background replaces every pixel unless the last row or column is
    // only partly covered.
    const bool wholePixels = pixels.width() == std::floor(pixels.width()) &&
                             pixels.height() == std::floor(pixels.height());
    if (!scene.drawsBackground() || !wholePixels)
        image.fill(Qt::transparent);
    {
        // A painter never scales down by the image's ratio, only up: below
        // one the scale is its own transform.
        if (dpr >= 1)
            image.setDevicePixelRatio(dpr);
        QPainter painter(&image);
        if (dpr < 1)
            painter.scale(dpr, dpr);
        scene.paint(painter, everything);
    }
    image.setDevicePixelRatio(dpr);
    return image;
}

bool saveWallpaperPng(const QImage& image, const QString& path, QString* error) {
    QImageWriter writer(path, "png");
    if (writer.write(image))
        return true;
    if (error)
        *error = writer.errorString();
    return false;
}

}  // namespace tesk
