// links: tesk_context
// What the slow tick costs the main thread with every context widget on: the
// sun, and issuing the weather, air-quality, history and space-station
// fetches. The requests themselves run on worker threads (here against a
// closed local port, so they end at once) and are not measured.

#include "BenchMain.h"
#include "context/AirQualityService.h"
#include "context/ISSService.h"
#include "context/OnThisDayService.h"
#include "context/SolarCalculator.h"
#include "context/WeatherService.h"
#include "context/WebClient.h"
#include "seams/Clock.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>

namespace {

using namespace tesk;

const Coordinate here{52.52, 13.405};

void BM_SolarCalculator(benchmark::State& state) {
    const QDateTime now = QDateTime::currentDateTime();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (auto _ : state)
        benchmark::DoNotOptimize(SolarCalculator::solar(here, now, zone));
}
BENCHMARK(BM_SolarCalculator);

void BM_SlowTickContextIssue(benchmark::State& state) {
    // Port 9 (discard) on the loopback interface: refused at once.
    WebClient web(Endpoints::allAt(QStringLiteral("http://127.0.0.1:9")));
    SystemClock clock;
    WeatherService weather(web, clock);
    AirQualityService airQuality(web, clock);
    OnThisDayService onThisDay(web, clock);
    ISSService iss(web);
    int answers = 0;
    for (auto _ : state) {
        onThisDay.fetch([&](auto) { ++answers; });
        iss.fetch(here, [&](auto) { ++answers; });
        weather.fetch(here, QStringLiteral("Berlin"), false, [&](auto) { ++answers; });
        benchmark::DoNotOptimize(SolarCalculator::solar(here, clock.now()));
        airQuality.fetch(here, [&](auto) { ++answers; });

        state.PauseTiming();
        web.waitForDone(10000);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["answers"] = answers;
}
BENCHMARK(BM_SlowTickContextIssue)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return tesk::bench::runBenchmarks(argc, argv);
}
