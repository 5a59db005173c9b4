#pragma once

// A small retained view layer on QPainter. A view reports its natural size
// for an optional proposed width, is placed by its parent at a frame, and
// paints itself in its own coordinates (origin at the frame's top-left
// corner). Views are immutable once built: their sizes and text layouts are
// cached, and a content key tells whether two views would draw alike.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace tesk {

// Everything that decides how a view looks, written out so that two views
// compare equal exactly when they would draw the same pixels at the same size.
class ContentKey {
public:
    ContentKey& add(QStringView text);
    ContentKey& add(const QString& text) { return add(QStringView(text)); }
    ContentKey& add(const char* tag);
    ContentKey& add(double number);
    ContentKey& add(int number);
    ContentKey& add(const QColor& color);
    const QByteArray& bytes() const { return bytes_; }
    bool operator==(const ContentKey& other) const { return bytes_ == other.bytes_; }

private:
    QByteArray bytes_;
};

// A width offered by the parent, or nothing when the view may take its ideal width.
using ProposedWidth = std::optional<qreal>;

class View {
public:
    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual ~View() = default;

    // The view's natural size for the proposed width; never negative, never NaN.
    QSizeF measure(ProposedWidth width) const;
    // Puts the view at `frame`, in its parent's coordinates, and lays out its children.
    void place(const QRectF& frame);
    const QRectF& frame() const { return frame_; }

    // Draws the view in its own coordinates, within its frame's size (plus overflow()).
    virtual void paint(QPainter& painter) const = 0;
    // How far the drawing may reach beyond the frame on each side (shadows).
    virtual QMarginsF overflow() const { return {}; }
    // Appends everything that decides how the view looks.
    virtual void addKey(ContentKey& key) const = 0;
    // The views this one draws, in order, when it draws nothing of its own;
    // empty for a view that draws.
    virtual std::vector<const View*> parts() const { return {}; }

    ContentKey contentKey() const;

protected:
    virtual QSizeF naturalSize(ProposedWidth width) const = 0;
    // Lays out children inside a frame of `size`.
    virtual void layout(const QSizeF& size) { (void)size; }

    // Draws a child at its frame.
    static void paintChild(QPainter& painter, const View& child);

private:
    struct Measured {
        ProposedWidth width;
        QSizeF size;
    };
    mutable std::vector<Measured> measured_;
    QRectF frame_;
};

using ViewPtr = std::unique_ptr<View>;
using Views = std::vector<ViewPtr>;

// Where `now` draws differently from `before`, two views placed in the same
// parent whose origin is at `origin`: in points, rounded outwards. Views that
// only arrange parts, at the same frame, are compared part by part, so a
// changed text repaints that text; anything else covers both views whole.
QRegion changedArea(const View& now, const View& before, QPointF origin = {});

// A transparent picture `size` pixels large with `draw` painted on it through
// `transform`, with the render hints of `like`: copied onto `like`'s device
// it blends exactly the pixels drawing there would, where nothing else lies
// under the drawing.
QImage drawnPicture(const QSize& size, const QPainter& like, const QTransform& transform,
                    const std::function<void(QPainter&)>& draw);
// Copies `picture` onto the painter's device with its top-left corner at the
// device pixel `at`, whatever the painter's transform.
void copyPicture(QPainter& painter, const QImage& picture, const QPoint& at);

// The views of `views`, for View::parts().
std::vector<const View*> partsOf(const Views& views);

// A finite, non-negative length; anything else is 0.
qreal sanitizedLength(qreal value);

}  // namespace tesk
