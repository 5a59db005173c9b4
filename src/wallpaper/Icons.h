#pragma once

// Symbols of the wallpaper, drawn from the bundled Tabler outline icons
// (assets/icons, MIT licence beside them). The texts name symbols with dotted
// names ("wifi", "cloud.rain.fill"); one table maps each to its icon file.

#include "wallpaper/View.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <utility>
#include <vector>

namespace tesk {

// The resource path of the icon drawn for `symbol`, or nothing when the table lacks it.
std::optional<QString> iconFile(QStringView symbol);
// Every symbol name with its resource path, in table order.
const std::vector<std::pair<QString, QString>>& iconTable();

enum class IconWeight { light, regular };

// Icons rendered for reuse, one per symbol, pixel size, weight and colour;
// the rendered images are shared by every library of the process.
class IconLibrary {
public:
    // `symbol` drawn in a square of `pixels` device pixels; an unknown symbol draws as a circle.
    QImage image(const QString& symbol, int pixels, IconWeight weight, const QColor& color);

private:
    QByteArray svgFor(const QString& symbol);

    QHash<QString, QByteArray> svgs_;
};

// A symbol centred in a box `boxWidth` wide and as tall as the symbol.
class IconView : public View {
public:
    IconView(IconLibrary& library, QString symbol, int size, QColor color, qreal boxWidth,
             IconWeight weight = IconWeight::light);

    void paint(QPainter& painter) const override;
    void addKey(ContentKey& key) const override;
    // The side of the symbol's square, in points.
    qreal side() const;

protected:
    QSizeF naturalSize(ProposedWidth width) const override;

private:
    IconLibrary& library_;
    QString symbol_;
    int size_;
    QColor color_;
    qreal boxWidth_;
    IconWeight weight_;
};

// The scale from the painter's coordinates to device pixels.
qreal deviceScale(const QPainter& painter);

}  // namespace tesk
