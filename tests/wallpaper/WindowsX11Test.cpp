// The wallpaper's windows on a real X server with a real window manager:
// each test starts its own Xvfb (with openbox and, where it matters, picom)
// and the probe program that runs the windows on it, then looks at the
// server and clicks with xdotool.

#include "EdidSample.h"
#include "support/ProbeProcess.h"
#include "support/TempDir.h"
#include "support/TestDisplay.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <X11/Xlib.h>

#include <algorithm>
#include <set>

namespace tesk::test {
namespace {

// Path of the probe executable, taken from the build-time macro TESK_WINDOWS_PROBE.
const QString kProbe = QStringLiteral(TESK_WINDOWS_PROBE);
// The pure green ProbePainter fills its marker with.
const QColor kMarker(0, 255, 0);

// The probe program on a test display.
class Probe : public ProbeProcess {
public:
    // Runs the probe with the defaults file as its only argument. Its environment is the
    // display's, plus any extra variables.
    Probe(const TestDisplay& display, const QString& defaultsFile,
          const std::map<QString, QString>& extraEnvironment = {})
        : ProbeProcess(kProbe, {defaultsFile}, display.environment(extraEnvironment)) {}
};

QJsonArray windowsOf(const QJsonObject& state) {
    return state.value(QLatin1String("windows")).toArray();
}

// Ids travel as decimal strings in the probe's JSON and are turned back into X window ids here.
std::vector<unsigned long> windowIds(const QJsonObject& state) {
    std::vector<unsigned long> ids;
    for (const QJsonValue& window : windowsOf(state))
        ids.push_back(window[QLatin1String("id")].toString().toULong());
    return ids;
}

// Position in bottom-to-top stacking order, or -1 when absent. A missing window therefore compares
// as below everything.
int indexIn(const std::vector<unsigned long>& stack, unsigned long window) {
    const auto it = std::find(stack.begin(), stack.end(), window);
    return it == stack.end() ? -1 : int(it - stack.begin());
}

// False when the server has no facts for the window.
bool viewable(Display* x, unsigned long window) {
    const auto facts = factsOf(x, window);
    return facts && facts->viewable;
}

// The probe's one window is shown (or hidden), as it says and as the server has it.
bool onlyWindowShown(Probe& probe, Display* x, bool shown) {
    // Needs exactly one window, with the probe's visible flag and the server's map state both
    // equal to shown. Retried until eventually gives up.
    return eventually([&] {
        const QJsonArray windows = windowsOf(probe.state());
        if (windows.size() != 1)
            return false;
        const unsigned long id = windows[0][QLatin1String("id")].toString().toULong();
        return windows[0][QLatin1String("visible")].toBool() == shown && viewable(x, id) == shown;
    });
}

// The probe's windows, once they are all mapped on the server.
std::vector<unsigned long> shownWindows(Probe& probe, Display* x, std::size_t count) {
    std::vector<unsigned long> ids;
    // ids keeps the last poll even on timeout, so the caller's size check reports the failure.
    eventually([&] {
        ids = windowIds(probe.state());
        return ids.size() == count && std::all_of(ids.begin(), ids.end(), [&](unsigned long id) {
                   return viewable(x, id);
               });
    });
    return ids;
}

// Collects distinct origins, skipping windows the server no longer knows. When rects is given,
// their full geometries are appended too.
std::set<std::pair<int, int>> geometriesOf(Display* x, const std::vector<unsigned long>& ids,
                                           std::vector<QRect>* rects = nullptr) {
    std::set<std::pair<int, int>> origins;
    for (unsigned long id : ids) {
        if (const auto facts = factsOf(x, id)) {
            origins.insert({facts->geometry.x(), facts->geometry.y()});
            if (rects)
                rects->push_back(facts->geometry);
        }
    }
    return origins;
}

std::vector<QRect> windowRects(Display* x, const std::vector<unsigned long>& ids) {
    std::vector<QRect> rects;
    geometriesOf(x, ids, &rects);
    // Sorting by x makes the comparison independent of the order in which the probe lists its
    // windows.
    std::sort(rects.begin(), rects.end(),
              [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    return rects;
}

// Viewable children of the root window holding `point`, other than `except`.
std::vector<unsigned long> viewableAt(Display* x, QPoint point, unsigned long except) {
    std::vector<unsigned long> found;
    // Walks the root's stack to find windows over a point, such as a menu the window manager
    // opened.
    for (unsigned long window : stackBottomToTop(x)) {
        const auto facts = factsOf(x, window);
        if (window != except && facts && facts->viewable && facts->geometry.contains(point))
            found.push_back(window);
    }
    return found;
}

bool sameColor(const QColor& a, const QColor& b) {
    // A tolerance of 2 per channel absorbs small rounding between the drawn colour and the pixel
    // read back.
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

bool showsColor(Display* x, QPoint point, const QColor& color) {
    // Polls, since a change reaches the screen only some time after the command.
    return eventually([&] { return sameColor(pixelAt(x, point.x(), point.y()), color); });
}

// Members are built in declaration order. home comes first so the defaults path exists before the
// probe starts, and display before probe because the probe needs its environment.
struct Fixture {
    explicit Fixture(TestDisplay::Options options = {},
                     const std::map<QString, QString>& environment = {})
        : display(options),
          probe(display, home.file(QStringLiteral("defaults.json")), environment) {}
    TempDir home;
    TestDisplay display;
    Probe probe;
    Display* x() const { return display.x(); }
};

TEST(DesktopWindowsOnX11, ClicksReachWhatLiesBeneathAndFocusNeverLands) {
    Fixture f;
    ASSERT_TRUE(f.display.isReady());
    const auto ids = shownWindows(f.probe, f.x(), 1);
    ASSERT_EQ(ids.size(), 1u);
    const unsigned long wallpaper = ids.front();

    const auto facts = factsOf(f.x(), wallpaper);
    ASSERT_TRUE(facts);
    EXPECT_TRUE(facts->overrideRedirect);  // no frame of the window manager
    EXPECT_EQ(facts->geometry, QRect(0, 0, 1280, 800));
    // No input rectangles means an empty input shape, so pointer events pass through the wallpaper
    // to what lies beneath.
    EXPECT_EQ(inputRectangles(f.x(), wallpaper), 0);
    const auto clients = clientList(f.x());
    EXPECT_EQ(std::count(clients.begin(), clients.end(), wallpaper), 0);  // no taskbar, no pager

    // A right click on the bare wallpaper reaches the root window: openbox
    // opens its root menu there.
    const QPoint bare(600, 400);
    // Precondition: before the click, nothing but the wallpaper covers the point.
    ASSERT_TRUE(viewableAt(f.x(), bare, wallpaper).empty());
    ASSERT_TRUE(f.display.run("xdotool", {"mousemove", "--sync", "600", "400", "click", "3"}));
    // The first menu loads openbox's fonts, slow on a busy machine.
    EXPECT_TRUE(eventually([&] { return !viewableAt(f.x(), bare, wallpaper).empty(); }, 30000));
    // Closes the menu. The next line waits for it to vanish, so the rest starts from a bare
    // screen.
    f.display.run("xdotool", {"key", "Escape"});
    EXPECT_TRUE(eventually([&] { return viewableAt(f.x(), bare, wallpaper).empty(); }));

    // A normal window opened afterwards lies above and gets its clicks.
    const unsigned long normal = makeWindow(f.x(), WindowKind::normal, QRect(100, 100, 300, 200));
    ASSERT_TRUE(eventually([&] { return viewable(f.x(), normal); }));
    // Compared through topLevelOf, since the window manager's frame, not the client, is what
    // stacks among the root's children.
    const auto stack = stackBottomToTop(f.x());
    EXPECT_GT(indexIn(stack, topLevelOf(f.x(), normal)), indexIn(stack, wallpaper));
    const auto frame = factsOf(f.x(), normal);
    ASSERT_TRUE(frame);
    const QPoint inside = frame->geometry.center();
    ASSERT_TRUE(f.display.run("xdotool", {"mousemove", "--sync", QString::number(inside.x()),
                                          QString::number(inside.y()), "click", "1"}));
    EXPECT_TRUE(eventually([&] { return receivedButtonPress(f.x(), normal); }));

    // 1000, 700 is bare wallpaper, away from the normal window opened at 100, 100 with size 300 by
    // 200.
    ASSERT_TRUE(f.display.run("xdotool", {"mousemove", "--sync", "1000", "700", "click", "1"}));
    // A state round trip makes the probe handle the events the click caused before focus is
    // checked.
    f.probe.state();  // the probe has seen whatever came of it
    EXPECT_NE(activeWindow(f.x()), wallpaper);
    EXPECT_NE(focusWindow(f.x()), wallpaper);

    // What the closed window uncovers comes from what was drawn, not a repaint.
    const int paints = windowsOf(f.probe.state())[0][QLatin1String("paints")].toInt();
    XDestroyWindow(f.x(), normal);
    XSync(f.x(), False);
    // The dark background ProbePainter fills with when not see-through.
    EXPECT_TRUE(showsColor(f.x(), inside, QColor(32, 48, 64)));
    EXPECT_EQ(windowsOf(f.probe.state())[0][QLatin1String("paints")].toInt(), paints);
}

// A part drawn again reaches the screen and matches, to the last bit, what
// drawing the whole window put there, although the window draws in bands
// and a gradient's steps move with the offset it is drawn at.
TEST(DesktopWindowsOnX11, APartDrawnAgainMatchesTheWholeDrawing) {
    Fixture f;
    ASSERT_TRUE(f.display.isReady());
    ASSERT_EQ(shownWindows(f.probe, f.x(), 1).size(), 1u);
    // The gradient forces a full repaint. The wait ends once the centre no longer shows the plain
    // background.
    ASSERT_TRUE(f.probe.send(QStringLiteral("gradient 1")));
    ASSERT_TRUE(
        eventually([&] { return !sameColor(pixelAt(f.x(), 400, 300), QColor(32, 48, 64)); }));
    // The area covers where the marker will go. This shot of the gradient alone is the reference.
    const QRect area(300, 150, 500, 400);
    const QImage whole = screenArea(f.x(), area);
    ASSERT_FALSE(whole.isNull());

    // The marker spans 333..634 by 171..428. Points 340, 180 and 630, 425 lie inside it near
    // opposite corners.
    ASSERT_TRUE(f.probe.send(QStringLiteral("marker 333 171 301 257")));
    EXPECT_TRUE(showsColor(f.x(), QPoint(340, 180), kMarker));
    EXPECT_TRUE(showsColor(f.x(), QPoint(630, 425), kMarker));
    // Moving back marks both rectangles dirty. The old area must be repainted to exactly the
    // gradient.
    ASSERT_TRUE(f.probe.send(QStringLiteral("marker 10 10 20 20")));
    ASSERT_TRUE(eventually([&] { return !sameColor(pixelAt(f.x(), 340, 180), kMarker); }));
    // Exact image equality, with no colour tolerance.
    EXPECT_TRUE(screenArea(f.x(), area) == whole);
}

TEST(DesktopWindowsOnX11, StaysAtTheBottomJustAboveDesktopWindows) {
    Fixture f;
    ASSERT_TRUE(f.display.isReady());
    // The desktop-type window exists before the probe starts, with up to 30 seconds for it to map.
    const unsigned long icons = makeWindow(f.x(), WindowKind::desktop, QRect(0, 0, 1280, 800));
    ASSERT_TRUE(eventually([&] { return viewable(f.x(), icons); }, 30000));
    const auto ids = shownWindows(f.probe, f.x(), 1);
    ASSERT_EQ(ids.size(), 1u);
    const unsigned long wallpaper = ids.front();
    // The wallpaper's index must be exactly one more than the frame's index: directly above it,
    // with nothing between.
    const auto directlyAbove = [&](unsigned long below) {
        return eventually([&] {
            const auto stack = stackBottomToTop(f.x());
            return indexIn(stack, wallpaper) == indexIn(stack, topLevelOf(f.x(), below)) + 1;
        });
    };
    EXPECT_TRUE(directlyAbove(icons));

    const unsigned long normal = makeWindow(f.x(), WindowKind::normal, QRect(50, 50, 200, 200));
    ASSERT_TRUE(eventually([&] { return viewable(f.x(), normal); }));
    const auto stack = stackBottomToTop(f.x());
    EXPECT_GT(indexIn(stack, topLevelOf(f.x(), normal)), indexIn(stack, wallpaper));

    // A second icon window appearing later ends below the wallpaper too.
    const unsigned long moreIcons = makeWindow(f.x(), WindowKind::desktop, QRect(0, 0, 1280, 800));
    ASSERT_TRUE(eventually([&] { return viewable(f.x(), moreIcons); }));
    // The wallpaper must sit above both desktop windows and below the normal window's frame.
    EXPECT_TRUE(eventually([&] {
        const auto now = stackBottomToTop(f.x());
        const int at = indexIn(now, wallpaper);
        return at > indexIn(now, topLevelOf(f.x(), icons)) &&
               at > indexIn(now, topLevelOf(f.x(), moreIcons)) &&
               at < indexIn(now, topLevelOf(f.x(), normal));
    }));

    // Whatever raises the wallpaper, it goes back.
    XRaiseWindow(f.x(), wallpaper);
    XSync(f.x(), False);
    EXPECT_TRUE(eventually([&] {
        const auto now = stackBottomToTop(f.x());
        return indexIn(now, wallpaper) < indexIn(now, topLevelOf(f.x(), normal));
    }));
}

TEST(DesktopWindowsOnX11, WindowsLoweredBelowItArePutBackAbove) {
    Fixture f;
    ASSERT_TRUE(f.display.isReady());
    const auto ids = shownWindows(f.probe, f.x(), 1);
    ASSERT_EQ(ids.size(), 1u);
    const unsigned long normal = makeWindow(f.x(), WindowKind::normal, QRect(50, 50, 200, 200));
    ASSERT_TRUE(eventually([&] { return viewable(f.x(), normal); }));
    // The frame is lowered, not the client, because the frame is what stacks among the root's
    // children.
    const unsigned long frame = topLevelOf(f.x(), normal);
    XLowerWindow(f.x(), frame);
    XSync(f.x(), False);
    EXPECT_TRUE(eventually([&] {
        const auto now = stackBottomToTop(f.x());
        // The wallpaper ends below the frame again.
        return indexIn(now, ids.front()) < indexIn(now, frame);
    }));
}

TEST(DesktopWindowsOnX11, OneWindowPerMonitorRebuiltWhenTheyChange) {
    TempDir home;
    // One 2560 by 800 screen is split by xrandr into two 1280-pixel monitors. Only the "screen"
    // output gets an EDID, and it goes to the left monitor.
    TestDisplay display({.size = QSize(2560, 800)});
    ASSERT_TRUE(display.isReady());
    ASSERT_TRUE(setOutputEdid(display.x(), "screen", edidSample("DEL", 0x4321, 7, "CN0ABC")));
    // Geometry reads width/mm x height/mm +x+y. The right monitor is attached to no output.
    ASSERT_TRUE(display.run("xrandr", {"--setmonitor", "left", "1280/338x800/211+0+0", "screen"}));
    ASSERT_TRUE(
        display.run("xrandr", {"--setmonitor", "right", "1280/338x800/211+1280+0", "none"}));
    Probe probe(display, home.file(QStringLiteral("defaults.json")));
    Display* x = display.x();

    auto ids = shownWindows(probe, x, 2);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(windowRects(x, ids),
              (std::vector<QRect>{QRect(0, 0, 1280, 800), QRect(1280, 0, 1280, 800)}));
    QString leftId;
    QString rightId;
    for (const QJsonValue& screen : probe.state()[QLatin1String("screens")].toArray()) {
        const QString name = screen[QLatin1String("name")].toString();
        (name == QLatin1String("left") ? leftId : rightId) =
            screen[QLatin1String("persistentId")].toString();
    }
    // The left monitor has an EDID, so its persistent id must be an uppercase hex UUID.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(leftId)
                    .hasMatch())
        << leftId.toStdString();
    EXPECT_EQ(rightId, QStringLiteral("right"));  // no EDID: the connector's name

    // A selection of one monitor gives one window, on it.
    ASSERT_TRUE(probe.send(QStringLiteral("display ") + rightId));
    ids = shownWindows(probe, x, 1);
    EXPECT_EQ(windowRects(x, ids), (std::vector<QRect>{QRect(1280, 0, 1280, 800)}));

    // One that is not connected falls back to the main screen.
    ASSERT_TRUE(probe.send(QStringLiteral("display 00000000-0000-0000-0000-000000000000")));
    ids = shownWindows(probe, x, 1);
    const QJsonObject state = probe.state();
    ASSERT_EQ(windowsOf(state).size(), 1);
    // The single fallback window lands on whatever screen the probe reports as primary.
    EXPECT_EQ(windowsOf(state)[0][QLatin1String("screen")].toString(),
              state[QLatin1String("primary")].toString());

    ASSERT_TRUE(probe.send(QStringLiteral("display all")));
    ids = shownWindows(probe, x, 2);
    ASSERT_EQ(ids.size(), 2u);

    // Unplugging one display, with drawing under way, rebuilds the windows.
    ASSERT_TRUE(probe.send(QStringLiteral("animate 1")));
    ASSERT_TRUE(display.run("xrandr", {"--delmonitor", "right"}));
    std::vector<unsigned long> after;
    EXPECT_TRUE(eventually([&] {
        after = windowIds(probe.state());
        return after.size() == 1 && viewable(x, after.front());
    }));
    EXPECT_TRUE(probe.isRunning());
    EXPECT_EQ(windowRects(x, after), (std::vector<QRect>{QRect(0, 0, 1280, 800)}));
    // At least one of the two old windows is gone or unmapped.
    EXPECT_FALSE(viewable(x, ids[0]) && viewable(x, ids[1]));

    // Plugged in again as the primary display, it comes first: new windows
    // in the new order.
    ASSERT_TRUE(
        display.run("xrandr", {"--setmonitor", "*right", "1280/338x800/211+1280+0", "none"}));
    EXPECT_TRUE(eventually([&] {
        // "built" lists screen ids in build order, and the primary now comes first.
        return probe.state()[QLatin1String("built")].toArray() == QJsonArray{rightId, leftId};
    }));
    EXPECT_EQ(shownWindows(probe, x, 2).size(), 2u);
    // windowRects sorts by x, so the rectangles read left to right whatever the build order.
    EXPECT_EQ(windowRects(x, windowIds(probe.state())),
              (std::vector<QRect>{QRect(0, 0, 1280, 800), QRect(1280, 0, 1280, 800)}));
}

TEST(DesktopWindowsOnX11, ChosenDesktopsMapTheWindowOnlyThere) {
    Fixture f;
    ASSERT_TRUE(f.display.isReady());
    const auto ids = shownWindows(f.probe, f.x(), 1);
    ASSERT_EQ(ids.size(), 1u);

    // Waits until the probe saw desktop `index` (from 0) come into view.
    const auto switchTo = [&](int index) {
        f.display.run("xdotool", {"set_desktop", QString::number(index)});
        return eventually([&] {
            for (const QJsonValue& desktop : f.probe.state()[QLatin1String("desktops")].toArray()) {
                if (desktop[QLatin1String("current")].toBool())
                    return desktop[QLatin1String("index")].toInt() == index + 1;
            }
            return false;
        });
    };

    // Selects the second desktop in the probe's 1-based count, which is xdotool's 1.
    ASSERT_TRUE(f.probe.send(QStringLiteral("desktops 2")));
    for (const auto& [index, shown] :
         std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {2, false}, {1, true}}) {
        ASSERT_TRUE(switchTo(index));
        EXPECT_TRUE(onlyWindowShown(f.probe, f.x(), shown)) << "desktop " << index + 1;
    }
    // The same id throughout shows the window is unmapped and remapped, not rebuilt.
    EXPECT_EQ(windowIds(f.probe.state()), ids);  // the same window throughout

    // Every desktop; and numbers beyond the desktops mean every desktop too.
    for (const char* selection : {"all", "7"}) {
        ASSERT_TRUE(f.probe.send(QStringLiteral("desktops ") + QLatin1String(selection)));
        for (int index : {0, 1, 2}) {
            ASSERT_TRUE(switchTo(index));
            EXPECT_TRUE(onlyWindowShown(f.probe, f.x(), true))
                << selection << " on desktop " << index + 1;
        }
    }
}

TEST(DesktopWindowsOnX11, WithoutUsableDesktopsTheWindowShowsEverywhere) {
    struct Case {
        const char* name;
        // When empty, no desktop properties are set on the root.
        std::optional<std::pair<unsigned long, unsigned long>> countAndCurrent;
        bool shown;
    };
    // No window manager runs, so the root properties are set by hand. An absent, absurd or
    // out-of-range count or current desktop leaves the selection unusable, so the window stays
    // shown. Only the valid case with desktop 1 in view hides it.
    const std::vector<Case> cases = {
        {"no window manager", std::nullopt, true},
        {"absurd number of desktops", std::pair{100000ul, 0ul}, true},
        {"current beyond the desktops", std::pair{3ul, 7ul}, true},
        {"desktop 2 in view", std::pair{3ul, 1ul}, true},
        {"desktop 1 in view", std::pair{3ul, 0ul}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home;
        TestDisplay display({.windowManager = false});
        ASSERT_TRUE(display.isReady());
        if (c.countAndCurrent) {
            setRootCardinal(display.x(), "_NET_NUMBER_OF_DESKTOPS", c.countAndCurrent->first);
            setRootCardinal(display.x(), "_NET_CURRENT_DESKTOP", c.countAndCurrent->second);
        }
        Probe probe(display, home.file(QStringLiteral("defaults.json")));
        // The window is shown before the desktop selection is applied, in every case.
        ASSERT_TRUE(onlyWindowShown(probe, display.x(), true));
        ASSERT_TRUE(probe.send(QStringLiteral("desktops 2")));
        EXPECT_TRUE(onlyWindowShown(probe, display.x(), c.shown));
    }
}

TEST(DesktopWindowsOnX11, InsetsFollowThePanels) {
    Fixture f;
    ASSERT_TRUE(f.display.isReady());
    ASSERT_EQ(shownWindows(f.probe, f.x(), 1).size(), 1u);
    // A dock window 30 pixels high along the top, with 30 as its last argument.
    makeWindow(f.x(), WindowKind::dockAtTop, QRect(0, 0, 1280, 30), 30);
    EXPECT_TRUE(eventually([&] {
        const QJsonObject insets = f.probe.state()[QLatin1String("insets")].toObject();
        // Only the top inset follows the panel; the others stay 0.
        return insets[QLatin1String("top")].toDouble() == 30 &&
               insets[QLatin1String("bottom")].toDouble() == 0 &&
               insets[QLatin1String("leading")].toDouble() == 0 &&
               insets[QLatin1String("trailing")].toDouble() == 0;
    }));
}

TEST(DesktopWindowsOnX11, SeeThroughWithoutCompositorDrawsTheDesktopPicture) {
    Fixture f;
    ASSERT_TRUE(f.display.isReady());
    const auto ids = shownWindows(f.probe, f.x(), 1);
    ASSERT_EQ(ids.size(), 1u);
    // With no compositor, see-through must draw the root picture itself, so the window stays at
    // depth 24.
    ASSERT_TRUE(f.probe.send(QStringLiteral("seethrough 1")));
    // No desktop picture set: a calm colour, never black.
    EXPECT_TRUE(showsColor(f.x(), QPoint(600, 400), QColor(0x0d, 0x0f, 0x1f)));

    // A root picture set afterwards is picked up and drawn, with the marker still on top.
    setRootPicture(f.x(), Qt::red);
    EXPECT_TRUE(showsColor(f.x(), QPoint(600, 400), Qt::red));
    EXPECT_TRUE(showsColor(f.x(), QPoint(15, 15), kMarker));
    const auto facts = factsOf(f.x(), ids.front());
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->depth, 24);

    // A second change of the root picture is followed too.
    setRootPicture(f.x(), Qt::blue);
    EXPECT_TRUE(showsColor(f.x(), QPoint(600, 400), Qt::blue));
}

TEST(DesktopWindowsOnX11, SeeThroughWithCompositorIsTranslucent) {
    // With a compositor, see-through uses a 32-bit window, so the red root picture shows through.
    Fixture f({.compositor = true});
    ASSERT_TRUE(f.display.isReady());
    setRootPicture(f.x(), Qt::red);
    auto ids = shownWindows(f.probe, f.x(), 1);
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_TRUE(f.probe.send(QStringLiteral("seethrough 1")));
    auto facts = factsOf(f.x(), ids.front());
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->depth, 32);
    EXPECT_TRUE(showsColor(f.x(), QPoint(600, 400), Qt::red));
    EXPECT_TRUE(showsColor(f.x(), QPoint(15, 15), kMarker));

    // The compositor goes away: an opaque window that draws the picture itself.
    f.display.stopCompositor();
    EXPECT_TRUE(eventually([&] {
        ids = windowIds(f.probe.state());
        const auto now = ids.size() == 1 ? factsOf(f.x(), ids.front()) : std::nullopt;
        return now && now->viewable && now->depth == 24;
    }));
    EXPECT_TRUE(showsColor(f.x(), QPoint(600, 400), Qt::red));

    // Restarting the compositor brings back the 32-bit window.
    ASSERT_TRUE(f.display.startCompositor());
    EXPECT_TRUE(eventually([&] {
        ids = windowIds(f.probe.state());
        const auto now = ids.size() == 1 ? factsOf(f.x(), ids.front()) : std::nullopt;
        return now && now->viewable && now->depth == 32;
    }));
}

TEST(DesktopWindowsOnX11, DrawsAtTheScreensDevicePixelRatio) {
    // A Qt scale factor of 2 gives a device pixel ratio of 2, while the X window still covers 1280
    // by 800 pixels.
    Fixture f({}, {{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}});
    ASSERT_TRUE(f.display.isReady());
    const auto ids = shownWindows(f.probe, f.x(), 1);
    ASSERT_EQ(ids.size(), 1u);
    const auto facts = factsOf(f.x(), ids.front());
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->geometry, QRect(0, 0, 1280, 800));
    const QJsonObject window = windowsOf(f.probe.state())[0].toObject();
    EXPECT_EQ(window[QLatin1String("paintedRatio")].toDouble(), 2.0);
    // The marker at 10..30 points covers 20..60 pixels.
    EXPECT_TRUE(showsColor(f.x(), QPoint(50, 50), kMarker));
    // 65, 65 lies just past the marker's 60-pixel edge and shows the background.
    EXPECT_TRUE(showsColor(f.x(), QPoint(65, 65), QColor(32, 48, 64)));
    // The desktop picture is drawn pixel for pixel, not scaled by the ratio.
    setRootPicture(f.x(), Qt::red, QColor(Qt::blue));
    ASSERT_TRUE(f.probe.send(QStringLiteral("seethrough 1")));
    // The switch from red to blue between pixels 639 and 640 is half the 1280-pixel width, with no
    // doubling by the ratio.
    EXPECT_TRUE(showsColor(f.x(), QPoint(639, 400), Qt::red));
    EXPECT_TRUE(showsColor(f.x(), QPoint(640, 400), Qt::blue));
    EXPECT_TRUE(showsColor(f.x(), QPoint(1279, 799), Qt::blue));
    // Once see-through, the point outside the marker shows the picture instead of the dark fill.
    EXPECT_TRUE(showsColor(f.x(), QPoint(65, 65), Qt::red));
    EXPECT_TRUE(showsColor(f.x(), QPoint(50, 50), kMarker));
}

TEST(DesktopWindowsOnX11, OddScreenSizesGetAWindowEach) {
    {
        // A one-pixel monitor still gets its own 1 by 1 window, and the probe keeps running.
        SCOPED_TRACE("a 1x1 monitor");
        TempDir home;
        TestDisplay display({});
        ASSERT_TRUE(display.isReady());
        ASSERT_TRUE(display.run("xrandr", {"--setmonitor", "tiny", "1/1x1/1+0+0", "screen"}));
        Probe probe(display, home.file(QStringLiteral("defaults.json")));
        const auto ids = shownWindows(probe, display.x(), 1);
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_EQ(windowRects(display.x(), ids), (std::vector<QRect>{QRect(0, 0, 1, 1)}));
        EXPECT_TRUE(probe.isRunning());
    }
    {
        // A pixel near the far end is painted too, so drawing covers the whole 16384-pixel width.
        SCOPED_TRACE("a screen 16384 pixels wide");
        TempDir home;
        TestDisplay display({.size = QSize(16384, 1024)});
        ASSERT_TRUE(display.isReady());
        Probe probe(display, home.file(QStringLiteral("defaults.json")));
        const auto ids = shownWindows(probe, display.x(), 1);
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_EQ(windowRects(display.x(), ids), (std::vector<QRect>{QRect(0, 0, 16384, 1024)}));
        EXPECT_TRUE(showsColor(display.x(), QPoint(16000, 1000), QColor(32, 48, 64)));
        EXPECT_TRUE(probe.isRunning());
    }
}

}  // namespace
}  // namespace tesk::test
