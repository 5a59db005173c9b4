#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace tesk {

// "#RRGGBB" or "RRGGBB" (spaces and tabs around allowed), else nothing.
std::optional<QColor> colorFromHex(const QString& text);
// "#RRGGBB", upper case; a colour that is not sRGB-convertible counts as black.
QString hexString(const QColor& color);
// The opaque colour `t` (clamped to 0..1) of the way from `from` to `to`, in sRGB.
QColor mix(const QColor& from, const QColor& to, double t);

}  // namespace tesk
