// A small program around the pet's windows, driven line by line on standard
// input by the X11 tests: it runs the real wallpaper windows (drawn by a
// probe painter: vertical stripes, so that a misplaced ground shows), the
// pet's windows, desktops and stacking on the display it is started on, and
// answers each command with one line "OK" and, for "state", a JSON object.

#include "app/DisplayFollowing.h"
#include "pet/PetWindows.h"
#include "platform/X11ScreenRest.h"
#include "support/ProbeLoop.h"
#include "support/ProbedDesktop.h"
#include "wallpaper/DesktopWindows.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <atomic>
#include <cstdio>

namespace tesk {
namespace {

// Shared by reference with every StripesPainter, so one "seethrough" command changes how all
// wallpaper windows paint.
struct WallpaperLook {
    bool seeThrough = false;
};

// Stripes 8 points wide in two colours; see-through leaves the backdrop bare.
class StripesPainter final : public WallpaperPainter {
public:
    explicit StripesPainter(const WallpaperLook& look) : look_(look) {}
    void paint(QPainter& painter, const QRect& dirty, const QSize&, qreal) override {
        if (look_.seeThrough)
            return;
        // Starting at dirty.left() rounded down to a multiple of 8 keeps the stripes fixed to
        // window columns whatever the dirty rect is; for example, left 13 starts at 8 and fills
        // 8..15, and (8/8)%2 = 1 picks the first colour.
        for (int x = dirty.left() - dirty.left() % 8; x <= dirty.right(); x += 8)
            painter.fillRect(QRect(x, dirty.top(), 8, dirty.height()),
                             (x / 8) % 2 ? QColor(32, 48, 64) : QColor(64, 32, 48));
    }
    bool isSeeThrough() const override { return look_.seeThrough; }

private:
    // Bound to Probe::look_, which is declared before wallpaper_.
    const WallpaperLook& look_;
};

class Probe {
public:
    // The wallpaper window factory uses pets_, which is declared after wallpaper_; the rebuild at
    // the end of the body runs only once every member exists.
    explicit Probe(const QString& defaultsPath)
        : desktop_(defaultsPath),
          wallpaper_(desktop_.preferences, desktop_.state, desktop_.spaces, desktop_.identities,
                     &desktop_.x11,
                     [this](QScreen&, DesktopWindow& window) {
                         // Each wallpaper window gets a stripes painter that is passed through
                         // pets_.watchGround, so the pet's ground learns what is painted beneath
                         // it.
                         return pets_.watchGround(window, std::make_unique<StripesPainter>(look_));
                     }),
          rest_(&desktop_.x11.connection(), QDBusConnection(QString())),
          pets_(desktop_.preferences, desktop_.state, wallpaper_, desktop_.spaces,
                desktop_.identities, &desktop_.x11, &rest_,
                PetWindowsOptions{[this] {
                                      // A non-zero frozen_ holds a tick count taken from the
                                      // clock, so the pet's clock returns that same instant on
                                      // every call until "freeze 0" is given.
                                      const auto frozen = frozen_.load();
                                      return frozen ? PetEngine::Clock::time_point(
                                                          PetEngine::Clock::duration(frozen))
                                                    : PetEngine::Clock::now();
                                  },
                                  forcedPetBehavior()}) {
        followDisplaysAndChoices(desktop_.screens, desktop_.bus, wallpaper_, pets_);
        wallpaper_.rebuild();
        // Connects to the views that the rebuild made, so their frames count from the start.
        watchViews();
    }

    QByteArray handle(const QString& line) {
        // The command is the first word; the argument is everything after the first space, inner
        // spaces kept.
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const QString argument = line.section(QLatin1Char(' '), 1);
        if (command == QLatin1String("pet")) {
            desktop_.preferences.setPetEnabled(argument == QLatin1String("1"));
        } else if (command == QLatin1String("kind")) {
            // An argument that is not a known kind falls back to the cat.
            desktop_.preferences.setPetKind(petKindFromRaw(argument).value_or(PetKind::cat));
        } else if (command == QLatin1String("display")) {
            desktop_.preferences.setPetDisplaySelection(DisplaySelection::fromStorage(argument));
        } else if (command == QLatin1String("desktops")) {
            desktop_.preferences.setPetDesktopSelection(DesktopSelection::fromStorage(argument));
        } else if (command == QLatin1String("wallpaper-display")) {
            desktop_.preferences.setDisplaySelection(DisplaySelection::fromStorage(argument));
        } else if (command == QLatin1String("wallpaper-desktops")) {
            desktop_.preferences.setDesktopSelection(DesktopSelection::fromStorage(argument));
        } else if (command == QLatin1String("seethrough")) {
            look_.seeThrough = argument == QLatin1String("1");
            // Every window repaints whole, so the new look replaces what the old one drew.
            for (const auto& window : wallpaper_.windows())
                window->markAllDirty();
        } else if (command == QLatin1String("freeze")) {
            // A clock that stands still: frames keep coming, nothing moves.
            if (argument == QLatin1String("1"))
                frozen_ = PetEngine::Clock::now().time_since_epoch().count();
            else
                frozen_ = 0;
        } else if (command == QLatin1String("sprite")) {
            // The last frame's image, for comparing with the screen.
            const auto& views = pets_.views();
            // Only the first view's sprite is saved; a missing view and a failed write give the
            // same error line.
            if (views.empty() || !views.front()->sprite().image.save(argument, "PNG"))
                return "ERR no sprite";
        } else if (command == QLatin1String("state")) {
            // The state goes on the same line as OK, in compact JSON, so each command still
            // answers with exactly one line.
            return "OK " + QJsonDocument(stateJson()).toJson(QJsonDocument::Compact);
        } else {
            return "ERR unknown command";
        }
        return "OK";
    }

private:
    // Counts the frames of views made since the last look.
    void watchViews() {
        // Entries whose view has been destroyed are null by now and are dropped, so the list holds
        // only live views.
        std::erase_if(watched_, [](const QPointer<PetView>& view) { return !view; });
        for (const auto& view : pets_.views()) {
            // Views already connected are skipped, so no frame is counted twice.
            if (std::find(watched_.begin(), watched_.end(), view.get()) != watched_.end())
                continue;
            watched_.push_back(view.get());
            // With the view as the context object, the connection ends when the view is destroyed.
            QObject::connect(view.get(), &PetView::framed, view.get(),
                             [this](const QRect& repaint) {
                                 // One count for all views; lastRepaint_ holds whichever view
                                 // framed most recently.
                                 ++frames_;
                                 lastRepaint_ = repaint;
                             });
        }
    }

    QJsonObject stateJson() {
        // Views built since the last look are connected here, so frames shown before this call are
        // not counted for them.
        watchViews();
        QJsonArray pets;
        for (const auto& view : pets_.views()) {
            const PetWindow* window = view->window();
            QScreen* screen = view->targetScreen();
            const PetSprite& sprite = view->sprite();
            QJsonObject item{
                {"screen", screen ? screen->name() : QString()},
                {"translucent", view->isTranslucent()},
                {"ticking", view->isTicking()},
                {"fps", view->framesPerSecond()},
                {"behavior", int(view->engine().behavior())},
                {"x", view->engine().pose().x},
            };
            // Window fields appear only when the view has a window; the rest of the item is
            // reported either way.
            if (window) {
                item.insert("id", QString::number(window->winId()));
                item.insert("geometry", test::rectJson(window->geometry()));
                item.insert("visible", window->isVisible());
                item.insert("ratio", window->devicePixelRatio());
                item.insert("spriteTopLeft",
                            QJsonObject{{"x", sprite.topLeft.x()}, {"y", sprite.topLeft.y()}});
                item.insert("covered", test::rectJson(sprite.covered));
                // "shown" is left out while shownArea has no value.
                if (const auto shown = window->shownArea())
                    item.insert("shown", test::rectJson(*shown));
            }
            pets.append(item);
        }
        QJsonArray wallpapers;
        for (const auto& window : wallpaper_.windows())
            wallpapers.append(QString::number(window->winId()));
        return {
            {"pets", pets},
            {"wallpapers", wallpapers},
            {"screens", desktop_.screensJson()},
            {"desktops", desktop_.desktopsJson()},
            {"built", QJsonArray::fromStringList(pets_.builtScreenIds())},
            {"frames", frames_},
            {"lastRepaint", test::rectJson(lastRepaint_)},
            {"resting", rest_.isResting()},
        };
    }

    test::ProbedDesktop desktop_;
    WallpaperLook look_;
    DesktopWindows wallpaper_;
    X11ScreenRest rest_;
    // The clock held still, read from the pet's presenting thread too; 0
    // while it runs.
    std::atomic<PetEngine::Clock::rep> frozen_ = 0;
    PetWindows pets_;
    std::vector<QPointer<PetView>> watched_;
    // Grows with every framed signal and is never reset; readers compare it with an earlier value.
    int frames_ = 0;
    QRect lastRepaint_;
};

}  // namespace
}  // namespace tesk

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // The defaults file path is required; exit code 2 marks a usage error.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <defaults file>\n", argv[0]);
        return 2;
    }
    tesk::Probe probe(QString::fromLocal8Bit(argv[1]));
    // Each input line goes to handle, and the loop's result becomes the exit code.
    return tesk::test::runProbeLoop([&](const QString& line) { return probe.handle(line); });
}
