/*
 * Drives a PetEngine from a timer and paints its pose in place with a cached artist. Each tick
 * moves the engine on with a frame dated by the clock that can be swapped in, then repaints. The
 * timer runs only while the widget is both visible and animated. Painting always puts the pet
 * facing right at the widget's horizontal centre, kRoomBelow points above its bottom.
 */
#include "pet/PetPortraitView.h"

#include <QPainter>

namespace tesk {

PetPortraitView::PetPortraitView(PetKind kind, const QColor& accent, double height, bool animated,
                                 QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      accent_(accent),
      height_(height),
      animated_(animated),
      engine_(kind) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The pet's height rounded up, plus room above it.
    setFixedHeight(int(std::ceil(height_)) + kRoomAbove);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        advance();
        update();
    });
    // One update at construction, so the first paint already has a pose.
    advance();
}

void PetPortraitView::setKind(PetKind kind) {
    if (kind == kind_)
        return;
    kind_ = kind;
    advance();  // the engine starts again as the new kind
    update();
}

void PetPortraitView::setAccent(const QColor& accent) {
    accent_ = accent;
    update();
}

void PetPortraitView::setAnimated(bool animated) {
    animated_ = animated;
    followTicking();
}

// The pet stays on the spot: the range starts at the middle, and the drawing
// ignores where the engine has it.
void PetPortraitView::advance() {
    PetFrame frame;
    frame.date = now_();
    frame.kind = kind_;
    frame.height = height_;
    // An 80-point range from the middle. Any x the engine picks within it is never drawn.
    frame.minX = width() / 2.0;
    frame.maxX = width() / 2.0 + 80;
    frame.userIdle = false;
    engine_.update(frame);
}

QSize PetPortraitView::sizeHint() const {
    // The width is the canvas width for this height, rounded up.
    return {int(std::ceil(PetCanvas::widthFactor * height_)), int(std::ceil(height_)) + kRoomAbove};
}

void PetPortraitView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PetPose pose = engine_.pose();
    // Whatever way the engine has it facing, the portrait faces right.
    pose.facingRight = true;
    const PetArtist& artist = portraitCache_.artist(kind_, accent_);
    artist.draw(painter, pose, QPointF(width() / 2.0, height() - kRoomBelow), height_);
}

void PetPortraitView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followTicking();
}

void PetPortraitView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    followTicking();
}

void PetPortraitView::followTicking() {
    // Called from setAnimated, showEvent and hideEvent, so any change to either condition starts
    // or stops the timer.
    if (animated_ && isVisible())
        timer_.start();
    else
        timer_.stop();
}

}  // namespace tesk
