// A small program around the wallpaper's windows, driven line by line on
// standard input by the X11 tests: it runs the real windows, desktops and
// stacking on the display it is started on, with a painter that draws a
// green square at (10, 10, 20, 20) points over a dark background (or over
// nothing when see-through), and answers each command with one line "OK"
// and, for "state", a JSON object.

#include "app/AppState.h"
#include "platform/DefaultsStore.h"
#include "platform/NotificationBus.h"
#include "platform/X11Desktop.h"
#include "settings/PreferencesStore.h"
#include "support/ProbeLoop.h"
#include "wallpaper/DesktopWindows.h"
#include "wallpaper/DisplayIdentity.h"
#include "wallpaper/ScreenChanges.h"
#include "wallpaper/SpacesManager.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace tesk {
namespace {

const QRect kMarker(10, 10, 20, 20);

struct ProbeState {
    bool seeThrough = false;
};

class ProbePainter final : public WallpaperPainter {
public:
    explicit ProbePainter(const ProbeState& state) : state_(state) {}
    void paint(QPainter& painter, const QRect& dirty, const QSize&, qreal ratio) override {
        lastRatio_ = ratio;
        ++paints_;
        if (!state_.seeThrough)
            painter.fillRect(dirty, QColor(32, 48, 64));
        painter.fillRect(kMarker, QColor(0, 255, 0));
    }
    bool isSeeThrough() const override { return state_.seeThrough; }
    qreal lastRatio() const { return lastRatio_; }
    int paints() const { return paints_; }

private:
    const ProbeState& state_;
    qreal lastRatio_ = 0;
    int paints_ = 0;
};

QJsonObject rectJson(const QRect& r) {
    return {{"x", r.x()}, {"y", r.y()}, {"w", r.width()}, {"h", r.height()}};
}

class Probe {
public:
    explicit Probe(const QString& defaultsPath)
        : defaults_(defaultsPath),
          preferences_(defaults_, bus_, UnitSystem::metric),
          state_(QDateTime::currentDateTime()),
          spaces_(x11_.workspaces()),
          identities_(&x11_),
          windows_(preferences_, state_, spaces_, identities_, &x11_,
                   [this](QScreen&, DesktopWindow&) {
                       return std::make_unique<ProbePainter>(probeState_);
                   }) {
        QObject::connect(&screens_, &ScreenChanges::changed, &windows_, &DesktopWindows::rebuild);
        QObject::connect(&bus_, &NotificationBus::posted, &windows_, [this](const QString& name) {
            if (name == notifications::displaySelectionChanged)
                windows_.rebuild();
            else if (name == notifications::desktopSelectionChanged)
                windows_.repin();
        });
        QObject::connect(&windows_, &DesktopWindows::rebuilt, [this] { ++rebuilds_; });
        animation_.setInterval(5);
        QObject::connect(&animation_, &QTimer::timeout, [this] {
            for (const auto& window : windows_.windows())
                window->markDirty(kMarker);
        });
        windows_.rebuild();
    }

    QByteArray handle(const QString& line) {
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const QString argument = line.section(QLatin1Char(' '), 1);
        if (command == QLatin1String("display")) {
            preferences_.setDisplaySelection(DisplaySelection::fromStorage(argument));
        } else if (command == QLatin1String("desktops")) {
            preferences_.setDesktopSelection(DesktopSelection::fromStorage(argument));
        } else if (command == QLatin1String("seethrough")) {
            probeState_.seeThrough = argument == QLatin1String("1");
            for (const auto& window : windows_.windows())
                window->markAllDirty();
        } else if (command == QLatin1String("animate")) {
            argument == QLatin1String("1") ? animation_.start() : animation_.stop();
        } else if (command == QLatin1String("state")) {
            return "OK " + QJsonDocument(stateJson()).toJson(QJsonDocument::Compact);
        } else {
            return "ERR unknown command";
        }
        return "OK";
    }

private:
    QJsonObject stateJson() {
        QJsonArray windows;
        for (const auto& window : windows_.windows()) {
            const auto& painter = static_cast<const ProbePainter&>(window->painter());
            QScreen* screen = window->targetScreen();
            windows.append(QJsonObject{
                {"id", QString::number(window->winId())},
                {"geometry", rectJson(window->geometry())},
                {"visible", window->isVisible()},
                {"translucent", window->isTranslucent()},
                {"screen", screen ? screen->name() : QString()},
                {"ratio", window->devicePixelRatio()},
                {"paintedRatio", painter.lastRatio()},
                {"paints", painter.paints()},
            });
        }
        QJsonArray screens;
        for (QScreen* screen : QGuiApplication::screens()) {
            screens.append(QJsonObject{
                {"name", screen->name()},
                {"persistentId", identities_.persistentId(*screen).value_or(QString())},
                {"geometry", rectJson(screen->geometry())},
            });
        }
        const EdgeInsets insets = state_.dockInsets();
        const SpacesSnapshot spaces = spaces_.snapshot();
        QJsonArray desktops;
        for (const DesktopSpace& space : spaces.desktops)
            desktops.append(QJsonObject{{"index", space.index}, {"current", space.isCurrent}});
        QScreen* primary = windows_.primaryDesktopScreen();
        return {
            {"windows", windows},
            {"screens", screens},
            {"built", QJsonArray::fromStringList(windows_.builtScreenIds())},
            {"insets", QJsonObject{{"top", insets.top},
                                   {"leading", insets.leading},
                                   {"bottom", insets.bottom},
                                   {"trailing", insets.trailing}}},
            {"desktops", desktops},
            {"primary", primary ? primary->name() : QString()},
            {"rebuilds", rebuilds_},
        };
    }

    DefaultsStore defaults_;
    NotificationBus bus_;
    PreferencesStore preferences_;
    AppState state_;
    X11Desktop x11_;
    SpacesManager spaces_;
    DisplayIdentities identities_;
    ProbeState probeState_;
    DesktopWindows windows_;
    ScreenChanges screens_;
    QTimer animation_;
    int rebuilds_ = 0;
};

}  // namespace
}  // namespace tesk

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <defaults file>\n", argv[0]);
        return 2;
    }
    tesk::Probe probe(QString::fromLocal8Bit(argv[1]));
    return tesk::test::runProbeLoop([&](const QString& line) { return probe.handle(line); });
}
