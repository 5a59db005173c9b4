#include "pet/PetView.h"

#include "model/AppState.h"
#include "pet/PetLayout.h"
#include "platform/X11Desktop.h"
#include "seams/ScreenRest.h"
#include "settings/PreferencesStore.h"
#include "wallpaper/DesktopWindow.h"
#include "wallpaper/DesktopWindows.h"
#include "wallpaper/Palette.h"

#include <QPainter>
#include <QScreen>
#include <QThreadPool>

#include <QMetaMethod>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numeric>

namespace tesk {

// Frames being drawn on a worker, in order. The view may let them go at any
// time; it then waits only for a drawing already under way, never for one
// queued.
struct SpriteTask {
    struct Item {
        PetEngine::Clock::time_point due;
        int framesPerSecond = 0;
        PetPose pose;
        PetSprite buffers;
    };

    explicit SpriteTask(const PetArtist& artist) : artist(artist) {}

    const PetArtist artist;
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

    std::vector<PetView::Frame> frames;  // the result

    std::mutex mutex;
    std::condition_variable finished;
    bool cancelled = false;
    bool running = false;
};

namespace {

// What a desktop window shows where there is no desktop picture.
const QColor kNoPicture(0x0d, 0x0f, 0x1f);

// The area of `rect` (points) in whole device pixels.
QRect devicePixels(const QRect& rect, qreal ratio) {
    if (rect.isEmpty())
        return {};
    return QRect(QPoint(int(std::floor(rect.left() * ratio)), int(std::floor(rect.top() * ratio))),
                 QPoint(int(std::ceil((rect.right() + 1) * ratio)) - 1,
                        int(std::ceil((rect.bottom() + 1) * ratio)) - 1));
}

// What a worker does with a task: each frame's pet, and where the window
// can take pixels drawn ahead, the window's pixels with it.
void drawFrames(SpriteTask& task) {
    QRect previous = task.previous;
    for (SpriteTask::Item& item : task.items) {
        PetView::Frame frame;
        frame.due = item.due;
        frame.framesPerSecond = item.framesPerSecond;
        frame.sprite = std::move(item.buffers);
        renderPetSprite(frame.sprite, task.artist, item.pose, task.placement, task.height,
                        task.ratio);
        frame.covered = frame.sprite.coveredPoints() & task.bounds;
        frame.repaint = petRepaintRect(previous, frame.covered) & task.bounds;
        previous = frame.covered;
        frame.groundVersion = task.groundVersion;
        const bool onGround =
            task.translucent || (!task.ground.isNull() && task.groundArea.contains(frame.repaint));
        if (onGround && !frame.repaint.isEmpty()) {
            frame.target = devicePixels(frame.repaint, task.ratio);
            frame.drawn = QImage(frame.target.size(), QImage::Format_ARGB32_Premultiplied);
            frame.drawn.setDevicePixelRatio(task.ratio);
            frame.drawn.fill(Qt::transparent);
            QPainter painter(&frame.drawn);
            painter.translate(-frame.repaint.topLeft());
            if (!task.translucent) {
                painter.drawImage(
                    QRectF(frame.repaint), task.ground,
                    devicePixels(frame.repaint.translated(-task.groundArea.topLeft()), task.ratio));
            }
            painter.drawImage(QPointF(frame.sprite.topLeft) / task.ratio, frame.sprite.image);
        }
        task.frames.push_back(std::move(frame));
    }
}

}  // namespace

PetView::PetView(QScreen& screen, bool translucent, PetViewContext context, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      screen_(&screen),
      translucent_(translucent),
      engine_(context_.prefs->petKind()),
      schedule_(engine_),
      presenter_(
          FramePresenter::Hooks{
              [this] { return context_.now(); },
              [this](Frame& frame) { showFromPresenter(frame); },
              [this](Frame&& frame) { keepSpareLocked(std::move(frame.sprite)); },
              [this] { QMetaObject::invokeMethod(this, &PetView::tick, Qt::QueuedConnection); },
          },
          kLowWater) {
    clock_.setSingleShot(true);
    clock_.setTimerType(Qt::PreciseTimer);
    connect(&clock_, &QTimer::timeout, this, &PetView::tick);
    connect(context_.prefs, &PreferencesStore::changed, this, &PetView::followLooks);
    connect(context_.state, &AppState::changed, this, [this](AppState::Field field) {
        // What the wallpaper's palette is made of.
        if (field == AppState::Field::focus || field == AppState::Field::now ||
            field == AppState::Field::solar)
            followLooks();
    });
    if (context_.x11 && context_.x11->isOpen()) {
        connect(&context_.x11->backdrop(), &X11Backdrop::pictureChanged, this,
                &PetView::groundChanged);
    }
}

PetView::~PetView() {
    // The window tells of its hiding as it goes; nothing here listens then.
    if (window_)
        window_->disconnect(this);
    cancelDrawing();
}

void PetView::setTargetScreen(QScreen& screen) {
    screen_ = &screen;
    if (window_)
        window_->setTargetScreen(screen);
    redrawAhead();
}

// The accent follows the wallpaper's palette, resolved after a change of
// what it is made of rather than on every frame.
const QColor& PetView::accent() {
    if (!accent_)
        accent_ = Palette::resolve(*context_.prefs, *context_.state).accent;
    return *accent_;
}

// Frames drawn ahead in other looks are drawn again.
void PetView::followLooks() {
    accent_.reset();
    if (ahead_.empty() && !drawing_ && presenter_.queued() == 0)
        return;
    const PreferencesStore& prefs = *context_.prefs;
    if (prefs.petKind() != drawnKind_ || prefs.petSize() != drawnSize_ || accent() != drawnAccent_)
        redrawAhead();
}

void PetView::redrawAhead() {
    dropFramesAhead();
    if (window_ && window_->isVisible())
        startTicking();
}

bool PetView::followPreferences() {
    const bool wanted = context_.prefs->petEnabled() && screen_;
    if (wanted == bool(window_))
        return false;
    if (!wanted) {
        stopTicking();
        {
            const std::lock_guard lock(presenter_.mutex());
            sink_ = {};
            spares_.clear();
            shown_ = PetSprite();
            shownPet_ = QRect();
        }
        window_.reset();
        groundArea_ = QRect();
        groundSource_ = nullptr;
        ground_ = QImage();
        groundStale_ = QRegion();
        return true;
    }
    PetWindowContent& content = *this;
    window_ = std::make_unique<PetWindow>(*screen_, translucent_, context_.x11, content);
    {
        const std::lock_guard lock(presenter_.mutex());
        sink_ = window_->directSink();
    }
    // Nothing of an opaque window shows before the pet is drawn in it.
    window_->setShownArea(QRect());
    connect(window_.get(), &QWindow::visibleChanged, this, &PetView::onVisibleChanged);
    if (window_->isVisible())
        startTicking();
    return true;
}

void PetView::onVisibleChanged(bool visible) {
    if (visible)
        startTicking();
    else
        stopTicking();
}

void PetView::startTicking() {
    if (!isTicking())
        clock_.start(0);
}

void PetView::stopTicking() {
    clock_.stop();
    dropFramesAhead();
}

bool PetView::userIdle() {
    if (context_.forced == PetBehavior::sleep) {
        if (engine_.behavior() != PetBehavior::sleep)
            engine_.enter(PetBehavior::sleep);
        return true;
    }
    if (context_.forced == PetBehavior::walk && engine_.behavior() != PetBehavior::walk)
        engine_.enter(PetBehavior::walk);
    return context_.state->activity().isIdle;
}

bool PetView::isTicking() const {
    return clock_.isActive() || drawing_ != nullptr || presenter_.queued() > 0;
}

bool PetView::isPresenting() const {
    return bool(sink_);
}

PetSprite PetView::sprite() const {
    const std::lock_guard lock(presenter_.mutex());
    return shown_;
}

// Has more frames drawn before the last is shown; off X11, shows the one
// that is due.
void PetView::tick() {
    if (!window_ || !window_->isVisible())
        return;
    const PetEngine::Clock::time_point now = context_.now();
    if (isPresenting()) {
        const std::size_t queued = presenter_.queued();
        if (queued <= kLowWater && !drawing_) {
            QRect previous = lastCovered_;
            if (queued == 0) {
                const std::lock_guard lock(presenter_.mutex());
                previous = shownPet_;
            }
            prepareFrames(following(queued > 0, now) ? schedule_.nextFrame(lastDue_) : now,
                          previous);
        }
        return;
    }
    // Frames long overdue (the machine was busy or asleep) are not shown late.
    if (!ahead_.empty() && now - ahead_.front().due > kOverdue)
        dropFramesAhead();
    if (!ahead_.empty() && ahead_.front().due <= now + kEarly) {
        showFrame(ahead_.front());
        ahead_.pop_front();
    }
    if (ahead_.size() < 2 && !drawing_) {
        const QRect previous = ahead_.empty() ? shownPet_ : ahead_.back().covered;
        prepareFrames(following(!ahead_.empty(), now) ? schedule_.nextFrame(lastDue_) : now,
                      previous);
    }
    scheduleNext();
}

// Whether the next frames follow those drawn before, or start anew from now.
bool PetView::following(bool framesWaiting, PetEngine::Clock::time_point now) const {
    return framesWaiting ||
           (lastDue_ != PetEngine::Clock::time_point{} && now - lastDue_ <= kOverdue);
}

// Moves the engine on through the next frames, each at the date it is due,
// and has a worker draw them.
void PetView::prepareFrames(PetEngine::Clock::time_point first, const QRect& previous) {
    const PreferencesStore& prefs = *context_.prefs;
    const double height = petHeight(prefs.petSize());
    const double bottomInset =
        insetsBetween(screen_->geometry(), screen_->availableGeometry()).bottom;
    const PetPlacement placement = petPlacement(window_->size(), bottomInset, height);
    drawnKind_ = prefs.petKind();
    drawnSize_ = prefs.petSize();
    drawnAccent_ = accent();
    const PetArtist& artist = artists_.artist(drawnKind_, drawnAccent_);

    auto task = std::make_shared<SpriteTask>(artist);
    task->placement = placement;
    task->height = height;
    task->ratio = window_->devicePixelRatio();
    task->translucent = translucent_;
    task->bounds = QRect(QPoint(0, 0), window_->size());
    task->previous = previous;

    schedule_.setLowFrequency(context_.rest && context_.rest->isResting());
    PetEngine::Clock::time_point due = first;
    std::vector<QRect> canvases;
    for (int i = 0; i < kFramesAhead; ++i) {
        PetFrame update;
        update.date = due;
        update.kind = prefs.petKind();
        update.height = height;
        update.minX = placement.minX;
        update.maxX = placement.maxX;
        update.userIdle = userIdle();
        engine_.update(update);
        SpriteTask::Item item;
        item.due = due;
        item.framesPerSecond = schedule_.framesPerSecond();
        item.pose = engine_.pose();
        item.buffers = takeSpare();
        canvases.push_back(petCanvasRect(placement, item.pose.x, height).toAlignedRect() &
                           task->bounds);
        task->items.push_back(std::move(item));
        lastDue_ = due;
        due = schedule_.nextFrame(due);
    }
    if (!translucent_) {
        // Shown from another thread, frames find the ground where they will be.
        if (isPresenting())
            followGround(
                std::accumulate(canvases.begin(), canvases.end(), QRect(), std::bit_or<>()),
                std::nullopt);
        // Frames are laid over the ground as it is now: all of it.
        if (!ground_.isNull())
            keepGround(groundStale_ & groundArea_, ground_.devicePixelRatio());
    }
    task->ground = ground_;
    task->groundArea = groundArea_;
    task->groundVersion = groundVersion_;
    drawing_ = task;
    QThreadPool::globalInstance()->start([this, task] {
        {
            const std::lock_guard lock(task->mutex);
            if (task->cancelled)
                return;
            task->running = true;
        }
        drawFrames(*task);
        {
            const std::lock_guard lock(task->mutex);
            task->running = false;
            // The view waits for a running task before it goes, so it is there.
            QMetaObject::invokeMethod(
                this, [this, task] { adopt(task); }, Qt::QueuedConnection);
        }
        task->finished.notify_all();
    });
}

void PetView::adopt(const std::shared_ptr<SpriteTask>& task) {
    if (task != drawing_)
        return;
    drawing_.reset();
    if (task->frames.empty())
        return;
    lastCovered_ = task->frames.back().covered;
    if (isPresenting()) {
        presenter_.push(std::move(task->frames));
        return;
    }
    for (Frame& frame : task->frames)
        ahead_.push_back(std::move(frame));
    if (window_ && window_->isVisible())
        scheduleNext();
}

void PetView::cancelDrawing() {
    if (!drawing_)
        return;
    std::unique_lock lock(drawing_->mutex);
    drawing_->cancelled = true;
    drawing_->finished.wait(lock, [&] { return !drawing_->running; });
    lock.unlock();
    drawing_.reset();
}

// The pet moves on from where the engine is, a few frames past the last one
// shown: hardly to be seen, and only after a change of its looks.
void PetView::dropFramesAhead() {
    cancelDrawing();
    presenter_.clear();
    const std::lock_guard lock(presenter_.mutex());
    for (Frame& frame : ahead_)
        keepSpareLocked(std::move(frame.sprite));
    ahead_.clear();
    lastDue_ = {};
}

// Buffers of frames gone by are drawn into again; enough for a round or two.
void PetView::keepSpareLocked(PetSprite&& sprite) {
    if (!sprite.image.isNull() && spares_.size() < std::size_t(2 * kFramesAhead))
        spares_.push_back(std::move(sprite));
}

PetSprite PetView::takeSpare() {
    const std::lock_guard lock(presenter_.mutex());
    if (spares_.empty())
        return {};
    PetSprite spare = std::move(spares_.back());
    spares_.pop_back();
    return spare;
}

void PetView::showFrame(Frame& frame) {
    if (!translucent_)
        followGround(frame.covered, canvasOf(frame.sprite));
    {
        const std::lock_guard lock(presenter_.mutex());
        keepSpareLocked(std::move(shown_));
        shown_ = std::move(frame.sprite);
    }
    const bool drawnAhead = !frame.drawn.isNull() && frame.groundVersion == groundVersion_ &&
                            window_->presentDrawn(frame.drawn, frame.repaint);
    if (!drawnAhead)
        window_->present(frame.repaint);
    {
        const std::lock_guard lock(presenter_.mutex());
        shownPet_ = frame.covered;
    }
    framesPerSecond_ = frame.framesPerSecond;
    emit framed(frame.repaint);
}

// On the presenter's thread, with its lock held. A frame drawn over another
// ground, or not reaching over the pet shown before (frames let go in
// between), is drawn anew on the main thread.
void PetView::showFromPresenter(Frame& frame) {
    const QRect before = shownPet_;
    keepSpareLocked(std::move(shown_));
    shown_ = std::move(frame.sprite);
    framesPerSecond_ = frame.framesPerSecond;
    const bool direct = sink_ && !frame.drawn.isNull() && frame.groundVersion == groundVersion_ &&
                        (before.isEmpty() || frame.repaint.contains(before));
    if (direct) {
        sink_(frame.drawn, frame.target);
        shownPet_ = frame.covered;
    } else {
        // Until then the old place is part of what is drawn.
        shownPet_ = frame.covered | before;
        QMetaObject::invokeMethod(
            this,
            [this, area = frame.repaint | before] {
                if (!window_)
                    return;
                window_->present(area);
                const std::lock_guard lock(presenter_.mutex());
                shownPet_ = shown_.coveredPoints() & QRect(QPoint(0, 0), window_->size());
            },
            Qt::QueuedConnection);
    }
    if (framesWatched_) {
        QMetaObject::invokeMethod(
            this, [this, repaint = frame.repaint] { emit framed(repaint); }, Qt::QueuedConnection);
    }
}

void PetView::beginPresentation() {
    presenter_.mutex().lock();
}

void PetView::endPresentation() {
    presenter_.mutex().unlock();
}

void PetView::connectNotify(const QMetaMethod& signal) {
    if (signal == QMetaMethod::fromSignal(&PetView::framed))
        framesWatched_ = true;
}

QRect PetView::canvasOf(const PetSprite& sprite) {
    const double ratio = sprite.image.devicePixelRatio();
    return QRectF(QPointF(sprite.topLeft) / ratio, QSizeF(sprite.image.size()) / ratio)
        .toAlignedRect();
}

void PetView::scheduleNext() {
    if (!window_ || !window_->isVisible() || ahead_.empty()) {
        clock_.stop();
        return;
    }
    const auto wait = std::max(ahead_.front().due - context_.now(), PetEngine::Clock::duration{});
    clock_.start(int(std::lround(std::chrono::duration<double, std::milli>(wait).count())));
}

QRegion PetView::drawnArea() const {
    if (!translucent_)
        return groundArea_;
    // Where the pet is, and where it was until it is shown elsewhere.
    return QRegion(shownPet_) + shown_.coveredPoints();
}

void PetView::draw(QPainter& painter, const QRect& area) {
    if (!translucent_)
        drawGround(painter, area & groundArea_);
    if (!shown_.image.isNull())
        painter.drawImage(QPointF(shown_.topLeft) / shown_.image.devicePixelRatio(), shown_.image);
}

DesktopWindow* PetView::groundWindow() const {
    if (!screen_ || !context_.groundFor)
        return nullptr;
    return context_.groundFor(*screen_);
}

// Moves the stretch of ground when the pet has left it, with room for a few
// seconds of walking either way: what the old and the new stretch share is
// kept, and only the new part is drawn. All of it is drawn anew when another
// window lies beneath.
void PetView::followGround(const QRect& pet, const std::optional<QRect>& canvas) {
    QRegion uncovered;
    if (!pet.isEmpty() && !groundArea_.contains(pet)) {
        const int margin = int(std::ceil(kGroundMargin * petHeight(context_.prefs->petSize())));
        const QRect area = canvas.value_or(pet).adjusted(-margin, 0, margin, 0) &
                           QRect(QPoint(0, 0), window_->size());
        moveGround(area, window_->devicePixelRatio());
        uncovered = QRegion(area) - groundArea_;
        groundArea_ = area;
        window_->setShownArea(devicePixels(groundArea_, window_->devicePixelRatio()));
    }
    const DesktopWindow* source = groundWindow();
    if (source != groundSource_) {
        groundSource_ = source;
        groundStale_ = groundArea_;
        uncovered = groundArea_;
    }
    window_->present(uncovered);
}

// Keeps what the kept ground holds of `area`; the rest of it is to be drawn.
void PetView::moveGround(const QRect& area, double ratio) {
    const QRegion shared = QRegion(area) & groundArea_;
    QImage moved(devicePixels(QRect(QPoint(0, 0), area.size()), ratio).size(),
                 QImage::Format_ARGB32_Premultiplied);
    moved.setDevicePixelRatio(ratio);
    if (!shared.isEmpty() && !ground_.isNull() && ground_.devicePixelRatio() == ratio) {
        QPainter painter(&moved);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(groundArea_.topLeft() - area.topLeft()), ground_);
        groundStale_ = (groundStale_ & area) + (QRegion(area) - shared);
    } else {
        groundStale_ = area;
    }
    ground_ = std::move(moved);
    ++groundVersion_;
}

void PetView::groundRepainted(const DesktopWindow& window, const QRect& area) {
    // Drawing the kept ground goes through the same painter.
    if (&window != groundSource_ || !window_ || keepingGround_)
        return;
    const QRect stale = area & groundArea_;
    if (stale.isEmpty())
        return;
    groundStale_ += stale;
    window_->present(stale);
}

// The desktop picture changed.
void PetView::groundChanged() {
    if (!window_ || translucent_)
        return;
    groundStale_ = groundArea_;
    window_->present(groundArea_);
}

// What lies beneath, from what is kept of it; the parts not yet kept are
// drawn first.
void PetView::drawGround(QPainter& painter, const QRect& area) {
    if (area.isEmpty())
        return;
    const DesktopWindow* source = groundWindow();
    if (source != groundSource_) {
        // Beneath changed since the last frame: all of it is drawn anew.
        groundSource_ = source;
        groundStale_ = groundArea_;
        QMetaObject::invokeMethod(
            this, [this] { window_ ? window_->present(groundArea_) : void(); },
            Qt::QueuedConnection);
    }
    const double ratio = window_->devicePixelRatio();
    if (ground_.devicePixelRatio() != ratio || ground_.isNull())
        moveGround(groundArea_, ratio);
    keepGround(groundStale_ & area, ratio);
    painter.drawImage(QRectF(area), ground_,
                      devicePixels(area.translated(-groundArea_.topLeft()), ratio));
}

void PetView::keepGround(const QRegion& missing, double ratio) {
    if (missing.isEmpty())
        return;
    DesktopWindow* source = groundWindow();
    keepingGround_ = true;
    QPainter keeper(&ground_);
    keeper.translate(-groundArea_.topLeft());
    for (const QRect& rect : missing) {
        keeper.save();
        keeper.setClipRect(rect);
        keeper.setCompositionMode(QPainter::CompositionMode_Source);
        if (!source || source->painter().isSeeThrough())
            drawBackdrop(keeper, rect);
        else
            keeper.fillRect(rect, kNoPicture);
        keeper.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (source) {
            const QPoint offset = source->geometry().topLeft() - window_->geometry().topLeft();
            keeper.translate(offset);
            source->painter().paint(keeper, rect.translated(-offset), source->size(), ratio);
        }
        keeper.restore();
    }
    keeper.end();
    keepingGround_ = false;
    groundStale_ -= missing;
    ++groundVersion_;
}

// The desktop picture under `area` (points), or a calm colour without one.
void PetView::drawBackdrop(QPainter& painter, const QRect& area) {
    if (context_.x11 && context_.x11->isOpen() && screen_) {
        const QRect pixels = devicePixels(area, window_->devicePixelRatio());
        const QRect native = pixels.translated(screen_->geometry().topLeft());
        const RootPicture picture = context_.x11->backdrop().picture(native);
        if (!picture.isEmpty()) {
            QImage image(reinterpret_cast<const uchar*>(picture.pixels.constData()), picture.width,
                         picture.height, qsizetype(picture.width) * 4, QImage::Format_RGB32);
            image.setDevicePixelRatio(window_->devicePixelRatio());
            painter.drawImage(area.topLeft(), image);
            return;
        }
    }
    painter.fillRect(area, kNoPicture);
}

}  // namespace tesk
