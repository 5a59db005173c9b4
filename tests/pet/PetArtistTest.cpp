/*
 * Draws each pet kind through PetArtist and checks the resulting pixels. Poses come from a real
 * PetEngine stepped at 24 steps a second, with some fields then overridden. They are drawn either
 * into canvases from renderPetCanvas or into a larger transparent frame, so paint outside the
 * canvas shows up. Image helpers count drawn pixels, measure the worst channel difference and
 * bound where two images differ; the tests use them for canvas edges, left–right mirroring, sleep
 * letters, device pixel ratio and the tucked turtle. Figure blending and ArtistCache tinting are
 * checked on values rather than pixels, and TESK_PET_ARTIFACTS also writes contact sheets.
 */
#include "pet/PetArtist.h"

#include "wallpaper/Color.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QPainter>
#include <cmath>
#include <numbers>
#include <vector>

namespace tesk {
namespace {

// Order matters: the contact sheet gives row n to allKinds[n] and assumes five rows.
constexpr PetKind allKinds[] = {PetKind::cat, PetKind::dog, PetKind::monkey, PetKind::turtle,
                                PetKind::rabbit};
// One accent for every test; the cache test shows ArtistCache hands back the same artist for a
// repeated kind and accent.
const QColor accent = QColor::fromRgbF(0.45f, 0.6f, 1.0f);
// Antialiased edges of mirrored shapes may round a few levels apart.
constexpr int mirrorTolerance = 8;

// A pose with a label, printed through SCOPED_TRACE so a failing pose is named.
struct NamedPose {
    const char* name;
    PetPose pose;
};

// Poses as the engine makes them: a behaviour entered and played for a while.
PetPose played(PetKind kind, PetBehavior behavior, double seconds) {
    // A fixed seed makes every played pose identical on each run, so pixel expectations stay
    // stable.
    PetEngine engine(kind, std::make_unique<SeededRandom>(7));
    engine.setStage(0, 100000, 88);
    // The pet starts mid-stage, far from both ends of the 0..100000 range.
    engine.setPosition(50000, true);
    engine.enter(behavior);
    // Steps are counted with truncation: 1.3 s gives int(31.2) = 31 steps and 1.55 s gives 37, so
    // walking and striding are six frames apart in the same walk.
    for (int i = 0; i < int(seconds * 24); ++i)
        engine.step(1.0 / 24);
    return engine.pose();
}

std::vector<NamedPose> posesOf(PetKind kind) {
    // Six poses come straight from the engine and three more below are engine poses with fields
    // overridden. That makes nine, which also sets the contact sheet's column count.
    std::vector<NamedPose> poses{
        {"standing", played(kind, PetBehavior::idle, 2)},
        {"walking", played(kind, PetBehavior::walk, 1.3)},
        {"striding", played(kind, PetBehavior::walk, 1.55)},
        {"sitting", played(kind, PetBehavior::sit, 3)},
        {"grooming", played(kind, PetBehavior::groom, 3)},
        {"asleep", played(kind, PetBehavior::sleep, 8)},
    };
    PetPose looking = played(kind, PetBehavior::idle, 2);
    looking.look = 1;
    poses.push_back({"looking back", looking});
    PetPose stretching = played(kind, PetBehavior::idle, 2);
    // 0.05 is the peak lift the engine test measures during a stretch.
    stretching.lift = 0.05;
    poses.push_back({"stretching", stretching});
    // The extremes a pose can reach at once: top of a hop, a fresh squash,
    // full sleep with the letters at both ends of their rise.
    PetPose extreme = played(kind, PetBehavior::walk, 1.3);
    extreme.lift = 0.22;
    extreme.squash = 1;
    extreme.sleep = 1;
    extreme.tail = 1;
    extreme.look = -0.4;
    // 0.001 short of 1/0.45 (about 2.2212 s); the sleep-letter test scales time by 0.45 as well.
    extreme.time = 1.0 / 0.45 - 0.001;
    poses.push_back({"extreme", extreme});
    return poses;
}

// The canvas drawn in the middle of a larger transparent image, to catch
// anything drawn outside it.
struct Framed {
    QImage image;
    QRect canvas;  // in device pixels
};

// Renders once through renderPetCanvas only to learn the canvas size, then draws the pose with
// artist.draw into an image padded on every side. The margin is in device pixels, so height 64 at
// dpr 1.5 gives ceil(96) = 96 per side.
Framed renderFramed(const PetArtist& artist, const PetPose& pose, double height, double dpr) {
    const int margin = int(std::ceil(height * dpr));
    const QImage canvas = renderPetCanvas(artist, pose, height, dpr);
    Framed framed{QImage(canvas.width() + 2 * margin, canvas.height() + 2 * margin,
                         QImage::Format_ARGB32_Premultiplied),
                  QRect(margin, margin, canvas.width(), canvas.height())};
    framed.image.fill(Qt::transparent);
    // With the ratio set, the painter works in logical units while canvas and margin are in device
    // pixels, hence the divisions by dpr below.
    framed.image.setDevicePixelRatio(dpr);
    QPainter painter(&framed.image);
    // Horizontal centre of the canvas rect, and originYFactor × height below its top, in logical
    // units. If this drifted from renderPetCanvas's origin, the inside count would cover the wrong
    // area.
    const QPointF origin((margin + canvas.width() / 2.0) / dpr,
                         margin / dpr + PetCanvas::originYFactor * height);
    artist.draw(painter, pose, origin, height);
    return framed;
}

// Counts pixels with any alpha; QRect right() and bottom() are inclusive, hence <=.
int drawnPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

// Walks a's size, so b must be at least as large; every caller passes images of equal size.
int maxChannelDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

// Every kind in every pose on one dark sheet, for a person to look at.
void writeContactSheet(const QString& folder, double height, double dpr) {
    // Each cell is 0.62 of the canvas size at this height, for both width and height.
    const double cellW = PetCanvas::widthFactor * height * 0.62;
    const double cellH = PetCanvas::heightFactor * height * 0.62;
    // Columns come from the cat's list; posesOf returns the same nine names for every kind.
    const int columns = int(posesOf(PetKind::cat).size());
    QImage sheet(int(columns * cellW * dpr), int(5 * cellH * dpr),
                 QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(dpr);
    QPainter painter(&sheet);
    QLinearGradient background(0, 0, 0, 5 * cellH);
    background.setColorAt(0, QColor(40, 52, 84));
    background.setColorAt(1, QColor(22, 26, 44));
    painter.fillRect(QRectF(0, 0, columns * cellW, 5 * cellH), background);
    ArtistCache cache;
    for (int row = 0; row < 5; ++row) {
        const PetArtist& artist = cache.artist(allKinds[row], accent);
        const auto poses = posesOf(allKinds[row]);
        for (int column = 0; column < columns; ++column) {
            PetPose pose = poses[std::size_t(column)].pose;
            // Even columns face right and odd ones left, so both directions appear on the sheet.
            pose.facingRight = column % 2 == 0;
            // Origin at the cell's horizontal middle and 0.8 down its height, in logical units
            // because the sheet's device pixel ratio is set.
            artist.draw(painter, pose, QPointF((column + 0.5) * cellW, (row + 0.8) * cellH),
                        height);
        }
    }
    // Ending the painter releases the image before it is written out.
    painter.end();
    sheet.save(
        QDir(folder).filePath(QStringLiteral("pet-sheet-%1pt-%2x.png").arg(height).arg(dpr)));
}

// For each ratio, kind, pose and direction, at least 2% of the canvas must be painted. all equals
// inside only when the margin outside the canvas stays fully transparent.
TEST(PetArtist, EveryKindAndPoseStaysInsideItsCanvas) {
    ArtistCache cache;
    for (double dpr : {1.0, 1.5, 2.0}) {
        for (PetKind kind : allKinds) {
            const PetArtist& artist = cache.artist(kind, accent);
            for (const NamedPose& named : posesOf(kind)) {
                for (bool right : {true, false}) {
                    SCOPED_TRACE(testing::Message() << "kind " << int(kind) << ' ' << named.name
                                                    << " right " << right << " dpr " << dpr);
                    PetPose pose = named.pose;
                    pose.facingRight = right;
                    const Framed framed = renderFramed(artist, pose, 64, dpr);
                    const int inside = drawnPixels(framed.image, framed.canvas);
                    const int all = drawnPixels(framed.image, framed.image.rect());
                    EXPECT_GT(inside, 0.02 * framed.canvas.width() * framed.canvas.height());
                    EXPECT_EQ(all, inside);
                }
            }
        }
    }
    // Sheets are written only when the variable names a folder; the folder is created first.
    if (const QByteArray folder = qgetenv("TESK_PET_ARTIFACTS"); !folder.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(folder));
        for (double height : {64.0, 88.0})
            writeContactSheet(QString::fromLocal8Bit(folder), height, 1);
        writeContactSheet(QString::fromLocal8Bit(folder), 88, 2);
    }
}

TEST(PetArtist, FacingLeftIsTheExactMirrorImage) {
    ArtistCache cache;
    for (double dpr : {1.0, 1.25, 2.0}) {
        for (PetKind kind : allKinds) {
            const PetArtist& artist = cache.artist(kind, accent);
            for (const NamedPose& named : posesOf(kind)) {
                // This skips the asleep and extreme poses, whose sleep exceeds 0.6.
                if (named.pose.sleep > 0.6)
                    continue;  // the letters keep their reading direction (below)
                SCOPED_TRACE(testing::Message()
                             << "kind " << int(kind) << ' ' << named.name << " dpr " << dpr);
                PetPose pose = named.pose;
                pose.facingRight = true;
                const QImage right = renderPetCanvas(artist, pose, 88, dpr);
                pose.facingRight = false;
                const QImage left = renderPetCanvas(artist, pose, 88, dpr);
                // mirrored(true, false) flips horizontally only.
                EXPECT_LE(maxChannelDifference(left, right.mirrored(true, false)), mirrorTolerance);
            }
        }
    }
}

// Where two images of the same size differ by more than `threshold` in any
// channel, in device pixels.
QRect differingBounds(const QImage& a, const QImage& b, int threshold) {
    // A default QRect is empty, and |= with an empty rect yields the other one, so the result
    // stays empty when no pixel passes the threshold.
    QRect bounds;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int difference =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (difference > threshold)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

TEST(PetArtist, SleepLettersRiseOnTheSideThePetFaces) {
    ArtistCache cache;
    for (PetKind kind : allKinds) {
        SCOPED_TRACE(int(kind));
        const PetArtist& artist = cache.artist(kind, accent);
        PetPose pose = played(kind, PetBehavior::sleep, 8);
        pose.time = 0.2 / 0.45;  // letters a fifth and seven tenths up their rise
        // Stops this kind if 8 s of play did not bring full sleep, since the letter checks would
        // mean nothing then.
        ASSERT_GT(pose.sleep, 0.99);
        auto mirrorMismatch = [&](const PetPose& asleep) {
            PetPose p = asleep;
            p.facingRight = true;
            // The right-facing render is flipped, so it should match the left-facing one
            // everywhere except the letters.
            const QImage right = renderPetCanvas(artist, p, 88, 1).mirrored(true, false);
            p.facingRight = false;
            return differingBounds(renderPetCanvas(artist, p, 88, 1), right, mirrorTolerance);
        };
        // The letters are placed mirrored but not written backwards: the
        // only difference from a mirror image, on the left above the head.
        const QRect letters = mirrorMismatch(pose);
        ASSERT_FALSE(letters.isEmpty());
        const PetArtist::Figure figure = PetArtist::figure(kind, pose);
        const double centre = PetCanvas::originXFactor * 88;
        // The letters' right edge must lie left of the head, which sits headX × 88 from the
        // centre. Image y grows downward, so the bottom check below places them above the head.
        EXPECT_LT(letters.right(), centre - figure.headX * 88);
        EXPECT_LT(letters.bottom(), (PetCanvas::originYFactor + figure.headY) * 88);

        pose.sleep = 0.6;  // not asleep enough for letters
        EXPECT_TRUE(mirrorMismatch(pose).isEmpty());
    }
}

TEST(PetArtist, TwiceThePixelsIsDrawnAtDeviceResolution) {
    ArtistCache cache;
    for (PetKind kind : {PetKind::cat, PetKind::rabbit}) {
        const PetArtist& artist = cache.artist(kind, accent);
        const PetPose pose = played(kind, PetBehavior::walk, 1.3);
        // At height 88 and ratio 2, the canvas is 600×458 device pixels.
        const QImage sharp = renderPetCanvas(artist, pose, 88, 2);
        EXPECT_EQ(sharp.devicePixelRatio(), 2);
        EXPECT_EQ(sharp.size(), QSize(600, 458));
        // The same as a pet twice as tall on a 1x canvas: no upscaling blur.
        const QImage big = renderPetCanvas(artist, pose, 176, 1);
        ASSERT_EQ(big.size(), sharp.size());
        // Only pixel values are compared, so the differing devicePixelRatio metadata plays no
        // part.
        EXPECT_LE(maxChannelDifference(sharp, big), 2);
    }
}

TEST(PetArtist, TuckedTurtleShowsNoHead) {
    ArtistCache cache;
    const PetArtist& turtle = cache.artist(PetKind::turtle, accent);
    PetPose pose = played(PetKind::turtle, PetBehavior::idle, 2);
    // Only tuck, look and blink vary; gaze is fixed to the same off-centre value in every image.
    auto withFace = [&](double tuck, double look, double blink) {
        PetPose p = pose;
        p.tuck = tuck;
        p.look = look;
        p.blink = blink;
        p.gaze = {-0.5, 0.4};
        return renderPetCanvas(turtle, p, 88, 1);
    };
    // Past 1/1.15 the head is gone, so nothing about the face shows.
    EXPECT_EQ(withFace(0.87, 0, 0), withFace(0.87, 1, 1));
    EXPECT_EQ(withFace(1, 0, 0), withFace(1, 1, 1));
    // 0.8 is short of the 1/1.15 threshold (about 0.8696), so look and blink must still change the
    // image there.
    EXPECT_NE(withFace(0.8, 0, 0), withFace(0.8, 1, 1));
}

// With sit 0.25 and sleep 0.5, headY is the standing value blended a quarter toward sitting, then
// that result blended halfway toward sleeping, in that order.
TEST(PetArtist, FigureBlendsSittingThenSleeping) {
    for (PetKind kind : allKinds) {
        const auto& key = PetArtist::keyFigures(kind);
        PetPose pose;
        pose.sit = 1;
        const PetArtist::Figure sitting = PetArtist::figure(kind, pose);
        EXPECT_EQ(sitting.legSwing, 0);  // sitting legs stay put
        // Haunches are fully shown when sitting, except on the turtle, which never shows them.
        EXPECT_EQ(sitting.haunchOpacity, kind == PetKind::turtle ? 0 : 1);
        pose.sit = 0.25;
        pose.sleep = 0.5;
        const PetArtist::Figure mixed = PetArtist::figure(kind, pose);
        const double standingToSitting =
            key.standing.headY + (key.sitting.headY - key.standing.headY) * 0.25;
        EXPECT_DOUBLE_EQ(mixed.headY,
                         standingToSitting + (key.sleeping.headY - standingToSitting) * 0.5);
        pose.sit = 0.3;
        pose.sleep = 0;
        // At sit 0.3 with no sleep, haunch opacity follows sit for cat, dog and monkey; the rabbit
        // stays at 1 and the turtle at 0.
        EXPECT_EQ(PetArtist::figure(kind, pose).haunchOpacity, kind == PetKind::rabbit   ? 1
                                                               : kind == PetKind::turtle ? 0
                                                                                         : 0.3);
    }
}

TEST(ArtistCache, TintsTowardTheAccentAndFollowsChanges) {
    ArtistCache cache;
    const QColor red = QColor::fromRgbF(1, 0, 0);
    const PetArtist& cat = cache.artist(PetKind::cat, red);
    const PetColors base = PetColors::base(PetKind::cat);
    // Tint strength differs by part: body 14%, belly and detail 10%, dark 12%; the far leg is the
    // tinted body darkened 28% toward black.
    EXPECT_EQ(cat.colors().body, mix(base.body, red, 0.14));
    EXPECT_EQ(cat.colors().belly, mix(base.belly, red, 0.1));
    EXPECT_EQ(cat.colors().dark, mix(base.dark, red, 0.12));
    EXPECT_EQ(cat.colors().detail, mix(base.detail, red, 0.1));
    EXPECT_EQ(cat.paint().farLeg, mix(cat.colors().body, Qt::black, 0.28));

    const PetArtist* first = &cat;
    const QColor firstBody = cat.colors().body;
    // A repeated kind and accent returns the very same object, not a new one with equal colours.
    EXPECT_EQ(&cache.artist(PetKind::cat, red), first);
    EXPECT_EQ(cache.artist(PetKind::cat, red).colors().body, firstBody);

    const QColor blue = QColor::fromRgbF(0, 0, 1);
    EXPECT_NE(cache.artist(PetKind::cat, blue).colors().body, firstBody);
    EXPECT_EQ(cache.artist(PetKind::dog, blue).kind(), PetKind::dog);
    // The cached dog colours equal base.tintedToward(blue), tying the cache to PetColors' own
    // tint.
    EXPECT_EQ(cache.artist(PetKind::dog, blue).colors(),
              PetColors::base(PetKind::dog).tintedToward(blue));
}

}  // namespace
}  // namespace tesk
