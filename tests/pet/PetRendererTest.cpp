// Frames drawn ahead, each with the window's pixels where they can be taken.

#include "pet/PetRenderer.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QObject>

namespace tesk {
namespace {

using Clock = PetEngine::Clock;

// The window's bounds in points; frames must cover only pixels inside them.
const QRect kWindow(0, 0, 800, 300);

// Builds three frames of a walking cat, 42 ms apart at 24 fps; groundVersion 7 is an arbitrary
// marker checked again on every drawn frame.
std::unique_ptr<PetBatch> walkingBatch(const PetArtist& artist, bool translucent) {
    auto batch = std::make_unique<PetBatch>(artist);
    batch->height = 88;
    batch->placement = petPlacement(QSizeF(kWindow.size()), 0, batch->height);
    batch->translucent = translucent;
    batch->bounds = kWindow;
    batch->groundVersion = 7;
    PetEngine engine(PetKind::cat);
    engine.setStage(batch->placement.minX, batch->placement.maxX, batch->height);
    engine.enter(PetBehavior::walk);
    const Clock::time_point first{std::chrono::seconds(10)};
    for (int i = 0; i < 3; ++i) {
        // The engine steps before each frame is recorded, so each pose is one 1/24 s step past the
        // one before.
        engine.step(1.0 / 24);
        batch->items.push_back({first + i * std::chrono::milliseconds(42), 24, engine.pose(), {}});
    }
    return batch;
}

TEST(PetRenderer, EachFrameRepaintsWhereThePetWasAndIs) {
    const PetArtist artist(PetKind::cat, PetColors::base(PetKind::cat));
    const std::unique_ptr<PetBatch> batch = walkingBatch(artist, true);
    const std::vector<DrawnFrame> frames = drawBatch(*batch);
    ASSERT_EQ(frames.size(), 3u);
    QRect previous;
    for (const DrawnFrame& frame : frames) {
        EXPECT_FALSE(frame.covered.isEmpty());
        EXPECT_TRUE(kWindow.contains(frame.covered));
        // Each repaint holds where the pet is and, from the second frame on, where it was, so the
        // old image is cleared.
        EXPECT_TRUE(frame.repaint.contains(frame.covered));
        if (!previous.isEmpty()) {
            EXPECT_TRUE(frame.repaint.contains(previous));
        }
        previous = frame.covered;
        // A translucent window takes the pixels drawn ahead.
        EXPECT_EQ(frame.target, petDevicePixels(frame.repaint, 1));
        EXPECT_EQ(frame.drawn.size(), frame.target.size());
        EXPECT_EQ(frame.groundVersion, 7u);
        EXPECT_EQ(frame.framesPerSecond, 24);
    }
}

TEST(PetRenderer, AnOpaqueWindowTakesPixelsOnlyOverTheGroundKept) {
    const PetArtist artist(PetKind::cat, PetColors::base(PetKind::cat));
    std::unique_ptr<PetBatch> batch = walkingBatch(artist, false);
    // An opaque window with no kept ground gets no pixels drawn ahead, since there is nothing to
    // show around the pet.
    for (const DrawnFrame& frame : drawBatch(*batch))
        EXPECT_TRUE(frame.drawn.isNull());

    batch = walkingBatch(artist, false);
    // A ground covering the whole window lets every frame be drawn whole, ground included.
    batch->ground = QImage(kWindow.size(), QImage::Format_ARGB32_Premultiplied);
    batch->ground.fill(Qt::darkGreen);
    batch->groundArea = kWindow;
    for (const DrawnFrame& frame : drawBatch(*batch)) {
        ASSERT_FALSE(frame.drawn.isNull());
        // The ground shows around the pet.
        EXPECT_EQ(frame.drawn.pixelColor(0, 0), QColor(Qt::darkGreen));
    }
}

TEST(PetRenderer, HandsTheFramesOverUnlessLetGo) {
    const PetArtist artist(PetKind::cat, PetColors::base(PetKind::cat));
    QObject receiver;
    PetRenderer renderer;
    std::size_t handed = 0;
    renderer.start(walkingBatch(artist, true), receiver,
                   [&](std::vector<DrawnFrame>&& frames) { handed = frames.size(); });
    EXPECT_TRUE(renderer.isDrawing());
    ASSERT_TRUE(test::eventually([&] { return handed == 3; }, 5000));
    EXPECT_FALSE(renderer.isDrawing());

    handed = 0;
    renderer.start(walkingBatch(artist, true), receiver,
                   [&](std::vector<DrawnFrame>&& frames) { handed = frames.size(); });
    // After cancel the batch is never handed over, even once events have run for 100 ms.
    renderer.cancel();
    EXPECT_FALSE(renderer.isDrawing());
    test::runEventsFor(100);
    EXPECT_EQ(handed, 0u);
}

}  // namespace
}  // namespace tesk
