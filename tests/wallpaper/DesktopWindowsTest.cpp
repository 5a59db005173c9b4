// The wallpaper's windows apart from X11: display identities, insets,
// desktops and pinning, and the drawing of dirty parts, on Qt's offscreen
// platform.

#include "EdidSample.h"
#include "model/AppState.h"
#include "model/NotificationBus.h"
#include "platform/DefaultsStore.h"
#include "preferences/PreferencesStore.h"
#include "support/Eventually.h"
#include "support/FakeWorkspaces.h"
#include "support/TempDir.h"
#include "wallpaper/DesktopWindow.h"
#include "wallpaper/DesktopWindows.h"
#include "wallpaper/DisplayIdentity.h"
#include "wallpaper/ScenePainter.h"
#include "wallpaper/SpacesManager.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>

namespace tesk {
namespace {

using test::eventually;
using test::FakeWorkspaces;
using test::runEventsFor;

using test::edidSample;

bool isUuidText(const QString& text) {
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return uuid.match(text).hasMatch();
}

// ---- Display identity ----

TEST(DisplayIdentity, ReadsManufacturerProductAndSerialsFromTheEdid) {
    const auto identity = parseEdid(edidSample("DEL", 0x4321, 0x01020304, "CN0ABC"));
    ASSERT_TRUE(identity);
    EXPECT_EQ(*identity,
              (EdidIdentity{QStringLiteral("DEL"), 0x4321, 0x01020304, QStringLiteral("CN0ABC")}));
}

TEST(DisplayIdentity, RejectsWhatIsNoEdid) {
    QByteArray badHeader = edidSample("DEL", 1, 1);
    badHeader[1] = 0;
    QByteArray noVendor = edidSample("DEL", 1, 1);
    noVendor[8] = 0;
    noVendor[9] = 0;
    for (const QByteArray& bytes :
         {QByteArray(), edidSample("DEL", 1, 1).left(127), badHeader, noVendor}) {
        EXPECT_FALSE(parseEdid(bytes)) << bytes.toHex().toStdString();
    }
}

TEST(DisplayIdentity, IdsComeFromTheEdidAndFallBackToTheConnector) {
    const QByteArray monitor = edidSample("DEL", 0x4321, 7, "CN0ABC");
    const auto ids = persistentIds({{QStringLiteral("HDMI-1"), monitor},
                                    {QStringLiteral("DP-1"), {}},
                                    {QStringLiteral("DP-2"), QByteArray(128, 'x')}});
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_TRUE(isUuidText(ids.at(QStringLiteral("HDMI-1")))) << ids.at("HDMI-1").toStdString();
    EXPECT_EQ(ids.at(QStringLiteral("DP-1")), QStringLiteral("DP-1"));
    EXPECT_EQ(ids.at(QStringLiteral("DP-2")), QStringLiteral("DP-2"));

    // The same monitor on another port keeps its id; another serial does not.
    EXPECT_EQ(persistentIds({{QStringLiteral("DP-3"), monitor}}).at(QStringLiteral("DP-3")),
              ids.at(QStringLiteral("HDMI-1")));
    const auto other = persistentIds({{QStringLiteral("HDMI-1"), edidSample("DEL", 0x4321, 8)}});
    EXPECT_NE(other.at(QStringLiteral("HDMI-1")), ids.at(QStringLiteral("HDMI-1")));
}

TEST(DisplayIdentity, IdenticalMonitorsGetDistinctIds) {
    const QByteArray twin = edidSample("SAM", 0x0f00, 0);  // no serial at all
    const QByteArray single = edidSample("LEN", 0x1234, 99);
    const auto ids = persistentIds({{QStringLiteral("DP-1"), twin},
                                    {QStringLiteral("DP-2"), twin},
                                    {QStringLiteral("HDMI-1"), single}});
    EXPECT_TRUE(isUuidText(ids.at(QStringLiteral("DP-1"))));
    EXPECT_TRUE(isUuidText(ids.at(QStringLiteral("DP-2"))));
    EXPECT_NE(ids.at(QStringLiteral("DP-1")), ids.at(QStringLiteral("DP-2")));
    // The twins do not disturb the id of a monitor of its own kind.
    EXPECT_EQ(ids.at(QStringLiteral("HDMI-1")),
              persistentIds({{QStringLiteral("HDMI-1"), single}}).at(QStringLiteral("HDMI-1")));
}

TEST(DisplayIdentity, WaylandIdsComeFromTheDescriptionAndFallBackToTheConnector) {
    const auto ids = persistentWaylandIds({
        {QStringLiteral("DP-1"), QStringLiteral("Dell Inc. DELL U2415 7MT0167B2YNL (DP-1)")},
        {QStringLiteral("DP-2"), QStringLiteral("Unknown Unknown Unknown (DP-2)")},
        {QStringLiteral("HEADLESS-1"), QStringLiteral("HEADLESS-1")},
        {QStringLiteral("DP-3"), QStringLiteral("Acme Screen 1 (DP-3)")},
        {QStringLiteral("DP-4"), QStringLiteral("Acme Screen 1 (DP-4)")},
    });
    // The same monitor on another connector keeps its id.
    const auto moved = persistentWaylandIds(
        {{QStringLiteral("HDMI-1"), QStringLiteral("Dell Inc. DELL U2415 7MT0167B2YNL (HDMI-1)")}});
    EXPECT_EQ(ids.at(QStringLiteral("DP-1")), moved.at(QStringLiteral("HDMI-1")));
    EXPECT_NE(ids.at(QStringLiteral("DP-1")), QStringLiteral("DP-1"));
    EXPECT_EQ(ids.at(QStringLiteral("DP-2")), QStringLiteral("DP-2"));
    EXPECT_EQ(ids.at(QStringLiteral("HEADLESS-1")), QStringLiteral("HEADLESS-1"));
    // Twins are told apart by their connector.
    EXPECT_NE(ids.at(QStringLiteral("DP-3")), ids.at(QStringLiteral("DP-4")));
}

// ---- Insets ----

TEST(Insets, PanelsOnEachEdgeAreMeasuredAgainstTheFrame) {
    struct Case {
        QRect frame;
        QRect available;
        EdgeInsets expected;
    };
    const std::vector<Case> cases = {
        {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), {0, 0, 0, 0}},
        {QRect(0, 0, 1920, 1080), QRect(0, 28, 1920, 1052), {28, 0, 0, 0}},
        {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1032), {0, 0, 48, 0}},
        {QRect(1920, 0, 1280, 800), QRect(1984, 30, 1216, 730), {30, 64, 40, 0}},
        {QRect(0, 0, 1280, 800), QRect(0, 0, 1200, 800), {0, 0, 0, 80}},
        // An available area larger than the frame never gives negative insets.
        {QRect(100, 100, 800, 600), QRect(0, 0, 1000, 1000), {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(insetsBetween(c.frame, c.available), c.expected);
}

// ---- Desktops ----

TEST(Spaces, SnapshotNumbersTheSharedDesktopsFromOne) {
    const SpacesSnapshot snapshot = spacesOf(WorkspaceInfo{3, 1});
    EXPECT_EQ(snapshot.desktops,
              (std::vector<DesktopSpace>{
                  {0, 1, QString(), false}, {1, 2, QString(), true}, {2, 3, QString(), false}}));
    EXPECT_EQ(snapshot.everySpaceID, (std::vector<quint64>{0, 1, 2}));
    EXPECT_EQ(snapshot.activeByDisplay, (std::map<QString, quint64>{{QString(), 1}}));
    EXPECT_EQ(spacesOf(std::nullopt), SpacesSnapshot{});
}

TEST(Spaces, TargetsAreTheDisplaysDesktopsWithTheChosenNumbers) {
    SpacesSnapshot perDisplay;
    perDisplay.desktops = {
        {10, 1, "A", true}, {11, 2, "A", false}, {20, 1, "B", true}, {21, 2, "B", false}};
    const SpacesSnapshot shared = spacesOf(WorkspaceInfo{3, 0});
    struct Case {
        const char* name;
        const SpacesSnapshot& snapshot;
        std::set<int> numbers;
        std::optional<QString> display;
        std::set<quint64> expected;
    };
    const std::vector<Case> cases = {
        {"second desktop of B", perDisplay, {2}, QStringLiteral("B"), {21}},
        {"unknown display: every display", perDisplay, {2}, QStringLiteral("C"), {11, 21}},
        {"no display: every display", perDisplay, {1}, std::nullopt, {10, 20}},
        {"shared desktops ignore the display", shared, {2, 3}, QStringLiteral("HDMI-1"), {1, 2}},
        {"numbers beyond the desktops", shared, {5}, std::nullopt, {}},
        {"empty selection", shared, {}, std::nullopt, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pinTargets(c.snapshot, c.numbers, c.display), c.expected) << c.name;
}

TEST(SpacesManager, ShowsAWindowOnlyWhileAChosenDesktopIsInView) {
    struct Case {
        const char* name;
        std::optional<WorkspaceInfo> info;
        std::optional<std::set<int>> desktops;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"every desktop", WorkspaceInfo{3, 0}, std::nullopt, true},
        {"empty set means every desktop", WorkspaceInfo{3, 0}, std::set<int>{}, true},
        {"desktop 2 while 1 is in view", WorkspaceInfo{3, 0}, std::set<int>{2}, false},
        {"desktop 2 while 2 is in view", WorkspaceInfo{3, 1}, std::set<int>{2}, true},
        {"desktops 1 and 3 while 2 is in view", WorkspaceInfo{3, 1}, std::set<int>{1, 3}, false},
        {"a number beyond the desktops", WorkspaceInfo{3, 0}, std::set<int>{5}, true},
        {"no desktops published", std::nullopt, std::set<int>{2}, true},
    };
    for (const Case& c : cases) {
        FakeWorkspaces source;
        source.info = c.info;
        SpacesManager spaces(source);
        QWindow window;
        spaces.pin(window, c.desktops, std::nullopt);
        EXPECT_EQ(window.isVisible(), c.shown) << c.name;
    }
}

TEST(SpacesManager, FollowsDesktopChangesWithTheLatestPin) {
    FakeWorkspaces source;
    source.info = WorkspaceInfo{3, 0};
    SpacesManager spaces(source);
    int told = 0;
    QObject::connect(&spaces, &SpacesManager::desktopsChanged, [&] { ++told; });
    QWindow window;

    spaces.pin(window, std::set<int>{2}, std::nullopt);
    EXPECT_FALSE(window.isVisible());
    spaces.pin(window, std::set<int>{1}, std::nullopt);  // overrides the first
    EXPECT_TRUE(window.isVisible());
    source.set(WorkspaceInfo{3, 1});
    EXPECT_FALSE(window.isVisible());
    source.set(WorkspaceInfo{3, 0});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(told, 2);

    // Fewer desktops than the chosen number: every desktop.
    spaces.pin(window, std::set<int>{3}, std::nullopt);
    EXPECT_FALSE(window.isVisible());
    source.set(WorkspaceInfo{2, 0});
    EXPECT_TRUE(window.isVisible());

    // A window gone since its pin is forgotten.
    auto gone = std::make_unique<QWindow>();
    spaces.pin(*gone, std::set<int>{1}, std::nullopt);
    gone.reset();
    source.set(WorkspaceInfo{3, 2});
    EXPECT_TRUE(window.isVisible());
}

// ---- Drawing ----

class RecordingPainter final : public WallpaperPainter {
public:
    void paint(QPainter& painter, const QRect& dirty, const QSize& size, qreal ratio) override {
        rects.push_back(dirty);
        lastSize = size;
        lastRatio = ratio;
        if (fill.isValid())
            painter.fillRect(dirty, fill);
    }
    bool isSeeThrough() const override { return seeThrough; }

    std::vector<QRect> rects;
    QSize lastSize;
    qreal lastRatio = 0;
    QColor fill;
    bool seeThrough = false;
};

struct WindowUnderTest {
    explicit WindowUnderTest(DesktopWindow::Options options = {}) {
        QScreen* screen = QGuiApplication::primaryScreen();
        window = std::make_unique<DesktopWindow>(
            *screen, options, nullptr, [this](QScreen&, DesktopWindow&) {
                auto made = std::make_unique<RecordingPainter>();
                painter = made.get();
                return made;
            });
    }
    bool showAndWaitForFirstPaint() {
        window->show();
        return eventually([&] { return window->isExposed() && !painter->rects.empty(); });
    }
    QColor pixel(QPoint at) const {
        const QImage image = window->screen()
                                 ->grabWindow(window->winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        const qreal ratio = image.devicePixelRatio();
        return image.pixelColor(QPoint(qRound(at.x() * ratio), qRound(at.y() * ratio)));
    }
    std::unique_ptr<DesktopWindow> window;
    RecordingPainter* painter = nullptr;
};

TEST(DesktopWindow, CoversItsScreenAndNeverTakesInput) {
    WindowUnderTest w;
    const QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(w.window->geometry(), screen->geometry());
    EXPECT_EQ(w.window->targetScreen(), screen);
    const Qt::WindowFlags flags = w.window->flags();
    for (Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::BypassWindowManagerHint,
                                Qt::WindowDoesNotAcceptFocus, Qt::WindowTransparentForInput}) {
        EXPECT_TRUE(flags.testFlag(flag)) << int(flag);
    }
}

TEST(DesktopWindow, RepaintsOnlyWhatWasMarkedDirty) {
    WindowUnderTest w;
    ASSERT_TRUE(w.showAndWaitForFirstPaint());
    EXPECT_EQ(w.painter->rects, (std::vector<QRect>{QRect(QPoint(0, 0), w.window->size())}));
    EXPECT_EQ(w.painter->lastSize, w.window->size());
    EXPECT_EQ(w.painter->lastRatio, w.window->devicePixelRatio());

    w.painter->rects.clear();
    w.window->markDirty(QRect(10, 20, 30, 40));
    w.window->markDirty(QRect(10, 20, 5, 5));  // within the first: one paint
    ASSERT_TRUE(eventually([&] { return !w.painter->rects.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.painter->rects, (std::vector<QRect>{QRect(10, 20, 30, 40)}));

    // Outside the window nothing is drawn.
    w.painter->rects.clear();
    w.window->markDirty(QRect(-50, -50, 20, 20));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.painter->rects.empty());
}

TEST(DesktopWindow, BackdropIsTheFallbackColourWhenThereIsNoDesktopPicture) {
    DesktopWindow::Options options;
    options.fallback = QColor(0x12, 0x34, 0x56);
    WindowUnderTest w(options);
    w.painter->seeThrough = true;
    ASSERT_TRUE(w.showAndWaitForFirstPaint());
    EXPECT_EQ(w.pixel(QPoint(50, 50)), QColor(0x12, 0x34, 0x56));

    // What the painter draws lies over it.
    w.painter->fill = Qt::green;
    w.window->markDirty(QRect(40, 40, 20, 20));
    ASSERT_TRUE(eventually([&] { return w.pixel(QPoint(50, 50)) == QColor(Qt::green); }));
    EXPECT_EQ(w.pixel(QPoint(100, 100)), QColor(0x12, 0x34, 0x56));
}

TEST(DesktopWindow, DirtyMarksAndClosingWithARedrawPendingAreSafe) {
    WindowUnderTest w;
    w.window->markDirty(QRect(0, 0, 10, 10));  // before it is shown: kept for later
    ASSERT_TRUE(w.showAndWaitForFirstPaint());
    w.window->markAllDirty();
    w.window.reset();
    QCoreApplication::processEvents();
    SUCCEED();
}

// Paints as the scene does and keeps the areas it was asked for.
class CountingPainter final : public WallpaperPainter {
public:
    explicit CountingPainter(std::unique_ptr<WallpaperPainter> inner) : inner_(std::move(inner)) {}
    void paint(QPainter& painter, const QRect& dirty, const QSize& size, qreal ratio) override {
        rects.push_back(dirty);
        inner_->paint(painter, dirty, size, ratio);
    }
    bool isSeeThrough() const override { return inner_->isSeeThrough(); }
    std::vector<QRect> rects;

private:
    std::unique_ptr<WallpaperPainter> inner_;
};

void drainEvents() {
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
}

TEST(ScenePainter, ChangesWhileNobodySeesTheScreenAreDrawnWhenItIsSeenAgain) {
    test::TempDir home;
    DefaultsStore defaults(home.file(QStringLiteral("defaults.json")));
    NotificationBus bus;
    PreferencesStore preferences(defaults, bus, UnitSystem::metric);
    AppState state(QDateTime::currentDateTime());
    bool outOfSight = false;
    ScenePainter* scene = nullptr;
    CountingPainter* counting = nullptr;
    DesktopWindow window(
        *QGuiApplication::primaryScreen(), {}, nullptr, [&](QScreen&, DesktopWindow& w) {
            auto made = std::make_unique<ScenePainter>(
                w, state, preferences,
                [&] {
                    return WallpaperSources{state, preferences, IntegrationFacts{}, 0, {}};
                },
                [&] { return outOfSight; });
            scene = made.get();
            auto wrapped = std::make_unique<CountingPainter>(std::move(made));
            counting = wrapped.get();
            return wrapped;
        });
    window.show();
    ASSERT_TRUE(eventually([&] { return window.isExposed() && !counting->rects.empty(); }));
    const auto publishCpu = [&](double usage) {
        SystemLoad load;
        load.cpuUsage = usage;
        load.memoryTotalBytes = 16ull << 30;
        load.memoryUsedBytes = 4ull << 30;
        state.setLoad(load);
    };

    counting->rects.clear();
    publishCpu(0.42);
    ASSERT_TRUE(eventually([&] { return !counting->rects.empty(); }));

    drainEvents();
    counting->rects.clear();
    outOfSight = true;
    publishCpu(0.77);
    drainEvents();
    scene->sightChanged();  // still out of sight
    drainEvents();
    EXPECT_TRUE(counting->rects.empty());

    outOfSight = false;
    scene->sightChanged();
    ASSERT_TRUE(eventually([&] { return !counting->rects.empty(); }));
}

// ---- The set of windows ----

struct WindowsUnderTest {
    WindowsUnderTest()
        : defaults(home.file(QStringLiteral("defaults.json"))),
          preferences(defaults, bus, UnitSystem::metric),
          state(QDateTime::currentDateTime()),
          spaces(workspaces),
          identities(nullptr),
          windows(preferences, state, spaces, identities, nullptr,
                  [this](QScreen&, DesktopWindow&) {
                      ++painters;
                      return std::make_unique<RecordingPainter>();
                  }) {
        workspaces.info = WorkspaceInfo{3, 0};
        QObject::connect(&windows, &DesktopWindows::rebuilt, [this] { ++rebuilds; });
    }
    test::TempDir home;
    DefaultsStore defaults;
    NotificationBus bus;
    PreferencesStore preferences;
    AppState state;
    FakeWorkspaces workspaces;
    SpacesManager spaces;
    DisplayIdentities identities;
    DesktopWindows windows;
    int painters = 0;
    int rebuilds = 0;
};

TEST(DesktopWindows, RebuildWithTheSameDisplaysRefreshesInPlace) {
    WindowsUnderTest t;
    t.windows.rebuild();
    ASSERT_EQ(t.windows.windows().size(), 1u);
    const DesktopWindow* first = t.windows.windows().front().get();
    QScreen* screen = QGuiApplication::primaryScreen();
    // The offscreen screen has no name, so no persistent id either.
    ASSERT_TRUE(screen->name().isEmpty());
    EXPECT_EQ(t.windows.builtScreenIds(), QStringList{QStringLiteral("main")});
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(t.windows.primaryDesktopScreen(), screen);
    EXPECT_EQ(t.state.dockInsets(), insetsBetween(screen->geometry(), screen->availableGeometry()));

    t.windows.rebuild();
    // A chosen display that is not connected goes to the main screen: the same one.
    t.preferences.setDisplaySelection(DisplaySelection::screen(QStringLiteral("gone")));
    t.windows.rebuild();
    ASSERT_EQ(t.windows.windows().size(), 1u);
    EXPECT_EQ(t.windows.windows().front().get(), first);
    EXPECT_EQ(t.painters, 1);
    EXPECT_EQ(t.rebuilds, 3);
}

TEST(DesktopWindows, WindowlessRebuildsCloseTheWindowsAndStillTellThePets) {
    WindowsUnderTest t;
    t.windows.rebuild();
    ASSERT_EQ(t.windows.windows().size(), 1u);
    const DesktopWindow* shown = t.windows.windows().front().get();
    EXPECT_TRUE(shown->isVisible());

    t.windows.setWindowless(true);
    t.state.setDockInsets(EdgeInsets{1, 2, 3, 4});
    t.windows.rebuild();
    EXPECT_TRUE(t.windows.windows().empty());
    EXPECT_EQ(t.rebuilds, 2);
    QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(t.windows.primaryDesktopScreen(), screen);
    EXPECT_EQ(t.windows.screens(t.preferences.displaySelection()), std::vector<QScreen*>{screen});
    EXPECT_EQ(t.state.dockInsets(), insetsBetween(screen->geometry(), screen->availableGeometry()));

    t.windows.setWindowless(false);
    t.windows.rebuild();
    ASSERT_EQ(t.windows.windows().size(), 1u);
    EXPECT_TRUE(t.windows.windows().front()->isVisible());
    EXPECT_EQ(t.painters, 2);
}

TEST(DesktopWindows, RepinFollowsTheDesktopSelection) {
    WindowsUnderTest t;
    t.windows.rebuild();
    ASSERT_EQ(t.windows.windows().size(), 1u);
    const DesktopWindow& window = *t.windows.windows().front();
    t.preferences.setDesktopSelection(DesktopSelection::of({2}));
    t.windows.repin();
    EXPECT_FALSE(window.isVisible());
    t.workspaces.set(WorkspaceInfo{3, 1});
    EXPECT_TRUE(window.isVisible());
    t.preferences.setDesktopSelection(DesktopSelection::all());
    t.windows.repin();
    t.workspaces.set(WorkspaceInfo{3, 2});
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace tesk
