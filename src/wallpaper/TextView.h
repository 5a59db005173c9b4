#pragma once

#include "wallpaper/View.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QStringList>

namespace tesk {

struct TextStyle {
    QFont font;
    QColor color;
};

// A text in one style, leading-aligned. One line, cut at the end with an
// ellipsis, or wrapped at word boundaries onto at most `maxLines` lines, the
// last of which ends in an ellipsis when text is left over.
class TextView : public View {
public:
    struct Options {
        int maxLines = 1;
        // The widest the text grows when no width is proposed; also the width
        // it wraps at then.
        qreal maxWidth = 520;
        // Always this wide, whatever the proposal.
        std::optional<qreal> fixedWidth;

        static Options oneLine(qreal maxWidth = 520) { return {1, maxWidth, std::nullopt}; }
        static Options wrapping(int maxLines, qreal maxWidth = 520) {
            return {maxLines, maxWidth, std::nullopt};
        }
        static Options fixed(qreal width, int maxLines = 1) { return {maxLines, width, width}; }
    };

    TextView(QString text, TextStyle style);
    TextView(QString text, TextStyle style, Options options);

    void paint(QPainter& painter) const override;
    // What lies under the text where it is drawn: anything, or nothing yet
    // (a fresh transparent canvas, on which large glyphs that touch no other
    // glyph's pixels come from kept pictures of each).
    enum class Canvas { any, clear };
    // Draws the glyphs themselves, never from a kept picture of the whole
    // text (for a picture that is kept itself).
    void paintGlyphs(QPainter& painter, Canvas canvas = Canvas::any) const;
    QMarginsF overflow() const override;
    void addKey(ContentKey& key) const override;

    const QString& text() const { return text_; }
    // The lines drawn at the placed width (for tests and the layout of rows).
    const QStringList& drawnLines() const { return lines_; }
    qreal lineHeight() const { return metrics_.height(); }
    qreal ascent() const { return metrics_.ascent(); }

protected:
    QSizeF naturalSize(ProposedWidth width) const override;
    void layout(const QSizeF& size) override;

private:
    struct Broken {
        qreal wrapWidth = 0;
        QStringList lines;
        qreal widest = 0;
    };
    qreal widthFor(ProposedWidth width) const;
    // The one-line advance of the whole text.
    qreal idealWidth() const;
    const Broken& broken(qreal wrapWidth) const;
    QStringList breakLines(qreal width, qreal* widest) const;
    qreal heightFor(int lineCount) const;
    // Large texts are drawn from a kept picture of them; false when this one is not.
    bool paintPicture(QPainter& painter) const;
    // Draws the glyphs of `runs` from kept pictures of each; false when they cannot be.
    bool paintGlyphPictures(QPainter& painter, const QList<QGlyphRun>& runs,
                            const QPointF& origin) const;
    QRectF inkBounds() const;

    QString text_;
    TextStyle style_;
    Options options_;
    QFontMetricsF metrics_;
    mutable std::optional<qreal> idealWidth_;
    mutable std::vector<Broken> broken_;
    QStringList lines_;
};

// Texts from outside (names, titles, quotes) made safe to lay out: control
// characters become spaces (line breaks too, unless `keepLineBreaks`), and
// text beyond `maxLength` characters, which could never be shown, is dropped.
QString displayableText(const QString& text, qsizetype maxLength, bool keepLineBreaks = false);

}  // namespace tesk
