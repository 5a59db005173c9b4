#include "pet/PetView.h"

#include "app/AppState.h"
#include "pet/PetLayout.h"
#include "pet/ScreenRest.h"
#include "platform/X11Desktop.h"
#include "settings/PreferencesStore.h"
#include "wallpaper/DesktopWindow.h"
#include "wallpaper/DesktopWindows.h"
#include "wallpaper/Palette.h"

#include <QPainter>
#include <QScreen>
#include <QThreadPool>

#include <cmath>
#include <condition_variable>
#include <mutex>

namespace tesk {

// One frame being drawn on a worker. The view may let it go at any time; it
// then waits only for a drawing already under way, never for one queued.
struct SpriteTask {
    SpriteTask(const PetArtist& artist, const PetPose& pose, const PetPlacement& placement,
               double height, double ratio, PetSprite buffers)
        : artist(artist),
          pose(pose),
          placement(placement),
          height(height),
          ratio(ratio),
          sprite(std::move(buffers)) {}

    const PetArtist artist;
    const PetPose pose;
    const PetPlacement placement;
    const double height;
    const double ratio;
    PetSprite sprite;

    std::mutex mutex;
    std::condition_variable finished;
    bool cancelled = false;
    bool running = false;
    bool done = false;
    bool awaited = true;  // the view takes the frame itself; else it is posted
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

}  // namespace

PetView::PetView(QScreen& screen, bool translucent, PetViewContext context, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      screen_(&screen),
      translucent_(translucent),
      engine_(context_.prefs->petKind()),
      schedule_(engine_) {
    clock_.setSingleShot(true);
    clock_.setTimerType(Qt::PreciseTimer);
    connect(&clock_, &QTimer::timeout, this, &PetView::frame);
    // The accent follows the wallpaper's palette; it is resolved again after
    // a change, not on every frame.
    connect(context_.prefs, &PreferencesStore::changed, this, [this] { accent_.reset(); });
    connect(context_.state, &AppState::changed, this, [this](AppState::Field field) {
        if (field == AppState::Field::focus || field == AppState::Field::now ||
            field == AppState::Field::solar)
            accent_.reset();
    });
    if (context_.x11 && context_.x11->isOpen()) {
        connect(&context_.x11->backdrop(), &X11Backdrop::pictureChanged, this,
                &PetView::groundChanged);
    }
}

PetView::~PetView() {
    cancelDrawing();
}

void PetView::setTargetScreen(QScreen& screen) {
    screen_ = &screen;
    if (window_)
        window_->setTargetScreen(screen);
}

bool PetView::followPreferences() {
    const bool wanted = context_.prefs->petEnabled() && screen_;
    if (wanted == bool(window_))
        return false;
    if (!wanted) {
        clock_.stop();
        cancelDrawing();
        window_.reset();
        sprite_ = PetSprite();
        spare_ = PetSprite();
        shownPet_ = QRect();
        groundArea_ = QRect();
        groundSource_ = nullptr;
        ground_ = QImage();
        groundStale_ = QRegion();
        return true;
    }
    PetWindowContent& content = *this;
    window_ = std::make_unique<PetWindow>(*screen_, translucent_, context_.x11, content);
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
        clock_.stop();
}

void PetView::startTicking() {
    if (!clock_.isActive())
        clock_.start(0);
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

void PetView::frame() {
    if (!window_ || !screen_)
        return;
    const PetEngine::Clock::time_point drawn = context_.now();
    const PreferencesStore& prefs = *context_.prefs;
    const double height = petHeight(prefs.petSize());
    const double bottomInset =
        insetsBetween(screen_->geometry(), screen_->availableGeometry()).bottom;
    const PetPlacement placement = petPlacement(window_->size(), bottomInset, height);
    engine_.setStage(placement.minX, placement.maxX, height);

    PetFrame update;
    update.date = drawn;
    update.kind = prefs.petKind();
    update.height = height;
    update.minX = placement.minX;
    update.maxX = placement.maxX;
    update.userIdle = userIdle();
    engine_.update(update);

    static const int hack = qEnvironmentVariableIntValue("PETHACK");
    if (hack == 1) { scheduleNext(drawn); return; }
    if (!drawing_) {
        if (!accent_)
            accent_ = Palette::resolve(prefs, *context_.state).accent;
        startDrawing(artists_.artist(engine_.kind(), *accent_), placement, height);
    }
    scheduleNext(drawn);
}

// The frame is drawn on a worker while the view waits for it, a fraction of
// a millisecond; when the pool is too busy to start it soon, the view goes
// on and the frame is shown when it arrives.
void PetView::startDrawing(const PetArtist& artist, const PetPlacement& placement, double height) {
    auto task = std::make_shared<SpriteTask>(artist, engine_.pose(), placement, height,
                                             window_->devicePixelRatio(), std::move(spare_));
    drawing_ = task;
    QThreadPool::globalInstance()->start([this, task] {
        {
            const std::lock_guard lock(task->mutex);
            if (task->cancelled)
                return;
            task->running = true;
        }
        renderPetSprite(task->sprite, task->artist, task->pose, task->placement, task->height,
                        task->ratio);
        {
            const std::lock_guard lock(task->mutex);
            task->running = false;
            task->done = true;
            // The view waits for a running task before it goes, so it is there.
            if (!task->awaited)
                QMetaObject::invokeMethod(
                    this, [this, task] { adopt(task); }, Qt::QueuedConnection);
        }
        task->finished.notify_all();
    });
    std::unique_lock lock(task->mutex);
    if (task->finished.wait_for(lock, kDrawingWait, [&] { return task->done; })) {
        lock.unlock();
        adopt(task);
        return;
    }
    task->awaited = false;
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

void PetView::adopt(const std::shared_ptr<SpriteTask>& task) {
    if (task != drawing_)
        return;
    drawing_.reset();
    if (!window_)
        return;
    spare_ = std::move(sprite_);
    sprite_ = std::move(task->sprite);
    // The canvas reaches below the screen's edge under a pet on it.
    const QRect covered = sprite_.coveredPoints() & QRect(QPoint(0, 0), window_->size());
    if (!translucent_)
        followGround(covered);
    const QRect repaint = petRepaintRect(shownPet_, covered);
    static const int hack = qEnvironmentVariableIntValue("PETHACK");
    if (hack != 2)
    window_->present(repaint);
    shownPet_ = covered;
    emit framed(repaint);
}

void PetView::scheduleNext(PetEngine::Clock::time_point drawn) {
    if (!window_ || !window_->isVisible())
        return;
    schedule_.setLowFrequency(context_.rest && context_.rest->isResting());
    const auto wait = schedule_.delay(drawn, context_.now());
    clock_.start(int(std::lround(std::chrono::duration<double, std::milli>(wait).count())));
}

QRegion PetView::drawnArea() const {
    if (!translucent_)
        return groundArea_;
    // Where the pet is, and where it was until it is shown elsewhere.
    return QRegion(shownPet_) + sprite_.coveredPoints();
}

void PetView::draw(QPainter& painter, const QRect& area) {
    if (!translucent_)
        drawGround(painter, area & groundArea_);
    if (!sprite_.image.isNull())
        painter.drawImage(QPointF(sprite_.topLeft) / sprite_.image.devicePixelRatio(),
                          sprite_.image);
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
void PetView::followGround(const QRect& covered) {
    QRegion uncovered;
    if (!covered.isEmpty() && !groundArea_.contains(covered)) {
        const double ratio = sprite_.image.devicePixelRatio();
        const QRect canvas =
            QRectF(QPointF(sprite_.topLeft) / ratio, QSizeF(sprite_.image.size()) / ratio)
                .toAlignedRect();
        const int margin = int(std::ceil(kGroundMargin * petHeight(context_.prefs->petSize())));
        const QRect area =
            canvas.adjusted(-margin, 0, margin, 0) & QRect(QPoint(0, 0), window_->size());
        moveGround(area, ratio);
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
