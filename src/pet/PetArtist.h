#pragma once

#include "pet/PetEngine.h"
#include "preferences/PreferenceTypes.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <optional>

class QPainter;

namespace tesk {

// The four colours of a kind; opaque sRGB.
struct PetColors {
    QColor body;
    QColor belly;
    QColor dark;
    QColor detail;

    static PetColors base(PetKind kind);
    // Each colour moved a little toward the wallpaper's accent.
    PetColors tintedToward(const QColor& accent) const;

    bool operator==(const PetColors&) const = default;
};

// Draws one frame of the pet with vector shapes only. Holds no state beyond
// its colours, which are derived once (see ArtistCache).
class PetArtist {
public:
    // Colours derived from body, belly and dark.
    struct Paint {
        QColor bodyTop, bodyMiddle, bodyBottom;  // the body gradient, top to bottom
        QColor farLeg, farPart, nearLeg, nearSoft, neck;
        QColor earFar, earNear, sclera;
        QColor lidLine, stripe, scute;  // translucent
        QColor earRim;

        static Paint from(const PetColors& colors);
    };

    // The skeleton, in pet heights (angles in radians); y negative is up and
    // x positive is forward; the ground is y = 0. Tail control and tip points
    // are relative to the tail base.
    struct Figure {
        double bodyX, bodyY, bodyRadiusX, bodyRadiusY, bodyTilt;
        double headX, headY, headRadius;
        double frontHipX, frontHipY, hindHipX, hindHipY;
        double frontLegLength, hindLegLength, legWidth;
        double haunchOpacity, haunchX, haunchY, haunchRadius;
        double legSwing;
        double tailBaseX, tailBaseY, tailControlX, tailControlY, tailTipX, tailTipY;
        double headTilt;

        static Figure mix(const Figure& a, const Figure& b, double t);
    };

    struct KeyFigures {
        Figure standing;
        Figure sitting;
        Figure sleeping;
    };
    static const KeyFigures& keyFigures(PetKind kind);
    // The key figures blended by the pose's sit and sleep.
    static Figure figure(PetKind kind, const PetPose& pose);

    // Needs a QGuiApplication: the sleep letter is shaped here, once, in the
    // application's rounded family ("Nunito" SemiBold when registered).
    PetArtist(PetKind kind, const PetColors& colors);

    PetKind kind() const { return kind_; }
    const PetColors& colors() const { return colors_; }
    const Paint& paint() const { return paint_; }

    // `origin` is the ground point under the pet's centre, in the painter's
    // coordinates; `height` is the pet's height in points. Leaves the
    // painter's state as it found it. `drawn`, when given, is grown by the
    // device pixels the shapes may touch (a little more than they do).
    void draw(QPainter& painter, const PetPose& pose, QPointF origin, double height,
              QRectF* drawn = nullptr) const;

private:
    struct Leg {
        double hipX, hipY, length, phase;
        bool front;
    };

    void drawShadow(QPainter& p, const PetPose& pose, double height) const;
    void drawLeg(QPainter& p, const PetPose& pose, const Figure& f, const Leg& leg, bool far) const;
    void drawLegs(QPainter& p, const PetPose& pose, const Figure& f, bool far) const;
    void drawFarHaunch(QPainter& p, const Figure& f) const;
    void drawTail(QPainter& p, const PetPose& pose, const Figure& f) const;
    void drawFarMonkeyEar(QPainter& p, const Figure& f) const;
    void drawBody(QPainter& p, const Figure& f) const;
    void drawShell(QPainter& p, const Figure& f) const;
    void drawHaunch(QPainter& p, const Figure& f) const;
    void drawHead(QPainter& p, const PetPose& pose, const Figure& f) const;
    void drawEars(QPainter& p, const PetPose& pose, double r) const;
    void drawFace(QPainter& p, const PetPose& pose, double r) const;
    void drawEye(QPainter& p, const PetPose& pose, QPointF centre, double scale) const;
    void drawSleepLetters(QPainter& p, const PetPose& pose, const Figure& f, double height) const;

    PetKind kind_;
    PetColors colors_;
    Paint paint_;
    QPainterPath letter_;  // the sleep glyph, 1 unit tall, centred on (0, 0)
};

// The pet's canvas: 3.4 heights wide and 2.6 tall, with the ground point
// under the pet 1.7 heights from the left and 2.1 from the top.
struct PetCanvas {
    static constexpr double widthFactor = 3.4;
    static constexpr double heightFactor = 2.6;
    static constexpr double originXFactor = 1.7;
    static constexpr double originYFactor = 2.1;
};

// The canvas rendered into a transparent image of `dpr` device pixels per
// point; its width is rounded up to an even number of device pixels so that
// the origin falls on a pixel boundary and left and right mirror exactly.
QImage renderPetCanvas(const PetArtist& artist, const PetPose& pose, double height, double dpr);

// Keeps the last artist, so that colours are derived only when the kind or
// the accent changes.
class ArtistCache {
public:
    const PetArtist& artist(PetKind kind, const QColor& accent);

private:
    std::optional<PetKind> kind_;
    std::optional<QColor> accent_;
    std::optional<PetArtist> cached_;
};

}  // namespace tesk
