#pragma once

#include "pet/PetArtist.h"
#include "pet/PetEngine.h"
#include "pet/PetFrameSource.h"
#include "pet/PetGround.h"
#include "pet/PetPresenter.h"
#include "pet/PetRenderer.h"
#include "pet/PetSprite.h"
#include "pet/PetWindow.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tesk {

class AppState;
class DesktopWindow;
class PreferencesStore;
class ScreenRest;
class X11Desktop;

// What the pet views of a run share.
struct PetViewContext {
    const PreferencesStore* prefs = nullptr;
    const AppState* state = nullptr;
    X11Desktop* x11 = nullptr;   // null without X11
    ScreenRest* rest = nullptr;  // null: the screen is never resting
    // The wallpaper window showing on a screen, opaque, if there is one: what
    // an opaque pet window shows around the pet.
    std::function<DesktopWindow*(const QScreen&)> groundFor;
    std::function<PetEngine::Clock::time_point()> now = [] { return PetEngine::Clock::now(); };
    // Holds the pet in one behaviour (walking, or asleep as if the user were
    // away), for measuring what each costs.
    std::optional<PetBehavior> forced;
};

// The pet on one screen: it ties its frame source, renderer, presenter and
// window together, and follows the preferences and the user's idleness. The
// window covers the screen above the wallpaper and lets every click through;
// it exists only while the pet is switched on.
//
// With a compositor the window is translucent. Without one it is opaque and
// shaped to a stretch of ground around the pet (PetGround), where it shows
// what lies beneath, then the pet; what the wallpaper repaints in it is
// drawn again (see PetWindows::watchGround).
//
// Frames come at the pace of PetSchedule while the window is shown, slower
// while the screen rests, and each shows anew only where the pet was and is.
// They are planned by the frame source and drawn several at a time, ahead,
// by the renderer. On X11 a FramePresenter then sends each to the server at
// its date from a thread of its own, so the main loop wakes once for a batch
// rather than for every frame; elsewhere a TimerPresenter shows them from
// the main loop's clock. The engine is advanced for each frame with the date
// it is due, as if it were drawn then; a change of the pet's kind, size or
// colour drops the frames drawn ahead.
class PetView : public QObject, private PetWindowContent {
    Q_OBJECT
public:
    PetView(QScreen& screen, bool translucent, PetViewContext context, QObject* parent = nullptr);
    ~PetView() override;

    QScreen* targetScreen() const { return screen_; }
    void setTargetScreen(QScreen& screen);
    bool isTranslucent() const { return translucent_; }

    // Makes or drops the window as the pet is switched on or off; true when
    // it did either.
    bool followPreferences();
    PetWindow* window() const { return window_.get(); }

    // True while frames are due: the frame clock runs, frames are being
    // drawn for it or wait to be shown.
    bool isTicking() const;
    // The pace of the frames being shown, in frames per second.
    int framesPerSecond() const { return framesPerSecond_; }

    PetEngine& engine() { return source_.engine(); }
    // The frame shown last.
    PetSprite sprite() const;

    // Frames drawn ahead at a time; how late a frame may be and still be
    // shown, and how early the clock may show it.
    static constexpr int kFramesAhead = PetFrameSource::kFramesAhead;
    static constexpr std::chrono::milliseconds kOverdue = PetFrameSource::kOverdue;
    static constexpr std::chrono::milliseconds kEarly = PetFrameSource::kEarly;
    // More frames are drawn when no more than these wait to be shown (on X11).
    static constexpr std::size_t kLowWater = 3;
    // Room kept on either side of the pet's canvas, in pet heights.
    static constexpr double kGroundMargin = 4;

    // The wallpaper window `window` repainted `area` (points).
    void groundRepainted(const DesktopWindow& window, const QRect& area);

    using Frame = DrawnFrame;

signals:
    // After each frame shown, with the area (in points) it showed anew.
    void framed(const QRect& repaint);

private:
    std::unique_ptr<PetPresenter> makePresenter();
    bool isShowing() const;
    void startTicking();
    void stopTicking();
    void tick();
    void prepareFrames(PetEngine::Clock::time_point first, const QRect& previous);
    void adopt(std::vector<Frame>&& frames);
    void dropFramesAhead();
    void redrawAhead();
    const QColor& accent();
    void followLooks();
    void showFrame(Frame& frame);
    void shownAhead(const Frame& frame);
    void redrawLater(const QRect& area);
    void onVisibleChanged(bool visible);

    QRegion drawnArea() const override;
    void draw(QPainter& painter, const QRect& area) override;
    void presenting(const std::function<void()>& present) override;

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    DesktopWindow* groundWindow() const;
    PetGround::Beneath beneath();
    void followGround(const QRect& pet, const std::optional<QRect>& canvas);
    void groundChanged();
    void drawGround(QPainter& painter, const QRect& area);

    PetViewContext context_;
    QPointer<QScreen> screen_;
    const bool translucent_;
    PetFrameSource source_;
    ArtistCache artists_;
    std::optional<QColor> accent_;
    // The looks of the frames drawn ahead.
    PetKind drawnKind_ = PetKind::cat;
    PetSize drawnSize_ = PetSize::medium;
    QColor drawnAccent_;
    QTimer kick_;  // the first frames after the window shows
    std::unique_ptr<PetWindow> window_;
    PetRenderer renderer_;
    QRect lastCovered_;  // where the last frame handed over has the pet
    std::atomic<int> framesPerSecond_ = 0;
    std::atomic<bool> framesWatched_ = false;
    PetGround ground_;  // for an opaque window
    // What is shown, while the window draws (under the presenter's lock).
    const ShownFrame* scene_ = nullptr;

    // Last: it goes first, before what its thread uses.
    std::unique_ptr<PetPresenter> presenter_;
};

}  // namespace tesk
