// links: tesk_pet
#include "BenchMain.h"
#include "pet/PetArtist.h"
#include "pet/PetEngine.h"
#include "pet/PetSchedule.h"

#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QPainter>

namespace tesk {
namespace {

const QColor accent = QColor::fromRgbF(0.45f, 0.6f, 1.0f);

PetPose walkingPose(PetKind kind) {
    PetEngine engine(kind, std::make_unique<SeededRandom>(1));
    engine.setStage(0, 100000, 88);
    engine.setPosition(50000, true);
    engine.enter(PetBehavior::walk);
    for (int i = 0; i < 30; ++i)
        engine.step(1.0 / 24);
    return engine.pose();
}

// One frame update of the engine and the schedule's decision, as a pet view
// makes them 24 times a second while the pet walks.
void BM_EngineFrame(benchmark::State& state) {
    PetEngine engine(PetKind::rabbit, std::make_unique<SeededRandom>(1));
    PetSchedule schedule(engine);
    PetFrame frame;
    frame.kind = PetKind::rabbit;
    frame.maxX = 1800;
    for (auto _ : state) {
        frame.date += std::chrono::milliseconds(42);
        engine.update(frame);
        benchmark::DoNotOptimize(schedule.framesPerSecond());
    }
}
BENCHMARK(BM_EngineFrame);

// One frame of the medium pet drawn into its canvas, cleared first as a
// window's backing store would be; the argument is the device pixel ratio
// in tenths.
void BM_ArtistFrame(benchmark::State& state) {
    const double dpr = double(state.range(0)) / 10;
    const double height = 88;
    ArtistCache cache;
    const PetArtist& artist = cache.artist(PetKind::cat, accent);
    const PetPose pose = walkingPose(PetKind::cat);
    QImage canvas = renderPetCanvas(artist, pose, height, dpr);
    const QPointF origin(canvas.width() / 2.0 / dpr, PetCanvas::originYFactor * height);
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        artist.draw(painter, pose, origin, height);
    }
}
BENCHMARK(BM_ArtistFrame)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_ArtistCacheHit(benchmark::State& state) {
    ArtistCache cache;
    cache.artist(PetKind::dog, accent);
    for (auto _ : state)
        benchmark::DoNotOptimize(&cache.artist(PetKind::dog, accent));
}
BENCHMARK(BM_ArtistCacheHit);

// A change of accent: colours and the sleep glyph built again.
void BM_ArtistCacheRebuild(benchmark::State& state) {
    ArtistCache cache;
    const QColor other = QColor::fromRgbF(0.9f, 0.5f, 0.3f);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        benchmark::DoNotOptimize(&cache.artist(PetKind::dog, flip ? accent : other));
    }
}
BENCHMARK(BM_ArtistCacheRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk

int main(int argc, char** argv) {
    // The sleep letter needs fonts, which need a GUI application.
    tesk::bench::drawOffscreenUnlessTold();
    QGuiApplication app(argc, argv);
    return tesk::bench::runBenchmarks(argc, argv);
}
