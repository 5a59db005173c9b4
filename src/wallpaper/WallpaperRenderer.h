#pragma once

// The wallpaper drawn into an image, exactly as a window of that size shows it.

#include "wallpaper/WallpaperScene.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace tesk {

// Largest side of a rendered image, in device pixels.
inline constexpr int maxRenderPixels = 16384;

// The wallpaper of a window `logicalSize` points large at `scale` device
// pixels per point: an image of logicalSize × scale pixels whose device pixel
// ratio is `scale`. Transparent where nothing is drawn in the transparent
// background mode. Sizes below one point count as one; the scale is kept
// within 0.25 to 8 and the image within maxRenderPixels on each side.
QImage renderWallpaper(const WallpaperSources& sources, const QSize& logicalSize, qreal scale,
                       IntegrationViews* integrations = nullptr);

// Writes `image` as a PNG file; on failure returns false and says why in `error`.
bool saveWallpaperPng(const QImage& image, const QString& path, QString* error);

}  // namespace tesk
