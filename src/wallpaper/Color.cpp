#include "wallpaper/Color.h"

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {
QColor srgb(const QColor& color) {
    const QColor converted = color.toRgb();
    return converted.isValid() ? converted : QColor(Qt::black);
}
}  // namespace

std::optional<QColor> colorFromHex(const QString& text) {
    QString digits = text;
    while (!digits.isEmpty() && (digits.front() == u' ' || digits.front() == u'\t'))
        digits.remove(0, 1);
    while (!digits.isEmpty() && (digits.back() == u' ' || digits.back() == u'\t'))
        digits.chop(1);
    if (digits.startsWith(u'#'))
        digits.remove(0, 1);
    if (digits.size() != 6)
        return std::nullopt;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok || digits.contains(u'+') || digits.contains(u'-'))
        return std::nullopt;
    return QColor::fromRgbF(((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f,
                            (value & 0xFF) / 255.0f);
}

QString hexString(const QColor& color) {
    const QColor c = srgb(color);
    auto channel = [](float v) { return int(std::lround(double(v) * 255.0)); };
    return QStringLiteral("#%1%2%3")
        .arg(channel(c.redF()), 2, 16, QLatin1Char('0'))
        .arg(channel(c.greenF()), 2, 16, QLatin1Char('0'))
        .arg(channel(c.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QColor mix(const QColor& from, const QColor& to, double t) {
    const double f = std::clamp(t, 0.0, 1.0);
    const QColor a = srgb(from);
    const QColor b = srgb(to);
    auto lerp = [f](float x, float y) { return float(x + f * (y - x)); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()),
                            lerp(a.blueF(), b.blueF()));
}

}  // namespace tesk
