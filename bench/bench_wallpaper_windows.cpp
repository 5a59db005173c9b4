// links: tesk_wallpaper
// The desktop windows' drawing on the offscreen platform: the repaint of one
// dirty rectangle (a clock that ticks) and of a whole 1920x1080 window.
// With --demo the program runs the real windows on $DISPLAY instead, with
// that clock ticking every second, for bench/measure-windows-cpu.sh.

#include "BenchMain.h"
#include "model/AppState.h"
#include "model/NotificationBus.h"
#include "platform/DefaultsStore.h"
#include "platform/X11Desktop.h"
#include "preferences/PreferencesStore.h"
#include "wallpaper/DesktopWindow.h"
#include "wallpaper/DesktopWindows.h"
#include "wallpaper/DisplayIdentity.h"
#include "wallpaper/ScreenChanges.h"
#include "wallpaper/SpacesManager.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>

namespace {

using namespace tesk;

// The dirty mark, the text box and BM_RepaintClock all use this rectangle, so the repainted area
// and the drawn text stay in step.
const QRect kClock(80, 80, 420, 140);

// A background and the time of AppState in large type; a new minute or
// second marks only the clock dirty.
class ClockPainter final : public WallpaperPainter {
public:
    ClockPainter(const AppState& state, DesktopWindow& window) : state_(state) {
        // The window is the connection's context, so the lambda stops firing once the window is
        // destroyed. Only a change of the time marks anything dirty.
        QObject::connect(&state, &AppState::changed, &window, [&window](AppState::Field field) {
            if (field == AppState::Field::now)
                window.markDirty(kClock);
        });
        font_.setPixelSize(96);
    }
    void paint(QPainter& painter, const QRect& dirty, const QSize& size, qreal) override {
        // The gradient spans the whole window height, not the dirty rectangle, so a partial fill
        // matches the pixels painted around it earlier.
        QLinearGradient background(0, 0, 0, size.height());
        background.setColorAt(0, QColor(0x0d, 0x0f, 0x1f));
        background.setColorAt(1, QColor(0x1f, 0x25, 0x4a));
        painter.fillRect(dirty, background);
        // Example: a dirty rectangle from y 500 to 600 misses the clock (y 80 to 220), so only
        // background is painted.
        if (!dirty.intersects(kClock))
            return;
        painter.setFont(font_);
        painter.setPen(QColor(255, 255, 255, 220));
        painter.drawText(kClock, Qt::AlignLeft | Qt::AlignVCenter,
                         state_.now().toString(QStringLiteral("HH:mm:ss")));
    }
    // Every dirty pixel is filled opaquely by paint(), which bears out this answer.
    bool isSeeThrough() const override { return false; }

private:
    const AppState& state_;
    QFont font_;
};

struct OffscreenWindow {
    OffscreenWindow()
        : state(QDateTime::currentDateTime()),
          window(*QGuiApplication::primaryScreen(), {}, nullptr,
                 [this](QScreen&, DesktopWindow& w) {
                     // The factory captures this and uses state. That works because state is
                     // declared before window and so is built first.
                     return std::make_unique<ClockPainter>(state, w);
                 }) {
        window.setGeometry(0, 0, 1920, 1080);
        window.show();
        // Painting before the window is exposed would measure nothing. The extra pass lets work
        // queued by the first exposure run before timing starts.
        while (!window.isExposed())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void paint(const QRect& dirty) {
        window.markDirty(dirty);
        QEvent update(QEvent::UpdateRequest);
        // sendEvent delivers the update at once, so the repaint happens inside the timed iteration
        // rather than at some later turn of the event loop.
        QCoreApplication::sendEvent(&window, &update);
    }
    AppState state;
    DesktopWindow window;
};

void BM_RepaintClock(benchmark::State& s) {
    OffscreenWindow w;
    for (auto _ : s) {
        // Advancing the time makes ClockPainter mark kClock dirty as well, and paint() marks the
        // same rectangle again.
        w.state.setNow(w.state.now().addSecs(1));
        w.paint(kClock);
    }
}
BENCHMARK(BM_RepaintClock)->Unit(benchmark::kMicrosecond);

void BM_RepaintWholeWindow(benchmark::State& s) {
    OffscreenWindow w;
    for (auto _ : s)
        w.paint(QRect(0, 0, 1920, 1080));
}
BENCHMARK(BM_RepaintWholeWindow)->Unit(benchmark::kMillisecond);

// The wallpaper's windows on every display, the clock ticking each second.
int runDemo() {
    // Defaults live in a temporary directory, so the demo never touches a real settings file.
    QTemporaryDir home;
    DefaultsStore defaults(home.filePath(QStringLiteral("defaults.json")));
    NotificationBus bus;
    PreferencesStore preferences(defaults, bus, UnitSystem::metric);
    AppState state(QDateTime::currentDateTime());
    X11Desktop x11;
    SpacesManager spaces(x11.workspaces());
    DisplayIdentities identities(&x11);
    DesktopWindows windows(preferences, state, spaces, identities, &x11,
                           [&state](QScreen&, DesktopWindow& window) {
                               return std::make_unique<ClockPainter>(state, window);
                           });
    ScreenChanges screens;
    QObject::connect(&screens, &ScreenChanges::changed, &windows, &DesktopWindows::rebuild);
    // This call makes the first windows; later calls come only from screen changes.
    windows.rebuild();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout,
                     [&state] { state.setNow(QDateTime::currentDateTime()); });
    // Each tick sets the time, and every window's ClockPainter then marks its clock dirty.
    tick.start(1000);
    return QGuiApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    // Only the first argument is checked; everything else goes on to the benchmark runner.
    const bool demo = argc > 1 && std::strcmp(argv[1], "--demo") == 0;
    if (!demo)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (demo)
        return runDemo();
    return tesk::bench::runBenchmarks(argc, argv);
}
