#include "platform/DrawingBackend.h"
#include "platform/WaylandClient.h"
#include "platform/WaylandProtocols.h"
#include "platform/WaylandShmBuffers.h"
#include "support/Eventually.h"
#include "support/HeadlessSway.h"
#include "support/VirtualPointer.h"
#include "wallpaper/LayerWallpaper.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <cstring>

namespace tesk {
namespace {

using test::eventually;
using test::HeadlessSway;

const QColor kWallpaper(0x20, 0x80, 0x40);
const QColor kLine(0xff, 0xff, 0xff);

// A plain wallpaper with a line half a point wide at x = 100 points: one
// device pixel at scale 2, where a picture drawn at scale 1 and enlarged
// would show two.
class PlainPainter : public WallpaperPainter {
public:
    void paint(QPainter& painter, const QRect& dirty, const QSize&, qreal) override {
        painter.fillRect(dirty, kWallpaper);
        painter.fillRect(QRectF(100, 0, 0.5, 400), kLine);
    }
    bool isSeeThrough() const override { return false; }
};

CanvasPainterFactory plainPainters() {
    return [](WallpaperCanvas&) { return std::make_unique<PlainPainter>(); };
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

// Sway's focused window, by app id; empty when none is focused.
QString focusedApp(HeadlessSway& sway) {
    std::function<QString(const QJsonObject&)> find = [&](const QJsonObject& node) -> QString {
        if (node.value(QStringLiteral("focused")).toBool())
            return node.value(QStringLiteral("app_id")).toString();
        for (const char* key : {"nodes", "floating_nodes"})
            for (const auto& child : node.value(QLatin1String(key)).toArray())
                if (QString app = find(child.toObject()); !app.isEmpty())
                    return app;
        return {};
    };
    return find(sway.message({QStringLiteral("-t"), QStringLiteral("get_tree")}).object());
}

// What the pointer of the client's seat enters.
struct PointerWatch {
    wl_pointer* pointer = nullptr;
    std::vector<wl_surface*> entered;

    static void capabilities(void* data, wl_seat* seat, std::uint32_t caps) {
        auto* watch = static_cast<PointerWatch*>(data);
        if ((caps & WL_SEAT_CAPABILITY_POINTER) && !watch->pointer) {
            watch->pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(watch->pointer, &kPointerListener, watch);
        }
    }
    static void seatName(void*, wl_seat*, const char*) {}
    static void enter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t,
                      wl_fixed_t) {
        static_cast<PointerWatch*>(data)->entered.push_back(surface);
    }
    static void leave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
    static void motion(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
    static void button(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t,
                       std::uint32_t) {}
    static void axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
    static void frame(void*, wl_pointer*) {}
    static void axisSource(void*, wl_pointer*, std::uint32_t) {}
    static void axisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
    static void axisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
    static void axisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

    static constexpr wl_seat_listener kSeatListener = {&capabilities, &seatName};
    static constexpr wl_pointer_listener kPointerListener = {
        &enter, &leave,      &motion,   &button,       &axis,
        &frame, &axisSource, &axisStop, &axisDiscrete, &axisValue120};
};

// A square of the background layer in the top left corner that takes the
// pointer, as any surface does unless it says otherwise.
struct InputSquare {
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    WaylandShmBuffers buffers;
    bool configured = false;

    explicit InputSquare(WaylandClient& client) : buffers(client.shm(), false) {
        surface = wl_compositor_create_surface(client.compositor());
        layer = zwlr_layer_shell_v1_get_layer_surface(client.layerShell(), surface, nullptr,
                                                      ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM, "test");
        zwlr_layer_surface_v1_add_listener(layer, &kListener, this);
        zwlr_layer_surface_v1_set_anchor(
            layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
        zwlr_layer_surface_v1_set_size(layer, 100, 100);
        wl_surface_commit(surface);
        client.roundtrip();
        buffers.resize(QSize(100, 100));
        std::memset(buffers.beginDrawing(), 0x80, std::size_t(buffers.stride()) * 100);
        wl_surface_attach(surface, buffers.finishDrawing(QRect(0, 0, 100, 100)), 0, 0);
        wl_surface_commit(surface);
        client.roundtrip();
    }
    ~InputSquare() {
        zwlr_layer_surface_v1_destroy(layer);
        wl_surface_destroy(surface);
    }
    static void configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                          std::uint32_t, std::uint32_t) {
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        static_cast<InputSquare*>(data)->configured = true;
    }
    static void closed(void*, zwlr_layer_surface_v1*) {}
    static constexpr zwlr_layer_surface_v1_listener kListener = {&configure, &closed};
};

class LayerWallpaperTest : public ::testing::Test {
protected:
    void SetUp() override {
        sway_ = std::make_unique<HeadlessSway>(HeadlessSway::Options{
            {640, 480},
            {QStringLiteral("for_window [app_id=\"foot\"] floating enable, resize set 200 150, "
                            "move position 0 0")}});
        if (!sway_->isReady())
            GTEST_SKIP() << "no headless sway here: " << sway_->problem().toStdString();
        ASSERT_TRUE(compositorOffersLayerShell(sway_->socket()));
        client_ = std::make_unique<WaylandClient>(sway_->socket());
        ASSERT_TRUE(client_->offersLayerShell());
        wallpaper_ = std::make_unique<LayerWallpaper>(*client_, plainPainters());
    }

    // True once `output` shows the wallpaper at `point`.
    bool showsWallpaper(const QString& output, QPoint point) {
        return eventually([&] {
            const QImage shot = sway_->shot(output);
            return !shot.isNull() && near(shot.pixelColor(point), kWallpaper);
        });
    }

    std::unique_ptr<HeadlessSway> sway_;
    std::unique_ptr<WaylandClient> client_;
    std::unique_ptr<LayerWallpaper> wallpaper_;
};

TEST_F(LayerWallpaperTest, CoversTheOutputBelowANormalWindowWithoutTakingItsFocus) {
    sway_->start(QStringLiteral("foot"),
                 {QStringLiteral("-o"), QStringLiteral("colors.background=ff0000")});
    ASSERT_TRUE(eventually([&] { return focusedApp(*sway_) == QLatin1String("foot"); }));
    wallpaper_->rebuild(DisplaySelection::all());

    ASSERT_TRUE(showsWallpaper(QStringLiteral("HEADLESS-1"), QPoint(400, 300)));
    const QImage shot = sway_->shot();
    EXPECT_TRUE(near(shot.pixelColor(20, 120), QColor(0xff, 0, 0)))
        << "the window stays above the wallpaper";
    EXPECT_TRUE(near(shot.pixelColor(639, 479), kWallpaper)) << "every edge is covered";
    EXPECT_EQ(focusedApp(*sway_), QStringLiteral("foot"));
}

// Sway 1.7's headless outputs cannot be disabled or unplugged, so an output
// that goes is seen here as one left out by the choice of display.
TEST_F(LayerWallpaperTest, LetsThePointerThroughToWhatLiesBeneath) {
    PointerWatch watch;
    wl_seat_add_listener(client_->seat(), &PointerWatch::kSeatListener, &watch);
    test::VirtualPointer device(sway_->socket(), QSize(640, 480));
    ASSERT_TRUE(device.isReady());
    ASSERT_TRUE(eventually([&] {
        client_->roundtrip();
        return watch.pointer != nullptr;
    }));
    wallpaper_->rebuild(DisplaySelection::all());
    ASSERT_TRUE(showsWallpaper(QStringLiteral("HEADLESS-1"), QPoint(400, 300)));
    InputSquare square(*client_);
    ASSERT_TRUE(square.configured);

    // The pointer reaches a surface that takes it, on the wallpaper or not...
    device.moveTo(QPoint(50, 50));
    client_->roundtrip();
    ASSERT_EQ(watch.entered, std::vector<wl_surface*>{square.surface});
    // ...and nothing of the wallpaper, moved over or clicked.
    device.moveTo(QPoint(400, 300));
    device.click();
    device.moveTo(QPoint(600, 20));
    client_->roundtrip();
    EXPECT_EQ(watch.entered, std::vector<wl_surface*>{square.surface});
}

TEST_F(LayerWallpaperTest, FollowsOutputsThatComeAndTheDisplayChosen) {
    wallpaper_->rebuild(DisplaySelection::all());
    ASSERT_TRUE(showsWallpaper(QStringLiteral("HEADLESS-1"), QPoint(10, 10)));

    ASSERT_TRUE(sway_->command(QStringLiteral("create_output")));
    ASSERT_TRUE(eventually([&] { return wallpaper_->windows().size() == 2; }));
    EXPECT_TRUE(showsWallpaper(QStringLiteral("HEADLESS-2"), QPoint(10, 10)));

    const auto outputs = client_->outputs();
    ASSERT_EQ(outputs.size(), 2u);
    wallpaper_->rebuild(DisplaySelection::screen(persistentIdOf(*outputs.front(), outputs)));
    ASSERT_EQ(wallpaper_->windows().size(), 1u);
    EXPECT_EQ(wallpaper_->windows().front()->surface().outputGlobal(), outputs.front()->global);
    EXPECT_TRUE(eventually([&] {
        const QImage second = sway_->shot(QStringLiteral("HEADLESS-2"));
        return !second.isNull() && !near(second.pixelColor(10, 10), kWallpaper);
    }));
}

TEST_F(LayerWallpaperTest, DrawsAtTheScaleOfAScaledOutput) {
    wallpaper_->rebuild(DisplaySelection::all());
    ASSERT_TRUE(sway_->command(QStringLiteral("output HEADLESS-1 scale 2")));
    ASSERT_TRUE(eventually([&] {
        return wallpaper_->windows().size() == 1 &&
               wallpaper_->windows().front()->surface().pixelSize() == QSize(640, 480) &&
               wallpaper_->windows().front()->surface().width() == 640;
    }));
    QImage shot;
    ASSERT_TRUE(eventually([&] {
        shot = sway_->shot();
        return shot.width() == 640 && near(shot.pixelColor(200, 10), kLine);
    }));
    EXPECT_TRUE(near(shot.pixelColor(199, 10), kWallpaper));
    EXPECT_TRUE(near(shot.pixelColor(201, 10), kWallpaper));
}

}  // namespace
}  // namespace tesk
