// The pet's windows on a real X server with a real window manager: each test
// starts its own Xvfb (with openbox and, where it matters, picom) and the
// probe program that runs the wallpaper and the pet on it, then looks at the
// server and clicks with xdotool.

#include "support/ProbeProcess.h"
#include "support/TempDir.h"
#include "support/TestDisplay.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <X11/Xlib.h>

#include <algorithm>

namespace tesk::test {
namespace {

const QString kProbe = QStringLiteral(TESK_PET_PROBE);

// The stripes the probe's wallpaper draws, 8 points wide, at device pixel
// `x` of a screen of `ratio` pixels per point.
QColor stripeAt(int x, int ratio = 1) {
    return (x / ratio / 8) % 2 ? QColor(32, 48, 64) : QColor(64, 32, 48);
}

bool sameColor(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

QRect rectOf(const QJsonValue& value) {
    return QRect(value[QLatin1String("x")].toInt(), value[QLatin1String("y")].toInt(),
                 value[QLatin1String("w")].toInt(), value[QLatin1String("h")].toInt());
}

struct Fixture {
    explicit Fixture(TestDisplay::Options options = {},
                     const std::map<QString, QString>& environment = {})
        : display(options),
          probe(kProbe, {home.file(QStringLiteral("defaults.json"))},
                display.environment(environment)) {}

    Display* x() const { return display.x(); }
    QJsonObject pet() { return probe.state()[QLatin1String("pets")][0].toObject(); }
    unsigned long petWindow() { return pet()[QLatin1String("id")].toString().toULong(); }
    unsigned long wallpaperWindow() {
        return probe.state()[QLatin1String("wallpapers")][0].toString().toULong();
    }
    bool petShown(bool shown) {
        return eventually([&] {
            const QJsonObject now = pet();
            const auto facts = factsOf(x(), now[QLatin1String("id")].toString().toULong());
            return now[QLatin1String("visible")].toBool() == shown && facts &&
                   facts->viewable == shown;
        });
    }
    // Stops the pet where it is once a frame was shown; returns where it
    // stands on the root window.
    QRect standStill() {
        eventually([&] { return probe.state()[QLatin1String("frames")].toInt() > 2; });
        probe.send(QStringLiteral("freeze 1"));
        // Frames drawn ahead with the running clock are still to come.
        runEventsFor(600);
        const QJsonObject now = pet();
        // The sprite is placed in device pixels, the window in points.
        const int ratio = now[QLatin1String("ratio")].toInt();
        return rectOf(now[QLatin1String("covered")])
            .translated(rectOf(now[QLatin1String("geometry")]).topLeft() * ratio);
    }
    int frames() { return probe.state()[QLatin1String("frames")].toInt(); }

    TempDir home;
    TestDisplay display;
    ProbeProcess probe;
};

std::vector<unsigned long> viewableAt(Display* x, QPoint point,
                                      const std::vector<unsigned long>& except) {
    std::vector<unsigned long> found;
    for (unsigned long window : stackBottomToTop(x)) {
        const auto facts = factsOf(x, window);
        if (std::find(except.begin(), except.end(), window) == except.end() && facts &&
            facts->viewable && facts->geometry.contains(point))
            found.push_back(window);
    }
    return found;
}

int indexIn(const std::vector<unsigned long>& stack, unsigned long window) {
    const auto it = std::find(stack.begin(), stack.end(), window);
    return it == stack.end() ? -1 : int(it - stack.begin());
}

TEST(PetOnX11, SwitchedOffThereIsNoWindowAndNoFrame) {
    Fixture f;
    ASSERT_TRUE(f.display.isReady());
    ASSERT_TRUE(f.probe.send(QStringLiteral("pet 0")));
    ASSERT_TRUE(eventually([&] { return f.wallpaperWindow() != 0; }));
    EXPECT_FALSE(f.pet().contains(QLatin1String("id")));
    const int frames = f.frames();
    runEventsFor(500);
    EXPECT_EQ(f.frames(), frames);
    // Nothing of the pet's on the server: only the wallpaper is viewable.
    EXPECT_EQ(viewableAt(f.x(), QPoint(640, 780), {}),
              std::vector<unsigned long>{f.wallpaperWindow()});
}

// Frames are sent from a thread of the pet's own while the window comes and
// goes, and while it moves between desktops.
TEST(PetOnX11, SwitchingOnAndOffAndAroundQuicklyIsSafe) {
    Fixture f;
    ASSERT_TRUE(f.display.isReady());
    ASSERT_TRUE(f.probe.send(QStringLiteral("desktops 1")));
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(f.probe.send(QStringLiteral("pet 1")));
        runEventsFor(round % 3 * 40);
        if (round % 4 == 0)
            f.display.run("xdotool", {"set_desktop", QString::number(round % 8 == 0 ? 1 : 0)});
        ASSERT_TRUE(f.probe.send(QStringLiteral("pet 0")));
    }
    f.display.run("xdotool", {"set_desktop", "0"});
    ASSERT_TRUE(f.probe.send(QStringLiteral("pet 1")));
    EXPECT_TRUE(f.petShown(true));
    const int frames = f.frames();
    EXPECT_TRUE(eventually([&] { return f.frames() > frames + 5; }));
    EXPECT_TRUE(f.probe.isRunning());
}

TEST(PetOnX11, ClicksOnThePetReachWhatLiesBeneath) {
    Fixture f;
    ASSERT_TRUE(f.display.isReady());
    ASSERT_TRUE(f.probe.send(QStringLiteral("pet 1")));
    ASSERT_TRUE(f.petShown(true));
    const unsigned long pet = f.petWindow();
    const unsigned long wallpaper = f.wallpaperWindow();

    const auto facts = factsOf(f.x(), pet);
    ASSERT_TRUE(facts);
    EXPECT_TRUE(facts->overrideRedirect);
    EXPECT_EQ(inputRectangles(f.x(), pet), 0);
    const auto clients = clientList(f.x());
    EXPECT_EQ(std::count(clients.begin(), clients.end(), pet), 0);
    // Above the wallpaper, below every application window.
    const unsigned long normal = makeWindow(f.x(), WindowKind::normal, QRect(900, 100, 300, 200));
    EXPECT_TRUE(eventually([&] {
        const auto stack = stackBottomToTop(f.x());
        return indexIn(stack, wallpaper) < indexIn(stack, pet) &&
               indexIn(stack, pet) < indexIn(stack, topLevelOf(f.x(), normal));
    }));

    // A right click on the pet reaches the root window: openbox opens its
    // root menu there.
    const QRect standing = f.standStill();
    ASSERT_FALSE(standing.isEmpty());
    const QPoint onPet = standing.center();
    // Near the bottom edge the menu opens above the pointer.
    const QRect around(onPet - QPoint(2, 2), QSize(5, 5));
    const auto menuShown = [&] {
        const auto stack = stackBottomToTop(f.x());
        return std::any_of(stack.begin(), stack.end(), [&](unsigned long window) {
            const auto facts = factsOf(f.x(), window);
            return window != pet && window != wallpaper && facts && facts->viewable &&
                   facts->geometry.intersects(around);
        });
    };
    ASSERT_FALSE(menuShown());
    ASSERT_TRUE(f.display.run("xdotool", {"mousemove", "--sync", QString::number(onPet.x()),
                                          QString::number(onPet.y()), "click", "3"}));
    EXPECT_TRUE(eventually(menuShown));
    EXPECT_NE(activeWindow(f.x()), pet);
    EXPECT_NE(focusWindow(f.x()), pet);
}

TEST(PetOnX11, StaysOnTheChosenDisplayAndDesktops) {
    TempDir home;
    TestDisplay display({.size = QSize(2560, 800)});
    ASSERT_TRUE(display.isReady());
    ASSERT_TRUE(display.run("xrandr", {"--setmonitor", "left", "1280/338x800/211+0+0", "screen"}));
    ASSERT_TRUE(
        display.run("xrandr", {"--setmonitor", "right", "1280/338x800/211+1280+0", "none"}));
    ProbeProcess probe(kProbe, {home.file(QStringLiteral("defaults.json"))}, display.environment());
    ASSERT_TRUE(probe.send(QStringLiteral("pet 1")));
    ASSERT_TRUE(probe.send(QStringLiteral("wallpaper-display all")));
    // The pet on the right-hand display only (its id is the connector's name
    // without an EDID).
    ASSERT_TRUE(probe.send(QStringLiteral("display right")));
    const auto petsShown = [&] {
        std::vector<QRect> shown;
        for (const QJsonValue& pet : probe.state()[QLatin1String("pets")].toArray()) {
            const auto facts = factsOf(display.x(), pet[QLatin1String("id")].toString().toULong());
            if (pet[QLatin1String("visible")].toBool() && facts && facts->viewable)
                shown.push_back(facts->geometry);
        }
        return shown;
    };
    EXPECT_TRUE(eventually([&] {
        const std::vector<QRect> shown = petsShown();
        return shown.size() == 1 && QRect(1280, 0, 1280, 800).contains(shown.front());
    }));

    const auto switchTo = [&](int index) {
        display.run("xdotool", {"set_desktop", QString::number(index)});
        return eventually([&] {
            for (const QJsonValue& desktop : probe.state()[QLatin1String("desktops")].toArray()) {
                if (desktop[QLatin1String("current")].toBool())
                    return desktop[QLatin1String("index")].toInt() == index + 1;
            }
            return false;
        });
    };
    ASSERT_TRUE(probe.send(QStringLiteral("desktops 2")));
    for (const auto& [index, shown] :
         std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {2, false}}) {
        ASSERT_TRUE(switchTo(index));
        const std::size_t expected = shown ? 1u : 0u;
        EXPECT_TRUE(eventually([&] { return petsShown().size() == expected; }))
            << "desktop " << index + 1;
        // Away from its desktops the pet's clock stands still.
        const QJsonObject pet = probe.state()[QLatin1String("pets")][0].toObject();
        EXPECT_EQ(pet[QLatin1String("ticking")].toBool(), shown) << "desktop " << index + 1;
    }
    const int frames = probe.state()[QLatin1String("frames")].toInt();
    runEventsFor(500);
    EXPECT_EQ(probe.state()[QLatin1String("frames")].toInt(), frames);
}

TEST(PetOnX11, FramesSlowDownWhileTheScreenIsBlanked) {
    Fixture f;
    ASSERT_TRUE(f.display.isReady());
    ASSERT_TRUE(f.probe.send(QStringLiteral("pet 1")));
    ASSERT_TRUE(f.petShown(true));
    const auto pace = [&] { return f.pet()[QLatin1String("fps")].toInt(); };
    ASSERT_TRUE(eventually([&] { return pace() >= 6; }));

    ASSERT_TRUE(f.display.run("xset", {"s", "activate"}));
    EXPECT_TRUE(eventually([&] { return f.probe.state()[QLatin1String("resting")].toBool(); }));
    EXPECT_TRUE(eventually([&] { return pace() == 4; }));

    ASSERT_TRUE(f.display.run("xset", {"s", "reset"}));
    EXPECT_TRUE(eventually([&] { return !f.probe.state()[QLatin1String("resting")].toBool(); }));
    EXPECT_TRUE(eventually([&] { return pace() >= 6; }));
}

// The wallpaper's stripes show right around the pet, with and without a
// compositor: never a black box, never a box of another colour.
TEST(PetOnX11, NoBoxAroundThePetWithOrWithoutACompositor) {
    struct Case {
        const char* name;
        bool compositor;
        int ratio;
    };
    for (const Case& c : std::vector<Case>{{"without a compositor", false, 1},
                                           {"with a compositor", true, 1},
                                           {"two pixels per point", false, 2}}) {
        SCOPED_TRACE(c.name);
        const int ratio = c.ratio;
        Fixture f({.compositor = c.compositor},
                  {{QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio)}});
        ASSERT_TRUE(f.display.isReady());
        ASSERT_TRUE(f.probe.send(QStringLiteral("pet 1")));
        ASSERT_TRUE(f.petShown(true));
        EXPECT_EQ(f.pet()[QLatin1String("translucent")].toBool(), c.compositor);
        EXPECT_EQ(f.pet()[QLatin1String("ratio")].toInt(), ratio);
        const QRect pet = f.standStill();
        ASSERT_FALSE(pet.isEmpty());
        // Windows that open and panels that come afterwards change nothing.
        makeWindow(f.x(), WindowKind::normal, QRect(900, 100, 200, 100));
        makeWindow(f.x(), WindowKind::dockAtTop, QRect(0, 0, 1280, 24), 24);
        runEventsFor(1000);

        int petPixels = 0;
        for (int px = pet.left(); px <= pet.right(); ++px) {
            const QColor color = pixelAt(f.x(), px, pet.center().y());
            petPixels += !sameColor(color, stripeAt(px, ratio));
        }
        EXPECT_GT(petPixels, 0) << "the pet is drawn";
        // Beside, above and far from the pet: the wallpaper itself.
        const int y = pet.center().y();
        for (const QPoint& point : {QPoint(pet.left() - 6, y), QPoint(pet.right() + 6, y),
                                    QPoint(pet.center().x(), pet.top() - 6),
                                    QPoint(pet.left() - 60, pet.bottom()), QPoint(600, 300)}) {
            if (point.x() < 0 || point.x() >= 1280)
                continue;
            EXPECT_TRUE(eventually(
                [&] {
                    return sameColor(pixelAt(f.x(), point.x(), point.y()),
                                     stripeAt(point.x(), ratio));
                },
                5000))
                << point.x() << "," << point.y() << " pet at " << pet.x() << "," << pet.y();
        }
    }
}

}  // namespace
}  // namespace tesk::test
