#pragma once

#include <QColor>
#include <QImage>

namespace tesk {

// Blurs the alpha of `image` (ARGB32 premultiplied) like a Gaussian that ends
// at three times `radius` (three box passes of `radius` across and down, in
// turn, each average rounded down) and tints the result with `color`.
void blurAlpha(QImage& image, int radius, const QColor& color);

}  // namespace tesk
