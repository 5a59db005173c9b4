// links: tesk_wallpaper
// Drawing the wallpaper with every local widget on: one full frame at
// 1920x1080 and at 3840x2160 (1920x1080 points at scale 2), the repaint
// when only the minute changes (only the clock's area is drawn again), and a
// tick that changes nothing visible, and a new sample of the machine's vitals.

#include "BenchMain.h"
#include "model/AppState.h"
#include "model/NotificationBus.h"
#include "platform/DefaultsStore.h"
#include "preferences/PreferencesStore.h"
#include "wallpaper/WallpaperRenderer.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

namespace {

using namespace tesk;

QDateTime at(int hour, int minute) {
    return QDateTime(QDate(2026, 3, 11), QTime(hour, minute));
}

struct Day {
    QTemporaryDir dir;
    DefaultsStore defaults{dir.filePath(QStringLiteral("defaults.json"))};
    NotificationBus bus;
    PreferencesStore prefs{defaults, bus, UnitSystem::metric};
    AppState state{at(10, 15)};
    WeatherDescriber describe = [](int, bool) {
        return WeatherCondition{QStringLiteral("Partly cloudy"), QStringLiteral("cloud.sun.fill")};
    };

    // With `everyWidget` every local widget is on, otherwise those on by default.
    explicit Day(bool everyWidget = true) {
        if (everyWidget) {
            for (const WidgetKind kind : renderOrder())
                prefs.set(kind, WidgetPlacement::always);
        }
        std::vector<AppUsage> apps;
        for (int i = 0; i < 50; ++i)
            apps.push_back({QString::number(i), QStringLiteral("Application %1").arg(i),
                            10000.0 - i * 150, std::nullopt});
        state.setRankedApps(apps);
        state.setCurrentAppName(QStringLiteral("Application 0"));
        state.setRhythm({46, 12000, 800, 312.5, 40, {}});
        ActivitySummary activity;
        activity.activeSeconds = 5 * 3600;
        activity.machineOnSeconds = 6 * 3600;
        activity.appSwitches = 142;
        state.setActivity(activity);
        state.setLoad({0.23, 8'000'000'000, 16'000'000'000, 0.5});
        state.setDisk({120'000'000'000, 500'000'000'000});
        state.setNetwork({2000, 1'572'864, QStringLiteral("Home")});
        state.setUptimeSeconds(200000);
        state.setWeather(WeatherInfo{21.4, 20.0, 2, true, QStringLiteral("Lisbon"), {}});
        state.setCalendar({at(11, 30), QStringLiteral("Design review"), 3, 75});
        DesktopSummary desktop;
        desktop.available = true;
        desktop.totalItems = 14;
        desktop.counts = {3, 4, 5, 0, 0, 2, 0};
        state.setDesktop(desktop);
        state.setQuote(QuoteInfo{QStringLiteral("The best way to predict the future is to invent "
                                                "it."),
                                 QStringLiteral("Alan Kay")});
        state.setReminders({2, 1, {QStringLiteral("Send the invoice")}, at(9, 0)});
        state.setDeviceBatteries({{QStringLiteral("AirPods Pro"), 64}});
        state.setAirQuality(AirQualityInfo{42, {}});
        state.setOnThisDay(OnThisDayInfo{QStringLiteral("1969"),
                                         QStringLiteral("The first test flight of the Concorde.")});
        state.setIss(ISSInfo{QStringLiteral("the South Atlantic"), 4200, 418});
        prefs.setCountdowns(
            {{QUuid::createUuid(), QStringLiteral("Trip"),
              QDateTime(QDate(2026, 4, 2), QTime(9, 0)), CountdownRecurrence::none}});
    }

    WallpaperSources sources() const { return {state, prefs, {}, 4 * 3600, describe}; }
};

void BM_FullFrame(benchmark::State& s) {
    Day day;
    const qreal scale = static_cast<qreal>(s.range(0));
    for (auto _ : s) {
        QImage image = renderWallpaper(day.sources(), QSize(1920, 1080), scale);
        benchmark::DoNotOptimize(image.constBits());
    }
    s.SetLabel(scale == 1 ? "1920x1080" : "3840x2160 at scale 2");
}
BENCHMARK(BM_FullFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A scene drawn whole into an image of 1920x1080 points at the benchmark's
// scale, then repainted where each update says, counting the repainted points.
class PaintedScene {
public:
    PaintedScene(benchmark::State& s, const WallpaperSources& sources)
        : state_(s),
          scale_(static_cast<qreal>(s.range(0))),
          image_(QSize(1920, 1080) * scale_, QImage::Format_ARGB32_Premultiplied) {
        image_.setDevicePixelRatio(scale_);
        repaint(sources);
        repaintedPoints_ = 0;
    }

    ~PaintedScene() {
        state_.counters["repainted_points"] = benchmark::Counter(
            static_cast<double>(repaintedPoints_), benchmark::Counter::kAvgIterations);
        state_.SetLabel(scale_ == 1 ? "1920x1080" : "3840x2160 at scale 2");
    }

    void repaint(const WallpaperSources& sources,
                 const WallpaperScene::ChangedFields* changed = nullptr) {
        const QRegion dirty = scene_.update(sources, QSizeF(1920, 1080), changed);
        if (dirty.isEmpty())
            return;
        QPainter painter(&image_);
        scene_.paint(painter, dirty);
        for (const QRect& r : dirty)
            repaintedPoints_ += qint64(r.width()) * r.height();
    }

private:
    benchmark::State& state_;
    qreal scale_;
    QImage image_;
    WallpaperScene scene_;
    qint64 repaintedPoints_ = 0;
};

// The repaint when the minute changes: between two minutes over and over
// (`cycle` 2), or through every minute of the day (1440), whose texts and
// shadows no cache keeps.
void minuteChanges(benchmark::State& s, int cycle) {
    Day day;
    PaintedScene painted(s, day.sources());
    const int first = 10 * 60 + 15;
    int step = 0;
    for (auto _ : s) {
        step = (step + 1) % cycle;
        const int minute = (first + step) % (24 * 60);
        day.state.setNow(at(minute / 60, minute % 60));
        painted.repaint(day.sources());
    }
}

void BM_MinuteChange(benchmark::State& s) {
    minuteChanges(s, 2);
}
BENCHMARK(BM_MinuteChange)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_EveryMinuteOfTheDay(benchmark::State& s) {
    minuteChanges(s, 24 * 60);
}
BENCHMARK(BM_EveryMinuteOfTheDay)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A tick that changes nothing on the wallpaper: every widget is rebuilt and
// compared, nothing is repainted.
void BM_UnchangedTick(benchmark::State& s) {
    Day day;
    WallpaperScene scene;
    scene.update(day.sources(), QSizeF(1920, 1080));
    for (auto _ : s) {
        const QRegion dirty = scene.update(day.sources(), QSizeF(1920, 1080));
        benchmark::DoNotOptimize(dirty.isEmpty());
    }
}
BENCHMARK(BM_UnchangedTick)->Unit(benchmark::kMicrosecond);

// A new sample of the machine's vitals, as the running app publishes one every
// few seconds, into a wallpaper showing the default widgets: the update and
// the repaint of what changed. With `visible` false the new values round to
// the texts already drawn.
void vitalsSamples(benchmark::State& s, bool visible) {
    Day day(false);
    // Visible samples move the load by whole percents and the download by
    // 100 KiB/s, hidden ones by less than what their texts round away.
    const auto publish = [&](int sample) {
        const double step = visible ? 0.01 : 0.0001;
        day.state.setLoad({0.20 + step * sample, 8'000'000'000 + 1'000'000 * std::uint64_t(sample),
                           16'000'000'000, 0.5});
        day.state.setNetwork({2000.0 + sample, 1'572'864.0 + (visible ? 102'400 : 1) * sample,
                              QStringLiteral("Home")});
    };
    publish(0);
    PaintedScene painted(s, day.sources());
    const WallpaperScene::ChangedFields changed{AppState::Field::load, AppState::Field::network};
    int sample = 0;
    for (auto _ : s) {
        sample = (sample + 1) % 40;
        publish(sample);
        painted.repaint(day.sources(), &changed);
    }
}

void BM_VitalsSample(benchmark::State& s) {
    vitalsSamples(s, true);
}
BENCHMARK(BM_VitalsSample)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_VitalsSampleSameTexts(benchmark::State& s) {
    vitalsSamples(s, false);
}
BENCHMARK(BM_VitalsSampleSameTexts)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    tesk::bench::drawOffscreenUnlessTold();
    QGuiApplication app(argc, argv);
    return tesk::bench::runBenchmarks(argc, argv);
}
