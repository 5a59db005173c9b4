#pragma once

#include "pet/FramePresenter.h"
#include "pet/PetArtist.h"
#include "pet/PetEngine.h"
#include "pet/PetSchedule.h"
#include "pet/PetSprite.h"
#include "pet/PetWindow.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tesk {

class AppState;
class DesktopWindow;
class PreferencesStore;
class ScreenRest;
class X11Desktop;
struct SpriteTask;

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

// The pet on one screen: its engine, frame clock and window. The window
// covers the screen above the wallpaper and lets every click through; it
// exists only while the pet is switched on.
//
// With a compositor the window is translucent. Without one it is opaque and
// shaped to a stretch of ground around the pet, where it shows what lies
// beneath (the wallpaper window's drawing over the desktop picture, or the
// desktop picture alone), then the pet. That stretch is drawn once and kept:
// it moves along when the pet walks out of it, and what the wallpaper
// repaints in it is drawn again (see PetWindows::watchGround).
//
// Frames come at the pace of PetSchedule while the window is shown, slower
// while the screen rests, and each shows anew only where the pet was and is.
// They are drawn several at a time, ahead, on a worker of the global thread
// pool: a lone frame drawn now and then finds every cache cold and costs
// several times one drawn right after another, and on a pool worker QPainter
// does not hand its fills around the pool, which for a picture this small
// costs more than the drawing. On X11 a FramePresenter then sends each to the
// server at its date from a thread of its own, so the main loop wakes once
// for a batch rather than for every frame; elsewhere the view's clock shows
// them. The engine is advanced for each frame with the date it is due, as if
// it were drawn then; a change of the pet's kind, size or colour drops the
// frames drawn ahead.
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

    PetEngine& engine() { return engine_; }
    // The frame shown last.
    PetSprite sprite() const;

    // Frames drawn ahead at a time; how late a frame may be and still be
    // shown, and how early the clock may show it.
    static constexpr int kFramesAhead = 8;
    static constexpr std::chrono::milliseconds kOverdue = FramePresenter::kOverdue;
    static constexpr std::chrono::milliseconds kEarly = FramePresenter::kEarly;
    // More frames are drawn when no more than these wait to be shown.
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
    void startTicking();
    void stopTicking();
    void tick();
    bool following(bool framesWaiting, PetEngine::Clock::time_point now) const;
    void prepareFrames(PetEngine::Clock::time_point first, const QRect& previous);
    void adopt(const std::shared_ptr<SpriteTask>& task);
    void cancelDrawing();
    void dropFramesAhead();
    void redrawAhead();
    const QColor& accent();
    void followLooks();
    void keepSpareLocked(PetSprite&& sprite);
    PetSprite takeSpare();
    void showFrame(Frame& frame);
    void showFromPresenter(Frame& frame);
    bool isPresenting() const;
    static QRect canvasOf(const PetSprite& sprite);
    void scheduleNext();
    void onVisibleChanged(bool visible);
    bool userIdle();

    QRegion drawnArea() const override;
    void draw(QPainter& painter, const QRect& area) override;
    void beginPresentation() override;
    void endPresentation() override;

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    DesktopWindow* groundWindow() const;
    void followGround(const QRect& pet, const std::optional<QRect>& canvas);
    void moveGround(const QRect& area, double ratio);
    void groundChanged();
    void drawGround(QPainter& painter, const QRect& area);
    void keepGround(const QRegion& missing, double ratio);
    void drawBackdrop(QPainter& painter, const QRect& area);

    PetViewContext context_;
    QPointer<QScreen> screen_;
    const bool translucent_;
    PetEngine engine_;
    PetSchedule schedule_;
    ArtistCache artists_;
    std::optional<QColor> accent_;
    // The looks of the frames drawn ahead.
    PetKind drawnKind_ = PetKind::cat;
    PetSize drawnSize_ = PetSize::medium;
    QColor drawnAccent_;
    QTimer clock_;
    std::unique_ptr<PetWindow> window_;

    // Without a presenter (off X11) the frames wait here for the clock.
    std::deque<Frame> ahead_;               // drawn, not yet shown, in order
    std::shared_ptr<SpriteTask> drawing_;   // frames being drawn
    PetEngine::Clock::time_point lastDue_;  // of the last frame drawn or drawing
    QRect lastCovered_;                     // where the last frame handed over has the pet
    std::atomic<int> framesPerSecond_ = 0;
    std::atomic<bool> framesWatched_ = false;

    // Shared with the presenter's thread, under its lock: what is shown, the
    // buffers of frames gone by, and where the window takes pixels drawn
    // ahead (unset without X11).
    PetSprite shown_;
    QRect shownPet_;  // where the pet shown last is, in points
    std::vector<PetSprite> spares_;
    std::function<void(const QImage&, const QRect&)> sink_;

    // The stretch of ground an opaque window shows (points), and what lies
    // beneath there, with the parts not yet drawn; the version counts its
    // changes, so that frames drawn over an older one are drawn again.
    QRect groundArea_;
    const DesktopWindow* groundSource_ = nullptr;
    QImage ground_;
    QRegion groundStale_;
    std::atomic<quint64> groundVersion_ = 0;
    bool keepingGround_ = false;

    // Last: it goes first, before what its thread uses.
    FramePresenter presenter_;
};

}  // namespace tesk
