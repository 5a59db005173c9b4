#pragma once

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
// The pet is drawn on a worker of the global thread pool: there QPainter does
// not hand its fills around the pool, which for a picture this small costs
// more than the drawing. A frame whose drawing is still under way when the
// next is due is let go.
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

    // Moves the pet on, starts drawing it and sets the clock for the next
    // frame; `framed` follows once the drawing is done.
    void frame();
    bool isTicking() const { return clock_.isActive(); }
    // The wait before the next frame, while ticking.
    int nextFrameInMs() const { return clock_.interval(); }

    PetEngine& engine() { return engine_; }
    const PetSprite& sprite() const { return sprite_; }

    // How long a frame's drawing is waited for before it is left to arrive.
    static constexpr std::chrono::milliseconds kDrawingWait{20};

    // Room kept on either side of the pet's canvas, in pet heights.
    static constexpr double kGroundMargin = 4;

    // The wallpaper window `window` repainted `area` (points).
    void groundRepainted(const DesktopWindow& window, const QRect& area);

signals:
    // After each frame shown, with the area (in points) it showed anew.
    void framed(const QRect& repaint);

private:
    void startTicking();
    void startDrawing(const PetArtist& artist, const PetPlacement& placement, double height);
    void adopt(const std::shared_ptr<SpriteTask>& task);
    void cancelDrawing();
    void scheduleNext(PetEngine::Clock::time_point drawn);
    void onVisibleChanged(bool visible);
    bool userIdle();

    QRegion drawnArea() const override;
    void draw(QPainter& painter, const QRect& area) override;

    DesktopWindow* groundWindow() const;
    void followGround(const QRect& covered);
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
    PetSprite sprite_;
    PetSprite spare_;  // the previous frame's buffers, drawn into next
    QRect shownPet_;   // where the pet shown last is, in points
    std::shared_ptr<SpriteTask> drawing_;
    QTimer clock_;
    std::unique_ptr<PetWindow> window_;

    // The stretch of ground an opaque window shows (points), and what lies
    // beneath there, with the parts not yet drawn.
    QRect groundArea_;
    const DesktopWindow* groundSource_ = nullptr;
    QImage ground_;
    QRegion groundStale_;
    bool keepingGround_ = false;
};

}  // namespace tesk
