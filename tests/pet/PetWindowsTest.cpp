// The pet's views and windows apart from X11, on Qt's offscreen platform:
// windows only while the pet is on, the frame clock's pace, where frames
// repaint, desktops, and the drawing of frames into reused buffers.

#include "model/AppState.h"
#include "model/NotificationBus.h"
#include "pet/PetLayout.h"
#include "pet/PetSprite.h"
#include "pet/PetWindows.h"
#include "platform/DefaultsStore.h"
#include "preferences/PreferencesStore.h"
#include "support/Eventually.h"
#include "support/FakeWorkspaces.h"
#include "support/TempDir.h"
#include "wallpaper/DesktopWindows.h"
#include "wallpaper/DisplayIdentity.h"
#include "wallpaper/SpacesManager.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>

#include <cmath>
#include <numeric>

namespace tesk {
namespace {

using test::eventually;
using test::FakeWorkspaces;
using test::runEventsFor;

// An opaque one-colour wallpaper, so the pet's ground is never see-through.
class Plain final : public WallpaperPainter {
public:
    void paint(QPainter& painter, const QRect& dirty, const QSize&, qreal) override {
        painter.fillRect(dirty, QColor(32, 48, 64));
    }
    bool isSeeThrough() const override { return false; }
};

// A wallpaper and the pet over it on the offscreen screen.
struct PetUnderTest {
    // The wallpaper factory uses pets, declared after wallpaper; the rebuild in the body runs once
    // both exist.
    explicit PetUnderTest(bool enabled = true)
        : defaults(home.file(QStringLiteral("defaults.json"))),
          preferences(defaults, bus, UnitSystem::metric),
          state(QDateTime::currentDateTime()),
          spaces(workspaces),
          identities(nullptr),
          wallpaper(preferences, state, spaces, identities, nullptr,
                    [this](QScreen&, DesktopWindow& window) {
                        return pets.watchGround(window, std::make_unique<Plain>());
                    }),
          pets(preferences, state, wallpaper, spaces, identities, nullptr, nullptr,
               PetWindowsOptions{[] { return PetEngine::Clock::now(); }, std::nullopt}) {
        // Set before the first rebuild, so the pet's windows are built with this setting.
        preferences.setPetEnabled(enabled);
        // Every wallpaper rebuild is followed by a pet rebuild.
        QObject::connect(&wallpaper, &DesktopWindows::rebuilt, &pets, &PetWindows::rebuild);
        wallpaper.rebuild();
    }

    // The offscreen platform has one screen, so the first view is the only one.
    PetView& view() const { return *pets.views().front(); }
    // Frames shown from now on, with the area each repainted and the pet
    // then.
    struct Shown {
        QRect repaint;
        QRect pet;
    };
    void record() {
        QObject::connect(&view(), &PetView::framed, &view(), [this](const QRect& repaint) {
            // coveredPoints is read when the signal arrives, so it is the pet of the frame just
            // shown.
            recorded.push_back({repaint, view().sprite().coveredPoints()});
        });
    }
    std::vector<Shown> recorded;

    test::TempDir home;
    DefaultsStore defaults;
    NotificationBus bus;
    PreferencesStore preferences;
    AppState state;
    // Set to {3,1} below, the window shows for desktop selection {2}; set to {3,2}, it hides.
    FakeWorkspaces workspaces{WorkspaceInfo{3, 0}};
    SpacesManager spaces;
    DisplayIdentities identities;
    DesktopWindows wallpaper;
    PetWindows pets;
};

TEST(PetWindows, SwitchedOffThereIsNoWindowNoClockAndNoFrame) {
    PetUnderTest t(false);
    // Even switched off, each screen keeps its view; only the window and the ticking are missing.
    ASSERT_EQ(t.pets.views().size(), 1u);
    t.record();
    EXPECT_EQ(t.view().window(), nullptr);
    EXPECT_FALSE(t.view().isTicking());
    runEventsFor(300);
    EXPECT_TRUE(t.recorded.empty());

    t.preferences.setPetEnabled(true);
    const PetWindow* window = t.view().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The window spans the whole primary screen, and its flags keep it frameless, unmanaged,
    // unfocused and click-through.
    EXPECT_EQ(window->geometry(), QGuiApplication::primaryScreen()->geometry());
    for (Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::BypassWindowManagerHint,
                                Qt::WindowDoesNotAcceptFocus, Qt::WindowTransparentForInput}) {
        EXPECT_TRUE(window->flags().testFlag(flag)) << int(flag);
    }
    EXPECT_TRUE(t.view().isTicking());
    EXPECT_TRUE(eventually([&] { return t.recorded.size() >= 3; }));

    t.preferences.setPetEnabled(false);
    EXPECT_EQ(t.view().window(), nullptr);
    EXPECT_FALSE(t.view().isTicking());
    // No frames arrive after switching off: the count taken here must hold through 300 ms of
    // events.
    const std::size_t shown = t.recorded.size();
    runEventsFor(300);
    EXPECT_EQ(t.recorded.size(), shown);
}

TEST(PetView, ThePaceFollowsWhatThePetDoes) {
    PetUnderTest t;
    ActivitySummary away;
    away.isIdle = true;
    // Only an idle user keeps the sleep case asleep long enough for its 6 fps to be seen.
    t.state.setActivity(away);  // so that a sleeping pet stays asleep
    struct Case {
        PetBehavior behavior;
        int framesPerSecond;
    };
    for (const Case& c : std::vector<Case>{
             {PetBehavior::walk, 24}, {PetBehavior::sit, 12}, {PetBehavior::sleep, 6}}) {
        t.view().engine().enter(c.behavior);
        EXPECT_TRUE(eventually([&] { return t.view().framesPerSecond() == c.framesPerSecond; }))
            << int(c.behavior) << " at " << t.view().framesPerSecond();
    }
}

TEST(PetView, FramesRepaintOnlyWhereThePetWasAndIs) {
    PetUnderTest t;
    t.record();
    t.view().engine().enter(PetBehavior::walk);
    ASSERT_TRUE(eventually([&] { return t.recorded.size() >= 30; }));
    const QRect window(QPoint(0, 0), t.view().window()->size());
    const double height = petHeight(PetSize::medium);
    const QSizeF canvas(PetCanvas::widthFactor * height, PetCanvas::heightFactor * height);
    QRect before;
    for (const auto& frame : t.recorded) {
        // Both pet rects are clipped to the window, since a pet near an edge can reach past it.
        EXPECT_TRUE(frame.repaint.contains(frame.pet & window));
        EXPECT_TRUE(before.isEmpty() || frame.repaint.contains(before & window));
        EXPECT_TRUE(window.contains(frame.repaint));
        // Two steps of a pet at most, never the screen.
        EXPECT_LE(frame.repaint.width(), canvas.width() + 10);
        EXPECT_LE(frame.repaint.height(), canvas.height() + 4);
        before = frame.pet;
    }
}

TEST(PetWindows, WindowsShowOnTheChosenDesktopsOnlyAndFramesStopElsewhere) {
    PetUnderTest t;
    t.preferences.setPetDesktopSelection(DesktopSelection::of({2}));
    // The new desktop selection takes effect here; until the desktop changes, the window stays
    // hidden and the clock stopped.
    t.pets.repin();
    const PetWindow* window = t.view().window();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(t.view().isTicking());

    t.workspaces.set(WorkspaceInfo{3, 1});
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(t.view().isTicking());
    t.workspaces.set(WorkspaceInfo{3, 2});
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(t.view().isTicking());

    // The same displays: the same view and window, pet and all.
    const PetView* view = &t.view();
    // A rebuild with the same displays keeps the view, the window and the pet's state.
    t.pets.rebuild();
    EXPECT_EQ(&t.view(), view);
    EXPECT_EQ(t.view().window(), window);
    EXPECT_EQ(t.pets.builtScreenIds(), QStringList{QStringLiteral("main")});
}

TEST(PetWindows, KindAndSizeReachTheFramesWithoutNewWindows) {
    PetUnderTest t;
    t.record();
    const PetWindow* window = t.view().window();
    ASSERT_TRUE(eventually([&] { return !t.recorded.empty(); }));

    t.preferences.setPetKind(PetKind::turtle);
    t.preferences.setPetSize(PetSize::large);
    const double large = petHeight(PetSize::large);
    EXPECT_TRUE(eventually([&] {
        // The sprite image is ceil(heightFactor × 116) + 1 pixels high once the large size reaches
        // the frames.
        return t.view().engine().kind() == PetKind::turtle &&
               t.view().sprite().image.height() ==
                   int(std::ceil(PetCanvas::heightFactor * large)) + 1;
    }));
    EXPECT_EQ(t.view().window(), window);
}

// ---- Frames drawn into reused buffers ----

std::vector<QPoint> drawnPixels(const PetSprite& sprite) {
    std::vector<QPoint> pixels;
    for (int y = 0; y < sprite.image.height(); ++y) {
        // Rows are read as 32-bit QRgb, and each pixel with any alpha is moved by topLeft into
        // screen device pixels.
        const auto* row = reinterpret_cast<const QRgb*>(sprite.image.constScanLine(y));
        for (int x = 0; x < sprite.image.width(); ++x) {
            if (qAlpha(row[x]) > 0)
                pixels.push_back(sprite.topLeft + QPoint(x, y));
        }
    }
    return pixels;
}

TEST(PetSprite, EachFrameHoldsOnlyThePetWhereItIsNow) {
    ArtistCache cache;
    // Ratio 2 checks that positions and bounds scale into device pixels.
    for (const double ratio : {1.0, 2.0}) {
        const PetArtist& artist = cache.artist(PetKind::cat, QColor(110, 150, 250));
        // A fixed seed makes the walk repeat exactly from run to run.
        PetEngine engine(PetKind::cat, std::make_unique<SeededRandom>(3));
        const PetPlacement placement = petPlacement(QSizeF(1280, 800), 40, 88);
        engine.setStage(placement.minX, placement.maxX, 88);
        engine.setPosition(400, true);
        engine.enter(PetBehavior::walk);
        PetSprite sprite;
        // Six steps per frame, a quarter second at 24 per second, so each frame finds the pet
        // somewhere new.
        for (int frame = 0; frame < 12; ++frame) {
            for (int step = 0; step < 6; ++step)
                engine.step(1.0 / 24);
            renderPetSprite(sprite, artist, engine.pose(), placement, 88, ratio);
            // Everything in the buffer is this frame's pet, inside its bounds.
            const std::vector<QPoint> pixels = drawnPixels(sprite);
            ASSERT_FALSE(pixels.empty());
            for (const QPoint& pixel : pixels)
                ASSERT_TRUE(sprite.covered.contains(pixel)) << ratio << " frame " << frame;
            // The pet stands on the ground, where the engine has it.
            const QPointF origin = petOrigin(placement, engine.pose().x) * ratio;
            EXPECT_TRUE(QRectF(sprite.covered).contains(origin - QPointF(0, 10 * ratio)));
            // The bounds are the pet's, hardly more.
            const QRect tight = std::accumulate(
                pixels.begin(), pixels.end(), QRect(),
                [](const QRect& r, const QPoint& p) { return r | QRect(p, QSize(1, 1)); });
            // The bounds may be at most twice the area of the tight box around the drawn pixels.
            EXPECT_LE(sprite.covered.width() * sprite.covered.height(),
                      2 * tight.width() * tight.height());
        }
    }
}

}  // namespace
}  // namespace tesk
