#include "wallpaper/TextView.h"

#include "wallpaper/ImageCache.h"
#include "wallpaper/WallpaperFonts.h"

#include <QGlyphRun>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <optional>

namespace tesk {

namespace {

// Room left for rounding when text laid out at a width is laid out again at
// the width it reported.
constexpr qreal widthTolerance = 0.01;

// The longest texts kept: far more than fits in any widget.
constexpr qsizetype oneLineLimit = 1000;
constexpr qsizetype wrappedLimit = 6000;

struct ShapedText {
    QFont font;
    QString text;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool operator==(const ShapedText&) const = default;
};

size_t qHash(const ShapedText& shaped, size_t seed = 0) {
    return qHashMulti(seed, shaped.font, shaped.text, shaped.direction);
}

// Shaping results by font and text, kept for the whole process: every
// rebuilt widget measures and draws the same texts again.
template <typename Value>
class ShapeMemo final : public ForgettableCache {
public:
    explicit ShapeMemo(QString name) : ForgettableCache(std::move(name)) {}

    template <typename Shape>
    Value get(ShapedText key, Shape shape) {
        {
            QMutexLocker lock(&mutex_);
            const auto known = values_.constFind(key);
            if (known != values_.constEnd())
                return *known;
        }
        Value value = shape();
        QMutexLocker lock(&mutex_);
        if (values_.size() >= 2048)
            values_.clear();
        values_.insert(std::move(key), value);
        return value;
    }

    qsizetype count() const override {
        QMutexLocker lock(&mutex_);
        return values_.size();
    }

    void forget() override {
        QMutexLocker lock(&mutex_);
        values_.clear();
    }

private:
    mutable QMutex mutex_;
    QHash<ShapedText, Value> values_;
};

qreal advanceOf(const QFont& font, const QFontMetricsF& metrics, const QString& text) {
    static ShapeMemo<qreal> advances(QStringLiteral("text advances"));
    return advances.get({font, text}, [&] { return metrics.horizontalAdvance(text); });
}

// One line's glyphs, placed left to right from the line's top-left corner.
struct LineGlyphs {
    QList<QGlyphRun> runs;
    qreal ascent = 0;
};

// Laid out as QPainter::drawText lays out a line in that direction.
LineGlyphs shapeLine(const ShapedText& shaped) {
    QTextLayout layout(shaped.text, shaped.font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(shaped.direction);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return {layout.glyphRuns(), line.isValid() ? line.ascent() : 0};
}

LineGlyphs glyphsOf(const ShapedText& text) {
    static ShapeMemo<LineGlyphs> shaped(QStringLiteral("shaped lines"));
    return shaped.get(text, [&] { return shapeLine(text); });
}

// Qt fills glyphs this large as outlines instead of copying them from its
// glyph cache, which costs far more than copying a picture of the text.
bool drawnAsOutlines(const QFont& font, qreal scale) {
    static const int largestCached = [] {
        const int told = qEnvironmentVariableIntValue("QT_MAX_CACHED_GLYPH_SIZE");
        return told > 0 ? told : 64;
    }();
    return font.pixelSize() * scale > largestCached;
}

// Pictures of large texts, each drawn at the fraction of a pixel it is
// shown at, so that copying one blends exactly the pixels filling its
// outlines would.
constexpr qsizetype largestTextPicture = 1024 * 1024;

ImageCache& outlinedTexts() {
    // The clock's text changes every minute: room for the current ones.
    static ImageCache cache(QStringLiteral("large texts"), 2 * largestTextPicture);
    return cache;
}

// Pictures of single large glyphs, each filled as the painter fills it in
// place: at the same distance from the canvas's left edge (how outlines are
// filled depends on it), with the same transform, and only its top moved by
// whole pixels. The clock's digits come back every minute.
ImageCache& glyphPictures() {
    static ImageCache cache(QStringLiteral("large glyphs"), 4 * largestTextPicture);
    return cache;
}

struct PlacedGlyph {
    QGlyphRun glyph;  // one glyph, at its position in the run
    QRect pixels;     // where its ink may fall on the device, with room for antialiasing
};

// The glyphs of `runs` one by one, or nothing when two of them may touch the
// same pixel (filled apart, their shared pixels would blend differently).
std::optional<std::vector<PlacedGlyph>> separateGlyphs(const QList<QGlyphRun>& runs,
                                                       const QPointF& origin,
                                                       const QTransform& device) {
    std::vector<PlacedGlyph> placed;
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
            QGlyphRun one = run;
            one.setGlyphIndexes({indexes[i]});
            one.setPositions({positions[i]});
            const QRectF ink = font.boundingRect(indexes[i]).translated(origin + positions[i]);
            const QRect pixels = device.mapRect(ink).toAlignedRect().adjusted(-2, -2, 2, 2);
            for (const PlacedGlyph& other : placed) {
                if (other.pixels.intersects(pixels))
                    return std::nullopt;
            }
            placed.push_back({std::move(one), pixels});
        }
    }
    return placed;
}

}  // namespace

QString displayableText(const QString& text, qsizetype maxLength, bool keepLineBreaks) {
    QString result = text.left(std::max<qsizetype>(maxLength, 0));
    if (!result.isEmpty() && result.size() < text.size() && result.back().isHighSurrogate())
        result.chop(1);
    // Embedding, override and isolate marks would let a name turn the rest of
    // its sentence around; the text's own letters still set its direction.
    result.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    });
    for (QChar& c : result) {
        const bool lineBreak =
            c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        if (lineBreak && keepLineBreaks)
            c = QChar::LineSeparator;
        else if (lineBreak || c.category() == QChar::Other_Control)
            c = u' ';
    }
    return result;
}

TextView::TextView(QString text, TextStyle style)
    : TextView(std::move(text), std::move(style), {}) {}

TextView::TextView(QString text, TextStyle style, Options options)
    : text_(displayableText(text, options.maxLines == 1 ? oneLineLimit : wrappedLimit,
                            options.maxLines != 1)),
      style_{fontForText(style.font, text_), style.color},
      options_(options),
      metrics_(style_.font) {
    if (options_.maxLines < 0)
        options_.maxLines = 0;
    options_.maxWidth = sanitizedLength(options_.maxWidth);
    if (options_.fixedWidth)
        options_.fixedWidth = sanitizedLength(*options_.fixedWidth);
}

qreal TextView::widthFor(ProposedWidth width) const {
    if (options_.fixedWidth)
        return *options_.fixedWidth;
    return width ? std::min(*width, options_.maxWidth) : options_.maxWidth;
}

qreal TextView::heightFor(int lineCount) const {
    const int lines = std::max(lineCount, 1);
    return metrics_.height() + (lines - 1) * metrics_.lineSpacing();
}

const TextView::Broken& TextView::broken(qreal wrapWidth) const {
    for (const Broken& b : broken_) {
        if (b.wrapWidth == wrapWidth)
            return b;
    }
    if (broken_.size() >= 4)
        broken_.erase(broken_.begin());
    Broken b{wrapWidth, {}, 0};
    b.lines = breakLines(wrapWidth, &b.widest);
    broken_.push_back(std::move(b));
    return broken_.back();
}

QStringList TextView::breakLines(qreal width, qreal* widest) const {
    *widest = 0;
    QStringList lines;
    if (text_.isEmpty())
        return lines;
    QTextLayout layout(text_, style_.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max<qreal>(width, 1));
        if (options_.maxLines > 0 && lines.size() == options_.maxLines - 1) {
            QString rest = text_.mid(line.textStart());
            rest.replace(QChar::LineSeparator, u' ');
            lines << metrics_.elidedText(rest.trimmed(), Qt::ElideRight, width + widthTolerance);
            *widest = std::max(*widest, metrics_.horizontalAdvance(lines.back()));
            break;
        }
        QString piece = text_.mid(line.textStart(), line.textLength());
        piece.replace(QChar::LineSeparator, u' ');
        lines << piece.trimmed();
        *widest = std::max(*widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return lines;
}

qreal TextView::idealWidth() const {
    if (!idealWidth_)
        idealWidth_ = advanceOf(style_.font, metrics_, text_);
    return *idealWidth_;
}

QSizeF TextView::naturalSize(ProposedWidth width) const {
    const qreal available = widthFor(width);
    if (options_.maxLines == 1) {
        // Shaped only when asked: a rebuilt view that turns out unchanged is dropped unmeasured.
        const qreal w = options_.fixedWidth ? available : std::min(idealWidth(), available);
        return {w, heightFor(1)};
    }
    const Broken& b = broken(available);
    const qreal w = options_.fixedWidth ? available : std::min(b.widest, available);
    return {w, heightFor(static_cast<int>(b.lines.size()))};
}

void TextView::layout(const QSizeF& size) {
    if (options_.maxLines == 1) {
        // A text that fits is kept whole, as eliding it would keep it.
        const qreal room = size.width() + widthTolerance;
        lines_ = {idealWidth() <= room ? text_ : metrics_.elidedText(text_, Qt::ElideRight, room)};
        return;
    }
    // Reuse the breaks measured at the narrowest wrap width whose lines fit
    // the placed width, so the drawn lines are the measured ones.
    const Broken* best = nullptr;
    for (const Broken& b : broken_) {
        if (b.widest <= size.width() + widthTolerance && b.wrapWidth >= size.width() &&
            (!best || b.wrapWidth < best->wrapWidth))
            best = &b;
    }
    lines_ = best ? best->lines : broken(size.width()).lines;
}

void TextView::paint(QPainter& painter) const {
    if (!paintPicture(painter))
        paintGlyphs(painter);
}

void TextView::paintGlyphs(QPainter& painter, Canvas canvas) const {
    painter.setFont(style_.font);
    painter.setPen(style_.color);
    qreal baseline = metrics_.ascent();
    for (const QString& line : lines_) {
        const LineGlyphs glyphs = glyphsOf({style_.font, line, painter.layoutDirection()});
        const QPointF origin(0, baseline - glyphs.ascent);
        if (canvas != Canvas::clear || !paintGlyphPictures(painter, glyphs.runs, origin)) {
            for (const QGlyphRun& run : glyphs.runs)
                painter.drawGlyphRun(origin, run);
        }
        baseline += metrics_.lineSpacing();
    }
}

bool TextView::paintGlyphPictures(QPainter& painter, const QList<QGlyphRun>& runs,
                                  const QPointF& origin) const {
    const QTransform t = painter.deviceTransform();
    const qreal scale = t.m11();
    const qreal ratio = painter.device()->devicePixelRatio();
    if (t.type() > QTransform::TxScale || t.m22() != scale || !(scale > 0) ||
        1 / ratio * ratio != 1 || !drawnAsOutlines(style_.font, scale) || painter.hasClipping() ||
        painter.opacity() != 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const std::optional<std::vector<PlacedGlyph>> glyphs = separateGlyphs(runs, origin, t);
    if (!glyphs)
        return false;
    ContentKey common;
    common.add(style_.font.toString()).add(style_.color).add(scale).add(t.dx());
    common.add(static_cast<int>(painter.renderHints())).add(origin.x()).add(origin.y());
    for (const PlacedGlyph& placed : *glyphs) {
        const QRect& pixels = placed.pixels;
        if (pixels.right() < 0 ||
            qsizetype(pixels.right() + 1) * pixels.height() * 4 > largestTextPicture)
            return false;
    }
    for (const PlacedGlyph& placed : *glyphs) {
        const QRect& pixels = placed.pixels;
        // The glyph's transform on a canvas whose top is the picture's.
        const QTransform canvasTransform(scale, 0, 0, scale, t.dx(), t.dy() - pixels.top());
        ContentKey key = common;
        key.add(static_cast<int>(placed.glyph.glyphIndexes().front()));
        key.add(placed.glyph.positions().front().x()).add(placed.glyph.positions().front().y());
        key.add(canvasTransform.dy()).add(pixels.left()).add(pixels.width()).add(pixels.height());
        const QImage picture = glyphPictures().obtain(key.bytes(), [&] {
            const QSize canvas(pixels.right() + 1, pixels.height());
            return drawnPicture(canvas, painter, canvasTransform,
                                [&](QPainter& glyphCanvas) {
                                    glyphCanvas.setFont(style_.font);
                                    glyphCanvas.setPen(style_.color);
                                    glyphCanvas.drawGlyphRun(origin, placed.glyph);
                                })
                .copy(pixels.left(), 0, pixels.width(), pixels.height());
        });
        copyPicture(painter, picture, pixels.topLeft());
    }
    return true;
}

QRectF TextView::inkBounds() const {
    QRectF ink;
    qreal baseline = metrics_.ascent();
    for (const QString& line : lines_) {
        ink |= metrics_.boundingRect(line).translated(0, baseline);
        baseline += metrics_.lineSpacing();
    }
    return ink;
}

bool TextView::paintPicture(QPainter& painter) const {
    const QTransform t = painter.deviceTransform();
    const qreal scale = t.m11();
    // The picture is copied with no transform left; that needs the device's
    // own ratio to be undone exactly.
    const qreal ratio = painter.device()->devicePixelRatio();
    if (lines_.isEmpty() || t.type() > QTransform::TxScale || t.m22() != scale || !(scale > 0) ||
        1 / ratio * ratio != 1 || !drawnAsOutlines(style_.font, scale))
        return false;
    // Antialiasing reaches a pixel past the ink. How outlines are filled
    // depends on their distance from the image's left edge, so the picture
    // starts at the device's left edge.
    QRect pixels = t.mapRect(inkBounds()).toAlignedRect().adjusted(-2, -2, 2, 2);
    pixels.setLeft(0);
    if (pixels.isEmpty() || qsizetype(pixels.width()) * pixels.height() * 4 > largestTextPicture)
        return false;
    // The view's origin inside the picture: a whole number of pixels from where it is on the
    // device.
    const QPointF origin(t.dx(), t.dy() - pixels.top());
    ContentKey key;
    addKey(key);
    key.add(lines_.join(u'\n')).add(scale).add(origin.x()).add(origin.y());
    key.add(pixels.width()).add(pixels.height()).add(static_cast<int>(painter.renderHints()));
    key.add(static_cast<int>(painter.layoutDirection()));
    const QImage picture = outlinedTexts().obtain(key.bytes(), [&] {
        return drawnPicture(pixels.size(), painter,
                            QTransform(scale, 0, 0, scale, origin.x(), origin.y()),
                            [&](QPainter& canvas) {
                                canvas.setLayoutDirection(painter.layoutDirection());
                                paintGlyphs(canvas, Canvas::clear);
                            });
    });
    copyPicture(painter, picture, pixels.topLeft());
    return true;
}

QMarginsF TextView::overflow() const {
    // Side bearings, and the slant of italics, may put ink a little past the advance.
    const qreal size = style_.font.pixelSize();
    const qreal side = size * (style_.font.italic() ? 0.3 : 0.1);
    return {side, 0, side, 0};
}

void TextView::addKey(ContentKey& key) const {
    key.add("text").add(text_).add(style_.font.toString()).add(style_.color);
    key.add(options_.maxLines).add(options_.maxWidth).add(options_.fixedWidth.value_or(-1));
}

}  // namespace tesk
