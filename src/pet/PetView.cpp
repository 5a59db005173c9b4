#include "pet/PetView.h"

#include "model/AppState.h"
#include "pet/FramePresenter.h"
#include "pet/PetBeneath.h"
#include "pet/PetLayout.h"
#include "pet/TimerPresenter.h"
#include "platform/NativeX11.h"
#include "platform/X11Desktop.h"
#include "seams/ScreenRest.h"
#include "preferences/PreferencesStore.h"
#include "wallpaper/DesktopWindow.h"
#include "wallpaper/DesktopWindows.h"
#include "wallpaper/Palette.h"

#include <QMetaMethod>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace tesk {

namespace {

QRect canvasOf(const PetSprite& sprite) {
    const double ratio = sprite.image.devicePixelRatio();
    return QRectF(QPointF(sprite.topLeft) / ratio, QSizeF(sprite.image.size()) / ratio)
        .toAlignedRect();
}

}  // namespace

PetView::PetView(QScreen& screen, bool translucent, PetViewContext context, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      screen_(&screen),
      translucent_(translucent),
      source_(context_.prefs->petKind(), context_.forced),
      presenter_(makePresenter()) {
    kick_.setSingleShot(true);
    kick_.setTimerType(Qt::PreciseTimer);
    connect(&kick_, &QTimer::timeout, this, &PetView::tick);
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
    renderer_.cancel();
}

// On X11 frames go to the server from the presenter's thread; elsewhere the
// main loop's clock shows them.
std::unique_ptr<PetPresenter> PetView::makePresenter() {
    if (toolkitOnX11()) {
        return std::make_unique<FramePresenter>(
            FramePresenter::Hooks{
                [this] { return context_.now(); },
                [this](const Frame& frame) { return frame.groundVersion == ground_.version(); },
                [this](const QRect& area) { redrawLater(area); },
                [this](const Frame& frame) { shownAhead(frame); },
                [this] { QMetaObject::invokeMethod(this, &PetView::tick, Qt::QueuedConnection); },
            },
            kLowWater);
    }
    return std::make_unique<TimerPresenter>(TimerPresenter::Hooks{
        [this] { return context_.now(); },
        [this] { return isShowing(); },
        [this](Frame& frame) { showFrame(frame); },
        [this] { dropFramesAhead(); },
        [this] { tick(); },
    });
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
    if (!renderer_.isDrawing() && presenter_->queued() == 0)
        return;
    const PreferencesStore& prefs = *context_.prefs;
    if (prefs.petKind() != drawnKind_ || prefs.petSize() != drawnSize_ || accent() != drawnAccent_)
        redrawAhead();
}

void PetView::redrawAhead() {
    dropFramesAhead();
    if (isShowing())
        startTicking();
}

bool PetView::followPreferences() {
    const bool wanted = context_.prefs->petEnabled() && screen_;
    if (wanted == bool(window_))
        return false;
    if (!wanted) {
        stopTicking();
        presenter_->forget();
        window_.reset();
        ground_.clear();
        return true;
    }
    PetWindowContent& content = *this;
    window_ = std::make_unique<PetWindow>(*screen_, translucent_, context_.x11, content);
    presenter_->setSink(window_->directSink());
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

bool PetView::isShowing() const {
    return window_ && window_->isVisible();
}

void PetView::startTicking() {
    if (!isTicking())
        kick_.start(0);
}

void PetView::stopTicking() {
    kick_.stop();
    presenter_->stop();
    dropFramesAhead();
}

bool PetView::isTicking() const {
    return kick_.isActive() || renderer_.isDrawing() || presenter_->isBusy();
}

PetSprite PetView::sprite() const {
    return presenter_->shownSprite();
}

// Has more frames drawn before the last is shown.
void PetView::tick() {
    if (!isShowing())
        return;
    const PetEngine::Clock::time_point now = context_.now();
    const std::size_t queued = presenter_->queued();
    if (queued > presenter_->lowWater() || renderer_.isDrawing())
        return;
    const QRect previous = queued == 0 ? presenter_->shownPet() : lastCovered_;
    prepareFrames(source_.firstDue(queued > 0, now), previous);
}

// Moves the engine on through the next frames, each at the date it is due,
// and has the renderer draw them.
void PetView::prepareFrames(PetEngine::Clock::time_point first, const QRect& previous) {
    const PreferencesStore& prefs = *context_.prefs;
    const double height = petHeight(prefs.petSize());
    const double bottomInset =
        insetsBetween(screen_->geometry(), screen_->availableGeometry()).bottom;
    const PetPlacement placement = petPlacement(window_->size(), bottomInset, height);
    drawnKind_ = prefs.petKind();
    drawnSize_ = prefs.petSize();
    drawnAccent_ = accent();

    auto batch = std::make_unique<PetBatch>(artists_.artist(drawnKind_, drawnAccent_));
    batch->placement = placement;
    batch->height = height;
    batch->ratio = window_->devicePixelRatio();
    batch->translucent = translucent_;
    batch->bounds = QRect(QPoint(0, 0), window_->size());
    batch->previous = previous;

    PetStage stage;
    stage.kind = prefs.petKind();
    stage.height = height;
    stage.minX = placement.minX;
    stage.maxX = placement.maxX;
    stage.userIdle = context_.state->activity().isIdle;
    stage.lowFrequency = context_.rest && context_.rest->isResting();
    QRect reach;  // of the frames' canvases
    for (const PlannedFrame& planned : source_.plan(first, stage)) {
        batch->items.push_back(
            {planned.due, planned.framesPerSecond, planned.pose, presenter_->takeSpare()});
        reach |= petCanvasRect(placement, planned.pose.x, height).toAlignedRect() & batch->bounds;
    }
    if (!translucent_) {
        // Shown from another thread, frames find the ground where they will be.
        if (presenter_->showsOffThread())
            followGround(reach, std::nullopt);
        // Frames are laid over the ground as it is now: all of it.
        ground_.keepAll(beneath());
    }
    batch->ground = ground_.image();
    batch->groundArea = ground_.area();
    batch->groundVersion = ground_.version();
    renderer_.start(std::move(batch), *this,
                    [this](std::vector<Frame>&& frames) { adopt(std::move(frames)); });
}

void PetView::adopt(std::vector<Frame>&& frames) {
    if (frames.empty())
        return;
    lastCovered_ = frames.back().covered;
    presenter_->push(std::move(frames));
}

// The pet moves on from where the engine is, a few frames past the last one
// shown: hardly to be seen, and only after a change of its looks.
void PetView::dropFramesAhead() {
    renderer_.cancel();
    presenter_->clear();
    source_.restart();
}

// From the main loop's clock.
void PetView::showFrame(Frame& frame) {
    if (!translucent_)
        followGround(frame.covered, canvasOf(frame.sprite));
    presenter_->replaceShown(std::move(frame.sprite));
    const bool drawnAhead = !frame.drawn.isNull() && frame.groundVersion == ground_.version() &&
                            window_->presentDrawn(frame.drawn, frame.repaint);
    if (!drawnAhead)
        window_->present(frame.repaint);
    presenter_->withShown([&](ShownFrame& shown) { shown.pet = frame.covered; });
    framesPerSecond_ = frame.framesPerSecond;
    emit framed(frame.repaint);
}

// On the presenter's thread, with its lock held.
void PetView::shownAhead(const Frame& frame) {
    framesPerSecond_ = frame.framesPerSecond;
    if (framesWatched_) {
        QMetaObject::invokeMethod(
            this, [this, repaint = frame.repaint] { emit framed(repaint); }, Qt::QueuedConnection);
    }
}

// On the presenter's thread, with its lock held: a frame drawn over another
// ground, or not reaching over the pet shown before (frames let go in
// between), is drawn anew on the main thread.
void PetView::redrawLater(const QRect& area) {
    QMetaObject::invokeMethod(
        this,
        [this, area] {
            if (!window_)
                return;
            window_->present(area);
            const QRect bounds(QPoint(0, 0), window_->size());
            presenter_->withShown(
                [&](ShownFrame& shown) { shown.pet = shown.sprite.coveredPoints() & bounds; });
        },
        Qt::QueuedConnection);
}

void PetView::presenting(const std::function<void()>& present) {
    presenter_->withShown([&](ShownFrame& shown) {
        scene_ = &shown;
        present();
        scene_ = nullptr;
    });
}

void PetView::connectNotify(const QMetaMethod& signal) {
    if (signal == QMetaMethod::fromSignal(&PetView::framed))
        framesWatched_ = true;
}

QRegion PetView::drawnArea() const {
    if (!translucent_)
        return ground_.area();
    if (!scene_)
        return {};
    // Where the pet is, and where it was until it is shown elsewhere.
    return QRegion(scene_->pet) + scene_->sprite.coveredPoints();
}

void PetView::draw(QPainter& painter, const QRect& area) {
    if (!translucent_)
        drawGround(painter, area & ground_.area());
    if (scene_ && !scene_->sprite.image.isNull()) {
        const PetSprite& shown = scene_->sprite;
        painter.drawImage(QPointF(shown.topLeft) / shown.image.devicePixelRatio(), shown.image);
    }
}

DesktopWindow* PetView::groundWindow() const {
    if (!screen_ || !context_.groundFor)
        return nullptr;
    return context_.groundFor(*screen_);
}

PetGround::Beneath PetView::beneath() {
    return petBeneath(groundWindow(), *window_, context_.x11, screen_);
}

void PetView::followGround(const QRect& pet, const std::optional<QRect>& canvas) {
    const double ratio = window_->devicePixelRatio();
    const int margin = int(std::ceil(kGroundMargin * petHeight(context_.prefs->petSize())));
    const PetGround::Followed followed =
        ground_.follow(pet, canvas.value_or(pet), margin, QRect(QPoint(0, 0), window_->size()),
                       ratio, groundWindow());
    if (followed.moved)
        window_->setShownArea(petDevicePixels(ground_.area(), ratio));
    window_->present(followed.uncovered);
}

void PetView::groundRepainted(const DesktopWindow& window, const QRect& area) {
    if (!window_)
        return;
    const QRect stale = ground_.repainted(&window, area);
    if (!stale.isEmpty())
        window_->present(stale);
}

// The desktop picture changed.
void PetView::groundChanged() {
    if (!window_ || translucent_)
        return;
    ground_.invalidate();
    window_->present(ground_.area());
}

void PetView::drawGround(QPainter& painter, const QRect& area) {
    if (area.isEmpty())
        return;
    if (ground_.draw(painter, area, window_->devicePixelRatio(), beneath())) {
        QMetaObject::invokeMethod(
            this, [this] { window_ ? window_->present(ground_.area()) : void(); },
            Qt::QueuedConnection);
    }
}

}  // namespace tesk
