#pragma once

#include "pet/PetArtist.h"
#include "pet/PetEngine.h"
#include "pet/PetLayout.h"
#include "pet/PetSprite.h"

#include <QImage>
#include <QRect>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace tesk {

// A frame of the pet drawn ahead, waiting for its date.
struct DrawnFrame {
    PetEngine::Clock::time_point due;
    int framesPerSecond = 0;  // the pace after it
    PetSprite sprite;
    QRect covered;  // where the pet is, in points, within the window
    QRect repaint;  // where it was and is
    QImage drawn;   // the window's pixels over `repaint`, when drawn ahead
    QRect target;   // `repaint` in device pixels: where `drawn` goes
    quint64 groundVersion = 0;
};

// Frames to be drawn in one go, in order, with the looks and the ground
// they are drawn with.
struct PetBatch {
    struct Item {
        PetEngine::Clock::time_point due;
        int framesPerSecond = 0;
        PetPose pose;
        PetSprite buffers;  // a sprite gone by, drawn into again
    };

    explicit PetBatch(const PetArtist& artist) : artist(artist) {}

    PetArtist artist;
    PetPlacement placement;
    double height = 0;
    double ratio = 1;
    bool translucent = false;
    QRect bounds;    // the window, in points
    QRect previous;  // where the pet is before the first frame
    QImage ground;   // the kept ground, for an opaque window
    QRect groundArea;
    quint64 groundVersion = 0;
    std::vector<Item> items;
};

// Draws a batch: each frame's pet, and where the window can take pixels
// drawn ahead (a translucent window, or an opaque one whose kept ground
// holds the frame's repaint), the window's pixels with it.
std::vector<DrawnFrame> drawBatch(PetBatch& batch);

// Draws batches ahead on a worker of the global thread pool: a lone frame
// drawn now and then finds every cache cold and costs several times one
// drawn right after another, and on a pool worker QPainter does not hand its
// fills around the pool, which for a picture this small costs more than the
// drawing. One batch at a time; it may be let go at any time, and then only
// a drawing already under way is waited for, never one queued.
class PetRenderer {
public:
    using Done = std::function<void(std::vector<DrawnFrame>&& frames)>;

    PetRenderer() = default;
    ~PetRenderer();
    PetRenderer(const PetRenderer&) = delete;
    PetRenderer& operator=(const PetRenderer&) = delete;

    // Draws `batch` and hands its frames to `done` on `receiver`'s thread,
    // unless it was let go before. The renderer lives as long as `receiver`
    // (it is one of its members).
    void start(std::unique_ptr<PetBatch> batch, QObject& receiver, Done done);
    // True from `start` until the frames are handed over or let go.
    bool isDrawing() const { return drawing_ != nullptr; }
    // Lets the batch go, waiting for a drawing under way.
    void cancel();

private:
    struct Task;
    std::shared_ptr<Task> drawing_;
};

}  // namespace tesk
