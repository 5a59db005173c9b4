/*
 * Turns symbol names into tinted, anti-aliased icon images. A fixed table maps each symbol to a
 * bundled SVG resource. IconLibrary loads and whitens that SVG once per symbol, and renderIcon
 * rasterises it at an exact pixel size with the requested stroke and colour. A process-wide
 * ImageCache, keyed by every input, holds the results. IconView sizes the icon from its point size
 * and paints it centred in its frame at the painter's device scale, so the image is rendered at
 * the resolution it is shown.
 */
#include "wallpaper/Icons.h"

#include "wallpaper/ImageCache.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace tesk {

namespace {

// Symbol names used by the wallpaper's texts and cards, and the Tabler icon drawn for each.
const std::vector<std::pair<QString, QString>>& symbolTable() {
    // Built once, on first use, from the literal rows. Several symbols may share one file, such as
    // the filled and outlined clouds.
    static const std::vector<std::pair<QString, QString>> table = [] {
        const std::pair<const char*, const char*> rows[] = {
            // Day and schedule.
            {"clock", "clock"},
            {"clock.arrow.circlepath", "history"},
            {"calendar", "calendar"},
            {"calendar.badge.clock", "calendar-time"},
            {"checklist", "list-check"},
            {"circle", "circle"},
            {"sunset", "sunset"},
            {"aqi.medium", "wind"},
            {"globe.americas", "world"},
            {"globe", "globe"},
            {"location.slash", "map-pin-off"},
            {"book.closed", "book"},
            {"quote.bubble", "quote"},
            // Weather conditions, by day and by night.
            {"sun.max.fill", "sun"},
            {"moon.stars.fill", "moon-stars"},
            {"moon.stars", "moon-stars"},
            {"cloud.sun.fill", "haze"},
            {"cloud.sun", "haze"},
            {"cloud.moon.fill", "haze-moon"},
            {"cloud.fill", "cloud"},
            {"cloud", "cloud"},
            {"cloud.fog.fill", "cloud-fog"},
            {"cloud.drizzle.fill", "droplet"},
            {"cloud.rain.fill", "cloud-rain"},
            {"cloud.snow.fill", "cloud-snow"},
            {"cloud.heavyrain.fill", "umbrella"},
            {"cloud.bolt.fill", "cloud-bolt"},
            {"cloud.bolt.rain.fill", "cloud-storm"},
            // Apps and rhythm.
            {"app.dashed", "app-window"},
            {"star", "star"},
            {"keyboard", "keyboard"},
            {"arrow.left.arrow.right", "arrows-left-right"},
            {"cursorarrow.motionlines", "pointer"},
            {"chart.bar", "chart-bar"},
            {"chart.bar.fill", "chart-bar"},
            {"waveform.path.ecg", "activity-heartbeat"},
            // Desktop.
            {"menubar.dock.rectangle", "layout-bottombar"},
            {"camera.viewfinder", "screenshot"},
            {"photo", "photo"},
            {"doc.text", "file-text"},
            {"archivebox", "archive"},
            {"play.rectangle", "movie"},
            {"folder", "folder"},
            {"doc", "file"},
            // Machine and devices.
            {"battery.100", "battery-4"},
            {"battery.75", "battery-3"},
            {"cpu", "cpu"},
            {"memorychip", "cpu-2"},
            {"internaldrive", "server"},
            {"wifi", "wifi"},
            {"powercord", "plug"},
            {"airpodspro", "device-airpods"},
            {"magicmouse", "mouse"},
            {"rectangle.and.hand.point.up.left", "hand-click"},
            {"pencil", "pencil"},
            // Integrations.
            {"creditcard", "credit-card"},
            {"creditcard.circle", "credit-card"},
            {"person.badge.plus", "user-plus"},
            {"person.2", "users"},
            {"repeat", "repeat"},
            {"banknote", "cash-banknote"},
            {"hourglass", "hourglass"},
            {"arrow.triangle.pull", "git-pull-request"},
            {"shippingbox", "package"},
            {"chevron.left.forwardslash.chevron.right", "code"},
            {"square.grid.3x3.fill", "grid-dots"},
            {"puzzlepiece.extension", "puzzle"},
            {"chart.line.uptrend.xyaxis", "chart-line"},
            {"chart.xyaxis.line", "chart-line"},
            {"cart", "shopping-cart"},
            {"bag", "shopping-bag"},
            {"brain", "brain"},
            {"sparkles", "sparkles"},
            {"building.2", "building"},
            {"rosette", "rosette"},
            {"link", "link"},
            {"bitcoinsign.circle", "currency-bitcoin"},
            {"flame", "flame"},
            {"bubble.left", "message"},
            {"bubble.left.and.bubble.right", "message"},
            {"p.circle", "circle-letter-p"},
            {"bolt.circle", "bolt"},
            {"triangle", "triangle"},
            {"dot.radiowaves.up.forward", "rss"},
            {"chevron.forward", "chevron-right"},
            {"chevron.left", "chevron-left"},
            {"plus.circle", "circle-plus"},
            {"checkmark.circle", "circle-check"},
            {"xmark.circle", "circle-x"},
            {"slash.circle", "circle-off"},
            // Settings.
            {"gearshape", "settings"},
            {"info.circle", "info-circle"},
            {"line.3.horizontal", "menu-2"},
            {"chevron.up", "chevron-up"},
            {"chevron.down", "chevron-down"},
            {"square.grid.2x2", "layout-grid"},
            {"rectangle.3.group", "layout-dashboard"},
            {"doc.plaintext", "license"},
            {"arrow.down.circle", "circle-arrow-down"},
            {"lifepreserver", "lifebuoy"},
            {"power", "power"},
            {"display.2", "device-desktop"},
            {"squares.below.rectangle", "stack-2"},
            {"paintpalette", "palette"},
            {"ruler", "ruler"},
            {"number", "hash"},
            {"eye.slash", "eye-off"},
            {"pawprint", "paw"},
            {"location", "map-pin"},
            // The settings' access checks.
            {"checkmark.circle.fill", "circle-check"},
            {"key", "key"},
            {"lock.shield", "shield-lock"},
            {"lock.keyhole", "lock"},
            {"checkmark.seal", "rosette-discount-check"},
            {"arrow.up.right.square", "external-link"},
            {"chevron.right", "chevron-right"},
        };
        // Each row becomes a resource path, so clock maps to :/tesk/icons/clock.svg.
        std::vector<std::pair<QString, QString>> result;
        for (const auto& [symbol, file] : rows)
            result.emplace_back(QString::fromLatin1(symbol),
                                QStringLiteral(":/tesk/icons/%1.svg").arg(QLatin1String(file)));
        return result;
    }();
    return table;
}

// Drawn for any symbol absent from the table.
const QString fallbackFile = QStringLiteral(":/tesk/icons/circle.svg");

// The icons are drawn on a 24-unit grid; these strokes give a light and a regular line.
qreal strokeWidth(IconWeight weight) {
    // Both are thinner than the width 2 that renderIcon looks for in the SVG text.
    return weight == IconWeight::light ? 1.5 : 1.75;
}

}  // namespace

// A linear scan in table order: the first matching name wins, and an unknown name gives nothing.
std::optional<QString> iconFile(QStringView symbol) {
    for (const auto& [name, file] : symbolTable()) {
        if (name == symbol)
            return file;
    }
    return std::nullopt;
}

const std::vector<std::pair<QString, QString>>& iconTable() {
    return symbolTable();
}

// Cached by symbol, so an unknown symbol stores the fallback outline under its own name. A file
// that cannot be opened yields an empty array, which is cached too and later renders as a fully
// transparent image.
QByteArray IconLibrary::svgFor(const QString& symbol) {
    auto found = svgs_.find(symbol);
    if (found != svgs_.end())
        return *found;
    QFile file(iconFile(symbol).value_or(fallbackFile));
    QByteArray svg = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Drawn white, then tinted, so one outline serves every colour.
    svg.replace("currentColor", "#ffffff");
    svgs_.insert(symbol, svg);
    return svg;
}

namespace {

// Every icon drawn in the process, shared by all scenes and the settings.
ImageCache& renderedIcons() {
    // Created on the first call and shared for the life of the process.
    static ImageCache cache(QStringLiteral("icons"), 2 * 1024 * 1024);
    return cache;
}

// svg arrives by value, so this substitution leaves the library's stored copy unchanged. Only the
// exact text stroke-width="2" is replaced: a light icon gets 1.5 and a regular one 1.75, and any
// other width stays as drawn.
QImage renderIcon(QByteArray svg, int pixels, IconWeight weight, const QColor& color) {
    svg.replace("stroke-width=\"2\"",
                QByteArray("stroke-width=\"") + QByteArray::number(strokeWidth(weight)) + "\"");
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that it is finished with the image before the
        // image is returned.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(svg);
        if (renderer.isValid())
            renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        // SourceIn keeps the alpha of the white outline and replaces its colour, so any colour, a
        // translucent one included, tints the shape exactly. Pixels where nothing was drawn stay
        // transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    return image;
}

}  // namespace

QImage IconLibrary::image(const QString& symbol, int pixels, IconWeight weight,
                          const QColor& color) {
    // Sizes are held to 1 through 1024 pixels before they enter the key, so requests for 0 and
    // 4000 are cached as 1 and 1024.
    pixels = std::clamp(pixels, 1, 1024);
    ContentKey key;
    // Every input that changes the pixels is in the key, so requests differing only in colour or
    // weight never share an image.
    key.add(symbol).add(pixels).add(static_cast<int>(weight)).add(color);
    return renderedIcons().obtain(
        key.bytes(), [&] { return renderIcon(svgFor(symbol), pixels, weight, color); });
}

// Measures the length of the transformed x unit vector, which stays correct under rotation. A 2x
// scale turned by 90 degrees has m11 0 and m12 2, which still gives 2. A degenerate or non-finite
// transform counts as 1.
qreal deviceScale(const QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    const qreal scale = std::hypot(t.m11(), t.m12());
    return std::isfinite(scale) && scale > 0 ? scale : 1;
}

IconView::IconView(IconLibrary& library, QString symbol, int size, QColor color, qreal boxWidth,
                   IconWeight weight)
    : library_(library),
      symbol_(std::move(symbol)),
      size_(std::max(size, 1)),
      color_(color),
      boxWidth_(sanitizedLength(boxWidth)),
      weight_(weight) {}

// For size 16 this is round(18.4) = 18 points.
qreal IconView::side() const {
    // A symbol set in a font of size s stands a little taller than s.
    return std::round(size_ * 1.15);
}

// The proposed width is ignored, and the box is never narrower than the icon itself.
QSizeF IconView::naturalSize(ProposedWidth) const {
    return {std::max(boxWidth_, side()), side()};
}

// The square is centred in the frame, and its pixel count rounds up at the device scale. An
// 18-point side asks for 27 pixels at scale 1.5 and ceil(22.5) = 23 at 1.25, and the image is then
// scaled smoothly into the 18-point square.
void IconView::paint(QPainter& painter) const {
    const qreal s = side();
    const QRectF target((frame().width() - s) / 2, (frame().height() - s) / 2, s, s);
    const int pixels = static_cast<int>(std::ceil(s * deviceScale(painter)));
    const QImage icon = library_.image(symbol_, pixels, weight_, color_);
    // save and restore keep the smooth-transform hint from carrying over into the caller's later
    // drawing.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, icon);
    painter.restore();
}

// Lists every field that affects painting, under an icon tag, so a change in any of them changes
// the key.
void IconView::addKey(ContentKey& key) const {
    key.add("icon").add(symbol_).add(size_).add(color_).add(boxWidth_).add(
        static_cast<int>(weight_));
}

}  // namespace tesk
