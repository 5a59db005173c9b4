/*
 * Draws a cat, dog, monkey, turtle or rabbit with a QPainter, in units of the pet's height, from a
 * pose that blends standing, sitting and sleeping key figures and adds walking, breathing,
 * blinking and tail motion. draw() sets up the origin, mirror, bob and squash, then paints far
 * parts before near ones: legs, tail, body or shell, haunch, legs again, head and sleep letters.
 * Every shape passes through fillShape, strokeShape or clipToShape, which take it to device pixels
 * before Qt flattens it and record its reach in the thread-local drawnBounds. renderPetCanvas
 * paints one pose into a transparent image. ArtistCache keeps one artist for the last kind and
 * accent asked for.
 */
#include "pet/PetArtist.h"

#include "wallpaper/Color.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tesk {

namespace {

constexpr double pi = std::numbers::pi;

double degrees(double radians) {
    return radians * 180.0 / pi;
}

QColor rgb(double r, double g, double b) {
    return QColor::fromRgbF(float(r), float(g), float(b));
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

const QColor white = rgb(1, 1, 1);
const QColor black = rgb(0, 0, 0);

// Every double in Figure that Figure::mix blends. A Figure field left out of this list is copied
// unchanged from the first figure.
constexpr std::array<double PetArtist::Figure::*, 27> figureFields{
    &PetArtist::Figure::bodyX,          &PetArtist::Figure::bodyY,
    &PetArtist::Figure::bodyRadiusX,    &PetArtist::Figure::bodyRadiusY,
    &PetArtist::Figure::bodyTilt,       &PetArtist::Figure::headX,
    &PetArtist::Figure::headY,          &PetArtist::Figure::headRadius,
    &PetArtist::Figure::frontHipX,      &PetArtist::Figure::frontHipY,
    &PetArtist::Figure::hindHipX,       &PetArtist::Figure::hindHipY,
    &PetArtist::Figure::frontLegLength, &PetArtist::Figure::hindLegLength,
    &PetArtist::Figure::legWidth,       &PetArtist::Figure::haunchOpacity,
    &PetArtist::Figure::haunchX,        &PetArtist::Figure::haunchY,
    &PetArtist::Figure::haunchRadius,   &PetArtist::Figure::legSwing,
    &PetArtist::Figure::tailBaseX,      &PetArtist::Figure::tailBaseY,
    &PetArtist::Figure::tailControlX,   &PetArtist::Figure::tailControlY,
    &PetArtist::Figure::tailTipX,       &PetArtist::Figure::tailTipY,
    &PetArtist::Figure::headTilt,
};

// Walking bob, in pet heights.
double bobAmplitude(PetKind kind) {
    // Indexed by the enum's value, so the order must follow PetKind. A zero entry leaves that kind
    // without a walking bob.
    static constexpr std::array<double, 5> bob{0.018, 0.025, 0.035, 0.006, 0};
    return bob[std::size_t(kind)];
}

struct EyeGeometry {
    double size;      // radius, in head radii
    double forward;   // x, in head radii
    double raise;     // y, in head radii
    double farShift;  // how far the far eye sits behind, in head radii at full turn
};

EyeGeometry eyeGeometry(PetKind kind) {
    static constexpr std::array<EyeGeometry, 5> eyes{{
        {0.16, 0.42, -0.22, 0.75},
        {0.16, 0.42, -0.22, 0.75},
        {0.145, 0.3, -0.17, 0.58},
        {0.16, 0.3, -0.15, 0.75},
        {0.14, 0.42, -0.22, 0.75},
    }};
    // Indexed by the enum's value like the bob table, so its order must follow PetKind too.
    return eyes[std::size_t(kind)];
}

// QPainter flattens and strokes a shape in the coordinates it is handed; at
// the scales the pet is drawn with (one unit is its height) that costs several
// times what the same shape costs in device pixels. Every shape is therefore
// taken to device pixels first, and its brush with it.
// Where the shapes of the frame being drawn on this thread reach, in device
// pixels; null when nobody asks.
thread_local QRectF* drawnBounds = nullptr;

// A no-op unless a draw() call on this thread passed a rectangle to collect into.
void noteDrawn(const QRectF& deviceRect) {
    if (drawnBounds)
        *drawnBounds |= deviceRect;
}

// From the painter's coordinates to the device pixels of what it paints on.
// deviceTransform() without its last move: inside a window that move is the
// offset of a child widget in the window, which the painter adds again to
// whatever it draws, and the pet would land that far off.
QTransform toDevicePixels(const QPainter& p) {
    // The combined transform takes pet coordinates to logical ones. Multiplying its inverse by the
    // device transform leaves only what comes after the world transform: the pixel ratio plus the
    // widget's offset in the window.
    const QTransform full = p.deviceTransform();
    bool invertible = false;
    const QTransform afterWorld = p.combinedTransform().inverted(&invertible) * full;
    // A combined transform that cannot be inverted, such as one scaled by zero, leaves the full
    // device transform in use, offset included.
    if (!invertible)
        return full;
    // Only the translation of that remainder is taken off, so the pixel ratio stays in. For
    // example, a child widget at (40, 30) in its window has those 40 and 30 removed.
    return full * QTransform::fromTranslate(-afterWorld.dx(), -afterWorld.dy());
}

// Keeps a fillShape or strokeShape call in device pixels for its lifetime and puts the caller's
// world transform back at the end of its scope. Copying is deleted, so the restore happens exactly
// once.
class DeviceSpace {
public:
    // While it lives, the painter draws in device pixels.
    explicit DeviceSpace(QPainter& p)
        : p_(p), world_(p.worldTransform()), toDevice_(toDevicePixels(p)) {
        // A painter without a device is treated as ratio 1.
        const double ratio = p.device() ? p.device()->devicePixelRatio() : 1.0;
        // The painter multiplies by the device's pixel ratio itself, so scaling by its inverse
        // makes the coordinates handed over equal device pixels. At ratio 2, a point given as 40
        // becomes 20 here and 40 again on the device.
        p.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    }
    ~DeviceSpace() { p_.setWorldTransform(world_); }
    DeviceSpace(const DeviceSpace&) = delete;
    DeviceSpace& operator=(const DeviceSpace&) = delete;

    const QTransform& toDevice() const { return toDevice_; }

private:
    QPainter& p_;
    QTransform world_;
    // Computed before the world transform is replaced, since afterwards the painter no longer
    // knows where the pet's coordinates lead.
    QTransform toDevice_;
};

void fillShape(QPainter& p, const QPainterPath& path, const QBrush& brush) {
    const DeviceSpace device(p);
    QBrush deviceBrush = brush;
    // A gradient is laid out in the path's own coordinates, so it must follow the path to device
    // pixels. Solid brushes need no mapping.
    if (brush.gradient())
        deviceBrush.setTransform(brush.transform() * device.toDevice());
    const QPainterPath devicePath = device.toDevice().map(path);
    // The control-point rectangle encloses the shape, curves included, and is cheap to compute; it
    // may reach a little past the painted pixels.
    noteDrawn(devicePath.controlPointRect());
    p.setPen(Qt::NoPen);
    p.setBrush(deviceBrush);
    p.drawPath(devicePath);
}

// Narrows the clip to `path`, which is taken to device pixels like a shape.
void clipToShape(QPainter& p, const QPainterPath& path) {
    // Repeats DeviceSpace's steps by hand. The clip keeps its device-pixel place after the world
    // transform is restored, so callers bracket it with save() and restore() to lift it.
    const QTransform world = p.worldTransform();
    const QTransform toDevice = toDevicePixels(p);
    const double ratio = p.device() ? p.device()->devicePixelRatio() : 1.0;
    p.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    p.setClipPath(toDevice.map(path), Qt::IntersectClip);
    p.setWorldTransform(world);
}

// Where the transform only moves, turns, mirrors and scales evenly (to a
// tenth of a pixel over the pen's width), the pen is widened and the stroke
// drawn in device pixels. A squashed pet has its outline built where it is
// drawn, and filled.
void strokeShape(QPainter& p, const QPainterPath& path, const QPen& pen) {
    const QTransform t = toDevicePixels(p);
    // Lengths of the images of the x and y unit vectors. hypot ignores sign, so the mirror from a
    // pet facing left still counts as an even scale.
    const double scaleX = std::hypot(t.m11(), t.m12());
    const double scaleY = std::hypot(t.m21(), t.m22());
    // Cosine of the angle between those images. It is 0 for a plain rotation and grows with shear;
    // a zero-length axis is treated as fully sheared.
    const double cosine = scaleX > 0 && scaleY > 0
                              ? (t.m11() * t.m21() + t.m12() * t.m22()) / (scaleX * scaleY)
                              : 1.0;
    const double width = pen.widthF();
    // The test is in device pixels across the pen. Unsquashed at height 100, both scales are 100
    // and the pen is stroked directly. Squash 1 gives scales 110 and 90, and a 0.035 pen differs
    // by 0.7 px, so its outline is built instead.
    if (t.type() < QTransform::TxProject && std::abs(scaleX - scaleY) * width <= 0.1 &&
        std::abs(cosine) * width * scaleX <= 0.1) {
        const DeviceSpace device(p);
        QPen devicePen = pen;
        // The pen width is taken from pet units to device pixels with the mean of the two scales.
        devicePen.setWidthF(width * (scaleX + scaleY) / 2);
        const QPainterPath devicePath = device.toDevice().map(path);
        // Half the pen on either side; a miter may reach its limit further.
        const double reach =
            devicePen.widthF() / 2 *
            (pen.joinStyle() == Qt::MiterJoin ? std::max(pen.miterLimit(), 1.0) : 1.0);
        noteDrawn(devicePath.controlPointRect().adjusted(-reach, -reach, reach, reach));
        p.setPen(devicePen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(devicePath);
        return;
    }
    // For uneven scaling, the outline is built in pet coordinates and then filled through
    // fillShape, so it squashes with the pet.
    QPainterPathStroker stroker(pen);
    // A quarter of a device pixel, as QPainter itself flattens.
    const double scale = std::sqrt(std::abs(t.determinant()));
    if (scale > 0)
        stroker.setCurveThreshold(0.25 / scale);
    fillShape(p, stroker.createStroke(path), pen.brush());
}

QPainterPath ellipse(const QRectF& rect) {
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

QPainterPath ellipse(QPointF centre, double rx, double ry) {
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    return path;
}

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Fills the ellipse inscribed in `rect`; nothing when it is empty.
void fillDot(QPainter& p, const QRectF& rect, const QColor& color) {
    // Written as !(x > 0) so a NaN size is skipped along with zero and negative ones.
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return;
    fillShape(p, ellipse(rect), color);
}

void fillCircle(QPainter& p, QPointF centre, double radius, const QBrush& brush) {
    fillShape(p, ellipse(centre, radius, radius), brush);
}

QPen roundPen(const QColor& color, double width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPainterPath triangle(QPointF a, QPointF b, QPointF c) {
    QPainterPath path(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

// Runs `draw` with the painter's opacity multiplied by `opacity`.
template <typename Draw>
void withLayerOpacity(QPainter& p, double opacity, Draw draw) {
    // save() and restore() also undo any translate or scale the callback makes, which drawHead and
    // drawSleepLetters rely on.
    p.save();
    p.setOpacity(p.opacity() * opacity);
    draw();
    p.restore();
}

QPainterPath sleepLetterPath() {
    QFont font(QStringLiteral("Nunito"));
    // Falls back to the generic sans-serif family when the named one is not installed.
    font.setFamilies({QStringLiteral("Nunito"), QStringLiteral("sans-serif")});
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(100);
    QPainterPath glyph;
    glyph.addText(0, 0, font, QStringLiteral("z"));
    const QRectF bounds = glyph.boundingRect();
    // With no glyph outline, the empty path is returned unscaled and the sleep letters draw
    // nothing.
    if (bounds.isEmpty())
        return glyph;
    // One unit is the font size; the glyph's box is centred on (0, 0).
    QTransform toUnit;
    toUnit.scale(0.01, 0.01);
    // QTransform applies the later translate to points first: the glyph is centred, then scaled by
    // 0.01. A box centred on (30, -35) therefore puts that point at (0, 0), and a glyph 100 pixels
    // tall becomes one unit.
    toUnit.translate(-bounds.center().x(), -bounds.center().y());
    return toUnit.map(glyph);
}

}  // namespace

PetColors PetColors::base(PetKind kind) {
    switch (kind) {
        case PetKind::cat:
            return {rgb(0.6, 0.58, 0.62), rgb(0.86, 0.84, 0.86), rgb(0.16, 0.15, 0.19),
                    rgb(0.93, 0.72, 0.74)};
        case PetKind::dog:
            return {rgb(0.78, 0.62, 0.43), rgb(0.94, 0.86, 0.72), rgb(0.24, 0.16, 0.11),
                    rgb(0.9, 0.55, 0.55)};
        case PetKind::monkey:
            return {rgb(0.5, 0.37, 0.28), rgb(0.86, 0.74, 0.6), rgb(0.19, 0.12, 0.09),
                    rgb(0.86, 0.74, 0.6)};
        case PetKind::turtle:
            return {rgb(0.34, 0.5, 0.38), rgb(0.62, 0.72, 0.52), rgb(0.13, 0.22, 0.16),
                    rgb(0.24, 0.38, 0.28)};
        // Rabbit falls through to the colours after the switch, as would any value outside the
        // enum.
        case PetKind::rabbit:
            break;
    }
    return {rgb(0.9, 0.87, 0.82), rgb(0.98, 0.97, 0.95), rgb(0.22, 0.2, 0.22),
            rgb(0.93, 0.72, 0.74)};
}

PetColors PetColors::tintedToward(const QColor& accent) const {
    // Each base colour is mixed with the accent; the body takes the largest weight and the belly
    // and detail the smallest.
    return {mix(body, accent, 0.14), mix(belly, accent, 0.1), mix(dark, accent, 0.12),
            mix(detail, accent, 0.1)};
}

// Derives every shade from the four base colours. Far legs and far parts take more black than near
// ones, and the body runs from lighter on top to darker below.
PetArtist::Paint PetArtist::Paint::from(const PetColors& c) {
    Paint paint;
    paint.bodyTop = mix(c.body, white, 0.16);
    paint.bodyMiddle = c.body;
    paint.bodyBottom = mix(c.body, black, 0.18);
    paint.farLeg = mix(c.body, black, 0.28);
    paint.farPart = mix(c.body, black, 0.22);
    paint.nearLeg = mix(c.body, black, 0.06);
    paint.nearSoft = mix(c.body, black, 0.09);
    paint.neck = mix(c.body, c.belly, 0.4);
    paint.earFar = mix(c.body, c.dark, 0.55);
    paint.earNear = mix(c.body, c.dark, 0.7);
    paint.sclera = mix(c.belly, white, 0.55);
    paint.lidLine = withOpacity(c.dark, 0.35);
    paint.stripe = withOpacity(c.dark, 0.22);
    paint.scute = withOpacity(c.dark, 0.28);
    paint.earRim = mix(c.body, black, 0.16);
    return paint;
}

PetArtist::Figure PetArtist::Figure::mix(const Figure& a, const Figure& b, double t) {
    Figure out = a;
    for (auto field : figureFields)
        out.*field = a.*field + (b.*field - a.*field) * t;
    return out;
}

// One standing, sitting and sleeping figure per kind, indexed by the enum's value. Each row lists
// all 27 fields in figureFields' order.
const PetArtist::KeyFigures& PetArtist::keyFigures(PetKind kind) {
    // Fields in declaration order: body (x, y, radii, tilt), head (x, y,
    // radius), hips, leg lengths and width, haunch (opacity, x, y, radius),
    // leg swing, tail (base, control, tip) and head tilt.
    static const std::array<KeyFigures, 5> figures{
        {
            // cat
            {
                {0,     -0.5,  0.4,   0.19,  0,    0.42,  -0.76, 0.185, 0.26,
                 -0.44, -0.25, -0.44, 0.44,  0.44, 0.075, 0,     -0.2,  -0.3,
                 0.2,   1,     -0.38, -0.52, -0.3, 0.02,  -0.4,  -0.42, 0},  // standing
                {0.02, -0.44, 0.3,   0.27, -0.6, 0.28,  -0.86, 0.19,  0.22,
                 -0.5, -0.14, -0.22, 0.5,  0.22, 0.075, 1,     -0.16, -0.22,
                 0.23, 0,     -0.3,  -0.1, 0.1,  0.1,   0.62,  0.08,  0},  // sitting
                {
                    0,    -0.19, 0.46,  0.18,  0,   0.34,  -0.25, 0.18, 0.3,
                    -0.1, -0.3,  -0.1,  0.1,   0.1, 0.075, 0,     0,    0,
                    0,    0,     -0.42, -0.08, 0.3, 0.1,   0.7,   0.02, 0.35},  // sleeping
            },
            // dog
            {
                {0,     -0.52, 0.42,  0.22,  0,     0.44,  -0.78, 0.2,   0.28,
                 -0.44, -0.26, -0.44, 0.44,  0.44,  0.085, 0,     -0.2,  -0.3,
                 0.22,  1,     -0.4,  -0.58, -0.14, -0.2,  -0.22, -0.36, 0},  // standing
                {0.02,  -0.46, 0.32,  0.29,  -0.62, 0.3,   -0.9, 0.2,   0.24,
                 -0.52, -0.14, -0.22, 0.52,  0.22,  0.085, 1,    -0.18, -0.24,
                 0.25,  0,     -0.36, -0.14, -0.14, -0.06, -0.3, -0.16, 0},  // sitting
                {
                    0,    -0.21, 0.48,  0.2,   0,     0.36,  -0.26, 0.19, 0.32,
                    -0.1, -0.32, -0.1,  0.1,   0.1,   0.085, 0,     0,    0,
                    0,    0,     -0.44, -0.12, -0.16, 0.06,  -0.3,  0.08, 0.4},  // sleeping
            },
            // monkey
            {
                {-0.02, -0.5,  0.34,  0.24, -0.45, 0.3,   -0.8, 0.19,  0.2,
                 -0.58, -0.24, -0.36, 0.58, 0.36,  0.085, 0,    -0.22, -0.3,
                 0.2,   1,     -0.34, -0.4, -0.34, -0.3,  -0.3, -0.62, 0},  // standing
                {-0.02, -0.4, 0.3,  0.3,   -0.3,  0.16,  -0.82, 0.19,  0.16,
                 -0.52, -0.1, -0.2, 0.52,  0.2,   0.085, 1,     -0.14, -0.2,
                 0.22,  0,    -0.3, -0.22, -0.36, -0.1,  -0.3,  -0.6,  0.15},  // sitting
                {0,     -0.22, 0.44,  0.21, 0,    0.34,  -0.28, 0.18, 0.3,
                 -0.12, -0.3,  -0.12, 0.12, 0.12, 0.085, 0,     0,    0,
                 0,     0,     -0.4,  -0.1, -0.3, -0.24, -0.06, -0.3, 0.35},  // sleeping
            },
            // turtle
            {
                {-0.05, -0.34, 0.48,  0.3,   0,     0.58, -0.24, 0.12, 0.3,
                 -0.16, -0.36, -0.16, 0.16,  0.16,  0.1,  0,     0,    0,
                 0,     1,     -0.52, -0.12, -0.08, 0.02, -0.14, 0.06, 0},  // standing
                {-0.05, -0.32, 0.48,  0.3,  0,     0.34, -0.22, 0.12, 0.3,
                 -0.12, -0.36, -0.12, 0.1,  0.1,   0.1,  0,     0,    0,
                 0,     0,     -0.52, -0.1, -0.06, 0.02, -0.1,  0.05, 0},  // sitting
                {-0.05, -0.31, 0.48,  0.3,   0,     0.3,  -0.2, 0.12, 0.3,
                 -0.1,  -0.36, -0.1,  0.06,  0.06,  0.1,  0,    0,    0,
                 0,     0,     -0.52, -0.08, -0.06, 0.02, -0.1, 0.05, 0},  // sleeping
            },
            // rabbit
            {
                {0.02, -0.36, 0.36,  0.22,  -0.12, 0.38, -0.58, 0.17,  0.24,
                 -0.3, -0.2,  -0.28, 0.3,   0.28,  0.07, 1,     -0.18, -0.28,
                 0.22, 1,     -0.38, -0.34, 0,     0,    0,     0,     0},  // standing
                {0,    -0.38, 0.3,   0.28,  -0.55, 0.24, -0.74, 0.17,  0.2,
                 -0.4, -0.12, -0.22, 0.4,   0.22,  0.07, 1,     -0.14, -0.24,
                 0.25, 0,     -0.38, -0.22, 0,     0,    0,     0,     0},  // sitting
                {0,    -0.22, 0.42,  0.22,  0,   0.36, -0.26, 0.17, 0.3,
                 -0.1, -0.26, -0.12, 0.1,   0.1, 0.07, 1,     -0.2, -0.22,
                 0.22, 0,     -0.42, -0.22, 0,   0,    0,     0,    0.3},  // sleeping
            },
        }};
    return figures[std::size_t(kind)];
}

PetArtist::Figure PetArtist::figure(PetKind kind, const PetPose& pose) {
    const KeyFigures& key = keyFigures(kind);
    // Sitting is blended in first and sleeping on top of that, so sleep = 1 gives the sleeping
    // figure whatever sit is.
    return Figure::mix(Figure::mix(key.standing, key.sitting, pose.sit), key.sleeping, pose.sleep);
}

PetArtist::PetArtist(PetKind kind, const PetColors& colors)
    : kind_(kind), colors_(colors), paint_(Paint::from(colors)), letter_(sleepLetterPath()) {}

void PetArtist::draw(QPainter& p, const PetPose& pose, QPointF origin, double height,
                     QRectF* drawn) const {
    // The previous collector is kept and put back at the end, so a draw nested on the same thread
    // does not lose the outer one's rectangle.
    QRectF* const outer = drawnBounds;
    drawnBounds = drawn;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(origin);
    drawShadow(p, pose, height);

    p.save();
    // A negative x scale mirrors the pet when it faces left. From here on, one unit is the pet's
    // height with y growing downward, and the ground is at y = 0.
    p.scale(pose.facingRight ? height : -height, height);
    const Figure f = figure(kind_, pose);
    const double breath = pose.sleep > 0.5 ? 1.6 : 2.6;
    // The bob runs at twice the stride frequency, once per step of each leg pair. The lift raises
    // the pet, and a 0.006 breathing sway runs slower while the pet sleeps deeply.
    p.translate(0, -std::sin(2 * pose.stride) * bobAmplitude(kind_) * pose.walk - pose.lift +
                       0.006 * std::sin(breath * pose.time));
    // Squash widens and flattens by the same amount: squash 1 gives 1.1 wide and 0.9 tall, and a
    // negative value stretches the pet instead.
    p.scale(1 + 0.1 * pose.squash, 1 - 0.1 * pose.squash);
    if (kind_ == PetKind::rabbit)
        p.rotate(degrees(-0.18 * std::cos(pose.stride) * pose.walk));

    // Drawn back to front: far legs, far haunch, tail and far ear go behind the body, and the near
    // legs and head in front of it.
    drawLegs(p, pose, f, true);
    if (kind_ == PetKind::rabbit)
        drawFarHaunch(p, f);
    drawTail(p, pose, f);
    if (kind_ == PetKind::monkey)
        drawFarMonkeyEar(p, f);
    if (kind_ == PetKind::turtle)
        drawShell(p, f);
    else
        drawBody(p, f);
    drawHaunch(p, f);
    drawLegs(p, pose, f, false);
    drawHead(p, pose, f);
    p.restore();

    // Drawn after the pet's transform is popped, so the letters are neither mirrored nor squashed.
    // drawSleepLetters converts their place to pixels with h itself.
    if (pose.sleep > 0.6)
        drawSleepLetters(p, pose, f, height);
    p.restore();
    drawnBounds = outer;
}

void PetArtist::drawShadow(QPainter& p, const PetPose& pose, double h) const {
    // Rises from 0 on the ground to 1 at a lift of 0.2 and stays there. A lift of 0.1 gives 0.5,
    // which narrows the shadow and makes it lighter.
    const double air = std::min(pose.lift / 0.2, 1.0);
    const double width = (1 + 0.1 * pose.sleep) * (0.9 - 0.25 * air) * h;
    const double tall = 0.09 * h;
    if (!(width > 0))
        return;
    QRadialGradient gradient(QPointF(0, 0), 1);
    gradient.setColorAt(0, withOpacity(black, 0.3 - 0.14 * air));
    gradient.setColorAt(1, withOpacity(black, 0));
    p.save();
    // The unit-radius gradient disc is scaled into a flat ellipse as wide as width and as tall as
    // tall.
    p.scale(width / 2, tall / 2);
    fillCircle(p, QPointF(0, 0), 1, gradient);
    p.restore();
}

void PetArtist::drawLegs(QPainter& p, const PetPose& pose, const Figure& f, bool far) const {
    // Diagonal pairs swing together: far front with near hind.
    const double front = far ? pose.stride + pi : pose.stride;
    const double hind = far ? pose.stride : pose.stride + pi;
    drawLeg(p, pose, f, {f.frontHipX, f.frontHipY, f.frontLegLength, front, true}, far);
    drawLeg(p, pose, f, {f.hindHipX, f.hindHipY, f.hindLegLength, hind, false}, far);
}

void PetArtist::drawLeg(QPainter& p, const PetPose& pose, const Figure& f, const Leg& leg,
                        bool far) const {
    // Legs of 0.02 or shorter, such as blended-away ones, are not drawn.
    if (!(leg.length > 0.02))
        return;
    const bool turtle = kind_ == PetKind::turtle;
    const double swing = pose.walk * f.legSwing;
    // The swing angle follows the leg's phase. The foot lifts only while the cosine is positive,
    // half of each cycle, and turtles swing and lift less.
    const double angle = swing * std::sin(leg.phase) * (turtle ? 0.35 : 0.55);
    const double lift = swing * std::max(std::cos(leg.phase), 0.0) * (turtle ? 0.02 : 0.07);
    // Capping the reach at the hip's height keeps a leg from passing the ground: with hipY -0.44
    // and length 0.44, a straight leg ends exactly at y = 0.
    const double reach = std::min(leg.length, -leg.hipY);
    const QPointF hip(leg.hipX, leg.hipY);
    const QPointF foot(leg.hipX + reach * std::sin(angle),
                       std::min(leg.hipY + reach * std::cos(angle), 0.0) - lift);
    const double bend = (lift * 1.2 + 0.05) * (turtle ? 0.3 : 1.0);
    // Front knees bend backward and hind knees forward. The bend grows with the lift, and turtles
    // use 30% of it.
    const QPointF knee((hip.x() + foot.x()) / 2 + (leg.front ? -bend : bend),
                       (hip.y() + foot.y()) / 2);

    QPainterPath path(hip);
    path.lineTo(knee);
    path.lineTo(foot);
    strokeShape(p, path, roundPen(far ? paint_.farLeg : paint_.nearLeg, f.legWidth));

    const double a = 0.62 * f.legWidth;
    const QColor pawColor = far ? paint_.farLeg : withOpacity(colors_.belly, 0.75);
    // The paw oval sits around the foot and is wider than the leg. Near paws take a belly tint and
    // far ones the far-leg shade.
    fillDot(p, QRectF(foot.x() - a, foot.y() - 0.9 * a, 2.2 * a, 1.6 * a), pawColor);
}

void PetArtist::drawFarHaunch(QPainter& p, const Figure& f) const {
    withLayerOpacity(p, f.haunchOpacity, [&] {
        // The far haunch sits 0.06 further back at 90% of the near one's radius.
        fillCircle(p, QPointF(f.haunchX - 0.06, f.haunchY), 0.9 * f.haunchRadius, paint_.farPart);
    });
}

void PetArtist::drawTail(QPainter& p, const PetPose& pose, const Figure& f) const {
    p.save();
    p.translate(f.tailBaseX, f.tailBaseY);
    const double t = pose.tail;
    const double tau = pose.time;
    const double cx = f.tailControlX, cy = f.tailControlY;
    const double tx = f.tailTipX, ty = f.tailTipY;
    QPainterPath path(QPointF(0, 0));
    double width = 0;
    // Each kind builds its own curve. The sway v grows with pose.tail in both size and speed, and
    // the dog's wag fades out as the pet falls asleep.
    switch (kind_) {
        case PetKind::cat: {
            const double v = (0.12 * t + 0.05) * std::sin(tau * (2.5 * t + 1.2));
            path.cubicTo(QPointF(cx, cy), QPointF(tx + 1.6 * v, 0.35 * ty), QPointF(tx + v, ty));
            width = 0.065;
            break;
        }
        case PetKind::dog: {
            const double v = (0.22 * t + 0.1) * std::sin(tau * (9 * t + 5)) * (1 - pose.sleep);
            path.quadTo(QPointF(cx + v, cy), QPointF(tx + 0.6 * v, ty - 0.2 * std::abs(v)));
            width = 0.075;
            break;
        }
        case PetKind::monkey: {
            const double v = (0.08 * t + 0.04) * std::sin(tau * (2 * t + 1));
            path.cubicTo(QPointF(cx, cy), QPointF(tx + v - 0.18, ty + 0.02), QPointF(tx + v, ty));
            path.quadTo(QPointF(tx + v + 0.12, ty - 0.02), QPointF(tx + v + 0.06, ty + 0.12));
            width = 0.055;
            break;
        }
        case PetKind::turtle:
            path.quadTo(QPointF(cx, cy), QPointF(tx, ty + 0.03 * t * std::sin(2 * tau)));
            width = 0.07;
            break;
        case PetKind::rabbit:
            // The rabbit's tail is a round puff; it restores the painter here because it skips the
            // stroke below.
            fillCircle(p, QPointF(0, 0), 0.075, colors_.belly);
            p.restore();
            return;
    }
    // A miter join with limit 10 keeps a pointed tail tip. strokeShape widens its drawn bounds by
    // that limit.
    QPen pen(paint_.nearSoft, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    strokeShape(p, path, pen);
    p.restore();
}

void PetArtist::drawFarMonkeyEar(QPainter& p, const Figure& f) const {
    const double r = f.headRadius;
    fillCircle(p, QPointF(f.headX - 0.8 * r, f.headY - 0.1 * r), 0.28 * r, paint_.farPart);
}

static QLinearGradient bodyGradient(const PetArtist::Paint& paint, double top, double bottom) {
    // A vertical gradient between the given tops and bottoms in the painter's current coordinates,
    // so it tilts along with a rotated body.
    QLinearGradient gradient(QPointF(0, top), QPointF(0, bottom));
    gradient.setColorAt(0, paint.bodyTop);
    gradient.setColorAt(0.5, paint.bodyMiddle);
    gradient.setColorAt(1, paint.bodyBottom);
    return gradient;
}

void PetArtist::drawBody(QPainter& p, const Figure& f) const {
    p.save();
    p.translate(f.bodyX, f.bodyY);
    p.rotate(degrees(f.bodyTilt));
    const double rx = f.bodyRadiusX, ry = f.bodyRadiusY;
    fillShape(p, ellipse(QPointF(0, 0), rx, ry), bodyGradient(paint_, -ry, ry));
    // The belly patch is an oval over the lower middle of the body, more opaque on the rabbit.
    const double bellyOpacity = kind_ == PetKind::rabbit ? 0.55 : 0.42;
    fillDot(p, QRectF(-0.62 * rx, -0.15 * ry, 1.24 * rx, 1.05 * ry),
            withOpacity(colors_.belly, bellyOpacity));
    if (kind_ == PetKind::cat) {
        // Three curved stripes across the cat's back, at the centre and at 42% of the half-width
        // either side.
        for (double x : {-0.42 * rx, 0.0, 0.42 * rx}) {
            QPainterPath stripe(QPointF(x - 0.04, -0.95 * ry));
            stripe.quadTo(QPointF(x + 0.06, -0.7 * ry), QPointF(x + 0.05, -0.25 * ry));
            strokeShape(p, stripe, roundPen(paint_.stripe, 0.035));
        }
    }
    p.restore();
}

void PetArtist::drawShell(QPainter& p, const Figure& f) const {
    p.save();
    p.translate(f.bodyX, f.bodyY);
    p.rotate(degrees(f.bodyTilt));
    const double rx = f.bodyRadiusX, ry = f.bodyRadiusY;
    // The dome rises from both ends of the body's width, slightly below its centre line, and its
    // gradient ends at that base.
    QPainterPath dome(QPointF(-rx, 0.08));
    dome.cubicTo(QPointF(-1.05 * rx, -1.55 * ry), QPointF(1.05 * rx, -1.55 * ry),
                 QPointF(rx, 0.08));
    dome.closeSubpath();
    fillShape(p, dome, bodyGradient(paint_, -ry, 0.08));

    QPainterPath seams;
    for (double x : {-0.55 * rx, 0.0, 0.55 * rx}) {
        seams.moveTo(x, -1.05 * ry);
        seams.quadTo(QPointF(x + 0.1, -0.5 * ry), QPointF(x + 0.02, 0.02));
    }
    seams.moveTo(-0.85 * rx, -0.55 * ry);
    seams.quadTo(QPointF(0, -0.95 * ry), QPointF(0.85 * rx, -0.55 * ry));
    strokeShape(p, seams, QPen(paint_.scute, 0.02, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));

    // A rounded rim slightly wider than the dome closes the shell's underside.
    fillShape(p, roundedRect(QRectF(-1.04 * rx, -0.02, 2.08 * rx, 0.16), 0.08),
              withOpacity(colors_.belly, 0.9));
    p.restore();
}

void PetArtist::drawHaunch(QPainter& p, const Figure& f) const {
    // Haunches at 0.01 opacity or below are skipped entirely.
    if (!(f.haunchOpacity > 0.01))
        return;
    withLayerOpacity(p, f.haunchOpacity, [&] {
        const double radius = f.haunchRadius;
        fillShape(p, ellipse(QPointF(f.haunchX, f.haunchY), radius, radius),
                  bodyGradient(paint_, f.haunchY - radius, f.haunchY + radius));
        const double lw = f.legWidth;
        fillShape(p,
                  roundedRect(QRectF(f.haunchX - 0.3 * radius, -0.9 * lw, 1.3 * radius, 0.9 * lw),
                              0.45 * lw),
                  paint_.nearSoft);
    });
}

void PetArtist::drawHead(QPainter& p, const PetPose& pose, const Figure& f) const {
    const double r = f.headRadius;
    double headX = f.headX;
    double opacity = 1;
    if (kind_ == PetKind::turtle) {
        // A turtle's head fades faster than it tucks and is gone once tuck reaches about 0.87. It
        // also slides back by 0.3 units at full tuck.
        opacity = std::max(1 - 1.15 * pose.tuck, 0.0);
        if (opacity <= 0)
            return;
        headX -= 0.3 * pose.tuck;
    }
    withLayerOpacity(p, opacity, [&] {
        if (kind_ == PetKind::turtle) {
            QPainterPath neck(QPointF(f.bodyX + 0.75 * f.bodyRadiusX, f.bodyY + 0.06));
            neck.lineTo(headX, f.headY);
            strokeShape(p, neck, QPen(paint_.neck, 1.3 * r, Qt::SolidLine, Qt::RoundCap));
        }
        p.translate(headX, f.headY);
        // The head nods with the stride and turns further with the pose's head tilt and grooming.
        p.rotate(
            degrees(pose.walk * std::sin(pose.stride) * 0.05 + f.headTilt + 0.55 * pose.groom));
        drawEars(p, pose, r);
        fillShape(p, ellipse(QPointF(0, 0), r, r), bodyGradient(paint_, -r, r));
        if (kind_ == PetKind::monkey) {
            const QPointF ear(-0.55 * r, -0.04 * r);
            const QPainterPath outer = ellipse(ear, 0.26 * r, 0.26 * r);
            fillShape(p, outer, colors_.body);
            strokeShape(p, outer, QPen(paint_.earRim, 0.012));
            fillCircle(p, ear, 0.26 * r * (1 - 0.34), withOpacity(colors_.detail, 0.85));
        }
        drawFace(p, pose, r);

        const EyeGeometry eye = eyeGeometry(kind_);
        // g shifts facial features back as the pet turns toward the viewer.
        const double g = r * pose.look;
        const double size = eye.size * r;
        const QPointF near(eye.forward * r - 0.3 * g, eye.raise * r);
        drawEye(p, pose, near, size);
        // The far eye appears only once the pet turns more than 0.02. It fades in with the turn,
        // sits farShift head radii behind the near eye at full turn, and is 5% smaller.
        if (pose.look > 0.02) {
            withLayerOpacity(p, pose.look, [&] {
                drawEye(p, pose, near - QPointF(pose.look * r * eye.farShift, 0), 0.95 * size);
            });
        }
    });
}

void PetArtist::drawEars(QPainter& p, const PetPose& pose, double r) const {
    const double tau = pose.time;
    // s = -1 is the far ear and is drawn first, so the near ear covers it.
    for (const double s : {-1.0, 1.0}) {
        const bool far = s < 0;
        p.save();
        switch (kind_) {
            case PetKind::cat: {
                const double x0 = r * (0.55 * s - 0.1);
                // Cat ears twitch only during the first half unit of every 6 units of pose.time.
                const double twitch =
                    std::fmod(tau, 6.0) < 0.5 ? 0.04 * std::sin(7 * tau + s) : 0.0;
                fillShape(p,
                          triangle({x0 - 0.32 * r, -0.55 * r}, {x0 + twitch, -1.55 * r},
                                   {x0 + 0.36 * r, -0.55 * r}),
                          far ? paint_.farPart : colors_.body);
                if (!far) {
                    fillShape(p,
                              triangle({x0 - 0.16 * r, -0.7 * r}, {x0 + twitch, -1.3 * r},
                                       {x0 + 0.18 * r, -0.7 * r}),
                              withOpacity(colors_.detail, 0.7));
                }
                break;
            }
            case PetKind::dog: {
                const double pivotX = far ? -0.85 * r : -0.35 * r;
                const QPointF pivot(pivotX, -0.55 * r);
                // The rotation is made about the ear's top pivot rather than the head's centre, so
                // the ear swings from where it hangs.
                p.translate(pivot);
                p.rotate(
                    degrees(0.1 * pose.walk * std::sin(2 * pose.stride) + (far ? 0.35 : -0.15)));
                p.translate(-pivot);
                fillShape(
                    p,
                    roundedRect(QRectF(pivotX - 0.28 * r, -0.55 * r, 0.56 * r, 1.35 * r), 0.28 * r),
                    far ? paint_.earFar : paint_.earNear);
                break;
            }
            case PetKind::rabbit: {
                // Each rabbit ear is rotated about its own base. Sleep folds the ears back, the
                // far one further.
                p.translate(0.28 * r * s - 0.15 * r, -0.6 * r);
                p.rotate(degrees((far ? -0.55 : -0.15) + 0.1 * std::sin(2.2 * tau + 1.7 * s) +
                                 (far ? 0.9 : 0.6) * pose.sleep));
                const QRectF ear(-0.26 * r, -2.1 * r, 0.52 * r, 2.2 * r);
                fillDot(p, ear, far ? paint_.farPart : colors_.body);
                if (!far)
                    fillDot(p, ear.adjusted(0.12 * r, 0.3 * r, -0.12 * r, -0.3 * r),
                            withOpacity(colors_.detail, 0.75));
                break;
            }
            case PetKind::monkey:
            case PetKind::turtle:
                break;
        }
        p.restore();
    }
}

void PetArtist::drawFace(QPainter& p, const PetPose& pose, double r) const {
    // As in drawHead, features move back by a share of g as the pet turns.
    const double g = r * pose.look;
    switch (kind_) {
        case PetKind::cat: {
            fillDot(p, QRectF(0.72 * r - 0.35 * g, -0.05 * r, 0.2 * r, 0.14 * r), colors_.detail);
            QPainterPath whiskers;
            const double from = 0.55 * r - 0.3 * g, to = 1.35 * r - 0.3 * g;
            for (const auto& [y0, y1] : {std::pair{0.02, -0.1}, {0.14, 0.14}, {0.26, 0.38}}) {
                whiskers.moveTo(from, y0 * r);
                whiskers.lineTo(to, y1 * r);
            }
            strokeShape(p, whiskers, roundPen(withOpacity(colors_.belly, 0.55), 0.012));
            break;
        }
        case PetKind::dog: {
            const QRectF muzzle(0.25 * r - 0.2 * g, -0.35 * r, 1.05 * r, 0.85 * r);
            fillDot(p, muzzle, withOpacity(colors_.belly, 0.85));
            fillDot(p,
                    QRectF(muzzle.right() - 0.42 * r, muzzle.top() + 0.02 * r, 0.38 * r, 0.3 * r),
                    colors_.dark);
            break;
        }
        case PetKind::monkey: {
            const double m = 0.3 * r - 0.14 * g;
            fillDot(p, QRectF(m - 0.5 * r, -0.6 * r, r, 1.32 * r),
                    withOpacity(colors_.detail, 0.95));
            fillDot(p, QRectF(m + 0.22 * r, 0.26 * r, 0.09 * r, 0.09 * r),
                    withOpacity(colors_.dark, 0.45));
            QPainterPath brow(QPointF(m - 0.04 * r, -0.4 * r));
            brow.quadTo(QPointF(m + 0.2 * r, -0.52 * r), QPointF(m + 0.4 * r, -0.36 * r));
            strokeShape(p, brow, roundPen(withOpacity(colors_.dark, 0.2), 0.016));
            break;
        }
        case PetKind::rabbit: {
            const double twitch = 0.01 * std::abs(std::sin(9 * pose.time));
            fillDot(p, QRectF(0.7 * r - 0.35 * g, -0.02 * r - twitch, 0.18 * r, 0.13 * r),
                    colors_.detail);
            break;
        }
        case PetKind::turtle:
            break;
    }
}

void PetArtist::drawEye(QPainter& p, const PetPose& pose, QPointF centre, double scale) const {
    const double open = 1 - pose.blink;
    const double lid = std::min(std::max(open, 0.006 / scale), 1.0);
    const QPointF pupil(0.42 * pose.gaze.x, 0.3 * pose.gaze.y);
    p.save();
    p.translate(centre);
    p.scale(scale, scale);
    QPainterPath eyeWhite;
    eyeWhite.addEllipse(QRectF(-1, -lid, 2, 2 * lid));
    fillShape(p, eyeWhite, paint_.sclera);

    p.save();
    // The pupil and its highlight are clipped to the eye white, so a closing lid hides them. The
    // outer save() and restore() lift that clip.
    clipToShape(p, eyeWhite);
    fillCircle(p, pupil, 0.66, colors_.dark);
    // The highlight shows only while the eye is more than half open and fades as the eye closes.
    if (open > 0.5) {
        fillDot(p, QRectF(pupil.x() + 0.066, pupil.y() - 0.4092, 0.4488, 0.4488),
                withOpacity(white, 0.9 * open));
    }
    p.restore();

    // Dividing by scale gives the lid line the same 0.008 pet-unit width on every eye.
    strokeShape(p, eyeWhite, QPen(paint_.lidLine, 0.008 / scale));
    p.restore();
}

void PetArtist::drawSleepLetters(QPainter& p, const PetPose& pose, const Figure& f,
                                 double h) const {
    const double side = pose.facingRight ? 1 : -1;
    for (int i = 0; i < 2; ++i) {
        // Two letters run half a cycle apart. phase is the fractional part of the rise, so each
        // letter drifts up and out and starts again.
        const double rise = 0.45 * pose.time + 0.5 * i;
        const double phase = rise - std::floor(rise);
        // The letters fade in as sleep goes from 0.6 to 1 and fade out as they rise. At sleep 1
        // and phase 0 the opacity is 0.7, and it reaches 0 at the top.
        const double opacity = (pose.sleep - 0.6) * (1 - phase) * 0.7 / 0.4;
        const double size = (0.16 + 0.05 * i) * h;
        // The painter is no longer in pet units here, so positions are in pet heights times h.
        // side mirrors them to the side the pet faces.
        const QPointF centre(side * (f.headX + 0.16 + 0.1 * phase) * h,
                             (f.headY - 0.28 - 0.3 * phase - pose.lift) * h);
        withLayerOpacity(p, std::clamp(opacity, 0.0, 1.0), [&] {
            p.translate(centre);
            p.scale(size, size);
            fillShape(p, letter_, colors_.belly);
        });
    }
}

QImage renderPetCanvas(const PetArtist& artist, const PetPose& pose, double height, double dpr) {
    // Sizes are rounded up to whole device pixels. The image is twice halfWidth wide, so the
    // origin sits exactly on its horizontal centre.
    const int halfWidth = int(std::ceil(PetCanvas::originXFactor * height * dpr));
    const int tall = int(std::ceil(PetCanvas::heightFactor * height * dpr));
    QImage image(2 * halfWidth, tall, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // The image starts uninitialised, so it must be cleared before the pet is painted over a
    // transparent background.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Coordinates are logical, so halfWidth is divided back by the pixel ratio.
    artist.draw(painter, pose, QPointF(halfWidth / dpr, PetCanvas::originYFactor * height), height);
    return image;
}

const PetArtist& ArtistCache::artist(PetKind kind, const QColor& accent) {
    // Holds a single entry. A different kind or accent rebuilds the artist and invalidates the
    // reference returned before.
    if (cached_ && kind_ == kind && accent_ == accent)
        return *cached_;
    kind_ = kind;
    accent_ = accent;
    cached_.emplace(kind, PetColors::base(kind).tintedToward(accent));
    return *cached_;
}

}  // namespace tesk
