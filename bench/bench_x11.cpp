// links: tesk_platform tesk_monitors X11::xcb
// The X11 seams on a private Xvfb: what a stream of pointer motion costs the
// main thread (raw motion read, one pointer question in flight), what the
// once-a-second question for the application in front costs, the first
// reading of the installed applications, and one listing of a crowded
// desktop folder.
//
// Needs Xvfb and xdotool. The motion runs are one timed pass each; read the
// counters: main-thread CPU per second of motion and per motion event.

#include "BenchMain.h"
#include "monitors/DesktopMonitor.h"
#include "monitors/InputMonitor.h"
#include "platform/X11FrontmostApp.h"
#include "platform/X11InputTap.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

using namespace tesk;

QString gDisplay;

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct ZeroClock final : Clock {
    QDateTime now() const override { return QDateTime::fromSecsSinceEpoch(1700000000); }
};

// xdotool arguments that move the pointer back and forth `moves` times,
// pausing `pause` seconds between moves ("0" for none).
QStringList motionScript(int moves, const QString& pause) {
    QStringList args;
    for (int i = 0; i < moves; ++i) {
        args << QStringLiteral("mousemove_relative") << QStringLiteral("--")
             << (i % 2 ? QStringLiteral("-3") : QStringLiteral("3")) << QStringLiteral("2");
        if (pause != QLatin1String("0"))
            args << QStringLiteral("sleep") << pause;
    }
    return args;
}

// Runs the script while the tap reads on this thread, and reports the cost.
void runMotion(benchmark::State& state, int moves, const QString& pause) {
    ZeroClock clock;
    X11InputTap tap(gDisplay);
    InputMonitor monitor(clock, &tap);
    monitor.start();
    if (!monitor.hasTap()) {
        state.SkipWithError("no XInput 2 on the display");
        return;
    }
    for (auto _ : state) {
        QProcess mover;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), gDisplay);
        mover.setProcessEnvironment(env);
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = threadCpuSeconds();
        QEventLoop moving;
        QObject::connect(&mover, &QProcess::finished, &moving, &QEventLoop::quit);
        mover.start(QStringLiteral("xdotool"), motionScript(moves, pause));
        moving.exec();
        // The last events and the last pointer answer.
        QEventLoop draining;
        QTimer::singleShot(200, &draining, &QEventLoop::quit);
        draining.exec();
        const double cpu = threadCpuSeconds() - cpuBefore;
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        // The event loop's and QProcess's own work are included: an upper
        // bound on what the tap costs.
        state.counters["motion_events"] = double(tap.motionEvents());
        state.counters["pointer_queries"] = double(tap.pointerQueries());
        state.counters["events_per_s"] = double(tap.motionEvents()) / seconds;
        state.counters["main_cpu_ms_per_s"] = cpu * 1000 / seconds;
        state.counters["main_cpu_us_per_event"] =
            tap.motionEvents() ? cpu * 1e6 / double(tap.motionEvents()) : 0;
        state.counters["meters"] = monitor.mouseDistanceMeters;
    }
}

// About 1000 moves a second for about ten seconds, like a fast mouse.
void BM_MotionSteady(benchmark::State& state) {
    runMotion(state, 10000, QStringLiteral("0.001"));
}
BENCHMARK(BM_MotionSteady)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// As fast as xdotool can send: a burst far beyond any real device.
void BM_MotionBurst(benchmark::State& state) {
    runMotion(state, 20000, QStringLiteral("0"));
}
BENCHMARK(BM_MotionBurst)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A window of some client, named the active one on the root.
struct ActiveWindow {
    xcb_connection_t* c = xcb_connect(gDisplay.toLocal8Bit().constData(), nullptr);
    ActiveWindow() {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const char wmClass[] = "bench\0Bench\0";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wmClass - 1, wmClass);
        const char* name = "_NET_ACTIVE_WINDOW";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, std::uint16_t(strlen(name)), name), nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_WINDOW, 32,
                            1, &window);
        std::free(atom);
        xcb_flush(c);
    }
    ~ActiveWindow() { xcb_disconnect(c); }
};

// The fast tick's question: one property read and a cached identity.
void BM_FrontmostTick(benchmark::State& state) {
    ActiveWindow window;
    X11FrontmostApp source(DesktopEntryIndex({}, QStringLiteral("C")), gDisplay);
    for (auto _ : state)
        benchmark::DoNotOptimize(source.frontmost());
}
BENCHMARK(BM_FrontmostTick);

// A desktop with 500 items, a fifth of them screenshots.
void BM_DesktopSample(benchmark::State& state) {
    QTemporaryDir dir;
    for (int i = 0; i < 500; ++i) {
        const QString name = i % 5 == 0 ? QStringLiteral("Screenshot %1.png").arg(i)
                                        : QStringLiteral("file %1.txt").arg(i);
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
    DesktopMonitor monitor(dir.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(monitor.sample());
}
BENCHMARK(BM_DesktopSample)->Unit(benchmark::kMicrosecond);

// The first look-up reads every installed application: 400 entries here.
void BM_DesktopEntryIndexFirstLookup(benchmark::State& state) {
    QTemporaryDir dir;
    for (int i = 0; i < 400; ++i) {
        QFile file(dir.filePath(QStringLiteral("org.example.App%1.desktop").arg(i)));
        file.open(QIODevice::WriteOnly);
        file.write(
            QStringLiteral("[Desktop Entry]\nType=Application\nName=App %1\nName[de]=Anw %1\n"
                           "Icon=app%1\nStartupWMClass=app%1\nExec=app%1 %U\n")
                .arg(i)
                .toUtf8());
    }
    for (auto _ : state) {
        DesktopEntryIndex index({dir.path()}, QStringLiteral("de_DE"));
        benchmark::DoNotOptimize(index.byStartupWMClass(QStringLiteral("app399")));
    }
}
BENCHMARK(BM_DesktopEntryIndexFirstLookup)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x800x24")});
    QDeadlineTimer deadline(15000);
    while (!xvfb.canReadLine() && !deadline.hasExpired())
        xvfb.waitForReadyRead(100);
    gDisplay = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine()).trimmed();

    const int status = tesk::bench::runBenchmarks(argc, argv);
    xvfb.terminate();
    xvfb.waitForFinished(3000);
    return status;
}
