#pragma once

#include "pet/PetArtist.h"
#include "pet/PetEngine.h"

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tesk {

// A small live portrait of the pet, for the pet's settings: it walks, sits
// and grooms on the spot, facing right, and never falls asleep. It ticks at
// most 16 times a second, and only while it is shown and animated.
class PetPortraitView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 63;  // 16 frames a second at the most
    static constexpr int kRoomBelow = 6;
    static constexpr int kRoomAbove = 16;

    PetPortraitView(PetKind kind, const QColor& accent, double height, bool animated,
                    QWidget* parent = nullptr);

    // The clock that dates frames; tests step it by hand.
    void setClock(std::function<PetEngine::Clock::time_point()> now) { now_ = std::move(now); }

    void setKind(PetKind kind);
    void setAccent(const QColor& accent);
    void setAnimated(bool animated);
    bool isAnimated() const { return animated_; }
    bool isTicking() const { return timer_.isActive(); }
    double petHeight() const { return height_; }
    PetEngine& engine() { return engine_; }

    // One frame update of the engine, as the clock does; for tests.
    void advance();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followTicking();

    PetKind kind_;
    QColor accent_;
    const double height_;
    bool animated_;
    PetEngine engine_;
    ArtistCache portraitCache_;
    QTimer timer_;
    std::function<PetEngine::Clock::time_point()> now_ = [] { return PetEngine::Clock::now(); };
};

}  // namespace tesk
