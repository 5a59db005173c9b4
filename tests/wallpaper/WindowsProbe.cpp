// A small program around the wallpaper's windows, driven line by line on
// standard input by the X11 tests: it runs the real windows, desktops and
// stacking on the display it is started on, with a painter that draws a
// green square (20 points at 10, 10 until moved) over a dark background
// (a vertical gradient on request, or nothing when see-through), and
// answers each command with one line "OK" and, for "state", a JSON object.

#include "support/ProbeLoop.h"
#include "support/ProbedDesktop.h"
#include "wallpaper/DesktopWindows.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace tesk {
namespace {

// Shared by the painter and the command handler. Painters keep a reference to it, so a change made
// by handle shows on the next paint.
struct ProbeState {
    bool seeThrough = false;
    bool gradient = false;
    // Marker rectangle in points: 20 by 20 at 10, 10 until a marker command moves it.
    QRect marker{10, 10, 20, 20};
};

class ProbePainter final : public WallpaperPainter {
public:
    explicit ProbePainter(const ProbeState& state) : state_(state) {}
    // Records the ratio and counts each call, so the tests can tell a repaint from contents shown
    // without drawing. The gradient always spans 0 to the full height, whatever the dirty
    // rectangle. A partial fill therefore lines up with a full one.
    void paint(QPainter& painter, const QRect& dirty, const QSize& size, qreal ratio) override {
        lastRatio_ = ratio;
        ++paints_;
        if (state_.gradient) {
            QLinearGradient gradient(0, 0, 0, size.height());
            gradient.setColorAt(0, QColor(10, 20, 30));
            gradient.setColorAt(1, QColor(90, 140, 230));
            painter.fillRect(dirty, gradient);
        } else if (!state_.seeThrough) {
            painter.fillRect(dirty, QColor(32, 48, 64));
        }
        // Drawn last, on top of any background, on every paint.
        painter.fillRect(state_.marker, QColor(0, 255, 0));
    }
    bool isSeeThrough() const override { return state_.seeThrough; }
    qreal lastRatio() const { return lastRatio_; }
    int paints() const { return paints_; }

private:
    // Refers to Probe::probeState_. That member is declared before windows_, so it is built first
    // and destroyed after every painter.
    const ProbeState& state_;
    qreal lastRatio_ = 0;
    int paints_ = 0;
};

class Probe {
public:
    // desktop_ is declared first, so its parts exist before windows_ takes them. The factory gives
    // each window its own painter, all reading the same probeState_.
    explicit Probe(const QString& defaultsPath)
        : desktop_(defaultsPath),
          windows_(desktop_.preferences, desktop_.state, desktop_.spaces, desktop_.identities,
                   &desktop_.x11, [this](QScreen&, DesktopWindow&) {
                       return std::make_unique<ProbePainter>(probeState_);
                   }) {
        // Any screen change rebuilds every window. Of the bus notifications, a display selection
        // change rebuilds and a desktop selection change only repins.
        QObject::connect(&desktop_.screens, &ScreenChanges::changed, &windows_,
                         &DesktopWindows::rebuild);
        QObject::connect(&desktop_.bus, &NotificationBus::posted, &windows_,
                         [this](const QString& name) {
                             if (name == notifications::displaySelectionChanged)
                                 windows_.rebuild();
                             else if (name == notifications::desktopSelectionChanged)
                                 windows_.repin();
                         });
        // Counted so "state" can report how often the windows were rebuilt.
        QObject::connect(&windows_, &DesktopWindows::rebuilt, [this] { ++rebuilds_; });
        // Every 5 ms marks just the marker dirty on each window, keeping partial repaints going
        // for the test that removes a monitor while drawing.
        animation_.setInterval(5);
        QObject::connect(&animation_, &QTimer::timeout, [this] {
            for (const auto& window : windows_.windows())
                window->markDirty(probeState_.marker);
        });
        // The first build happens only after all connections exist, so its rebuilt signal is
        // counted.
        windows_.rebuild();
    }

    QByteArray handle(const QString& line) {
        // The command is the first space-separated word. The argument is everything after the
        // first space and may itself contain spaces.
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const QString argument = line.section(QLatin1Char(' '), 1);
        if (command == QLatin1String("display")) {
            // Only stores the selection in preferences; handle itself calls no rebuild.
            desktop_.preferences.setDisplaySelection(DisplaySelection::fromStorage(argument));
        } else if (command == QLatin1String("desktops")) {
            desktop_.preferences.setDesktopSelection(DesktopSelection::fromStorage(argument));
        } else if (command == QLatin1String("seethrough")) {
            // Any argument other than "1" turns it off. Every window is then repainted whole,
            // since the background changes everywhere.
            probeState_.seeThrough = argument == QLatin1String("1");
            for (const auto& window : windows_.windows())
                window->markAllDirty();
        } else if (command == QLatin1String("gradient")) {
            probeState_.gradient = argument == QLatin1String("1");
            for (const auto& window : windows_.windows())
                window->markAllDirty();
        } else if (command == QLatin1String("marker")) {
            // The old and new rectangles are both marked dirty, so the old square is painted over
            // and the new one appears. A missing or non-numeric part becomes 0 through toInt.
            const QRect before = probeState_.marker;
            const auto number = [&](int i) {
                return argument.section(QLatin1Char(' '), i, i).toInt();
            };
            probeState_.marker = QRect(number(0), number(1), number(2), number(3));
            for (const auto& window : windows_.windows())
                window->markDirty(QRegion(before) + probeState_.marker);
        } else if (command == QLatin1String("animate")) {
            argument == QLatin1String("1") ? animation_.start() : animation_.stop();
        } else if (command == QLatin1String("state")) {
            // Compact JSON keeps the reply on the one line after "OK ".
            return "OK " + QJsonDocument(stateJson()).toJson(QJsonDocument::Compact);
        } else {
            // An unknown command changes nothing and gets an error line instead of OK.
            return "ERR unknown command";
        }
        return "OK";
    }

private:
    QJsonObject stateJson() {
        QJsonArray windows;
        for (const auto& window : windows_.windows()) {
            // The cast holds because every window's painter comes from the factory in the
            // constructor.
            const auto& painter = static_cast<const ProbePainter&>(window->painter());
            QScreen* screen = window->targetScreen();
            windows.append(QJsonObject{
                {"id", QString::number(window->winId())},
                {"geometry", test::rectJson(window->geometry())},
                {"visible", window->isVisible()},
                {"translucent", window->isTranslucent()},
                {"screen", screen ? screen->name() : QString()},
                {"ratio", window->devicePixelRatio()},
                {"paintedRatio", painter.lastRatio()},
                {"paints", painter.paints()},
            });
        }
        // The insets are read from the desktop state each time, so they follow panels added after
        // startup.
        const EdgeInsets insets = desktop_.state.dockInsets();
        QScreen* primary = windows_.primaryDesktopScreen();
        return {
            {"windows", windows},
            {"screens", desktop_.screensJson()},
            {"built", QJsonArray::fromStringList(windows_.builtScreenIds())},
            {"insets", QJsonObject{{"top", insets.top},
                                   {"leading", insets.leading},
                                   {"bottom", insets.bottom},
                                   {"trailing", insets.trailing}}},
            {"desktops", desktop_.desktopsJson()},
            {"primary", primary ? primary->name() : QString()},
            {"rebuilds", rebuilds_},
        };
    }

    test::ProbedDesktop desktop_;
    ProbeState probeState_;
    DesktopWindows windows_;
    QTimer animation_;
    int rebuilds_ = 0;
};

}  // namespace
}  // namespace tesk

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // QGuiApplication is built before the argument check. A missing defaults path exits with
    // status 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <defaults file>\n", argv[0]);
        return 2;
    }
    tesk::Probe probe(QString::fromLocal8Bit(argv[1]));
    // Each line read goes to handle, and its reply is the answer; the exit status comes from
    // runProbeLoop.
    return tesk::test::runProbeLoop([&](const QString& line) { return probe.handle(line); });
}
