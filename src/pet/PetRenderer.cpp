/*
 * Draws batches of pet frames on the global thread pool and hands the results back on the
 * receiver's thread. start wraps a batch in a shared Task, records it as drawing_ and queues a
 * job. The job checks for cancellation, draws, then posts a queued call that delivers only if that
 * task is still drawing_. cancel marks the task, waits only while it runs, and drops it.
 */
#include "pet/PetRenderer.h"

#include <QObject>
#include <QPainter>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>

namespace tesk {

struct PetRenderer::Task {
    std::unique_ptr<PetBatch> batch;
    Done done;
    std::vector<DrawnFrame> frames;  // the result

    std::mutex mutex;
    std::condition_variable finished;
    bool cancelled = false;
    bool running = false;
};

std::vector<DrawnFrame> drawBatch(PetBatch& batch) {
    std::vector<DrawnFrame> frames;
    // Carried from frame to frame, so each repaint covers both where the pet was in the frame
    // before and where it is now.
    QRect previous = batch.previous;
    for (PetBatch::Item& item : batch.items) {
        DrawnFrame frame;
        frame.due = item.due;
        frame.framesPerSecond = item.framesPerSecond;
        frame.sprite = std::move(item.buffers);
        renderPetSprite(frame.sprite, batch.artist, item.pose, batch.placement, batch.height,
                        batch.ratio);
        frame.covered = frame.sprite.coveredPoints() & batch.bounds;
        frame.repaint = petRepaintRect(previous, frame.covered) & batch.bounds;
        previous = frame.covered;
        frame.groundVersion = batch.groundVersion;
        // An opaque window is drawn ahead only when the kept ground holds the whole repaint.
        // Otherwise drawn and target stay empty, and the frame carries just its sprite.
        const bool onGround = batch.translucent ||
                              (!batch.ground.isNull() && batch.groundArea.contains(frame.repaint));
        if (onGround && !frame.repaint.isEmpty()) {
            frame.target = petDevicePixels(frame.repaint, batch.ratio);
            frame.drawn = QImage(frame.target.size(), QImage::Format_ARGB32_Premultiplied);
            frame.drawn.setDevicePixelRatio(batch.ratio);
            // Transparent first, so a translucent window gets alpha outside the pet.
            frame.drawn.fill(Qt::transparent);
            QPainter painter(&frame.drawn);
            painter.translate(-frame.repaint.topLeft());
            if (!batch.translucent) {
                painter.drawImage(
                    QRectF(frame.repaint), batch.ground,
                    petDevicePixels(frame.repaint.translated(-batch.groundArea.topLeft()),
                                    batch.ratio));
            }
            // The sprite's top-left is divided by the ratio, turning it into points for the
            // translated painter.
            painter.drawImage(QPointF(frame.sprite.topLeft) / batch.ratio, frame.sprite.image);
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

PetRenderer::~PetRenderer() {
    cancel();
}

void PetRenderer::start(std::unique_ptr<PetBatch> batch, QObject& receiver, Done done) {
    auto task = std::make_shared<Task>();
    task->batch = std::move(batch);
    task->done = std::move(done);
    drawing_ = task;
    QObject* target = &receiver;
    QThreadPool::globalInstance()->start([this, target, task] {
        {
            // Checked under the task's mutex, so cancel either stops the job before it starts or
            // sees it running and waits.
            const std::lock_guard lock(task->mutex);
            if (task->cancelled)
                return;
            task->running = true;
        }
        task->frames = drawBatch(*task->batch);
        {
            const std::lock_guard lock(task->mutex);
            task->running = false;
            // The renderer waits for a running task before it goes, so it
            // is there.
            QMetaObject::invokeMethod(
                target,
                [this, task] {
                    // A task cancelled or replaced by a later start is dropped here. The reset
                    // comes before done, so a start called from done keeps its new task.
                    if (task != drawing_)
                        return;
                    drawing_.reset();
                    task->done(std::move(task->frames));
                },
                Qt::QueuedConnection);
        }
        task->finished.notify_all();
    });
}

void PetRenderer::cancel() {
    if (!drawing_)
        return;
    std::unique_lock lock(drawing_->mutex);
    drawing_->cancelled = true;
    // Only a running job is waited for. A queued one sees cancelled and returns without drawing.
    drawing_->finished.wait(lock, [&] { return !drawing_->running; });
    lock.unlock();
    // The job's own copy of the pointer keeps the task alive until it returns.
    drawing_.reset();
}

}  // namespace tesk
