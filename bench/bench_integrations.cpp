// links: tesk_wallpaper
// The main thread's share of a fetch of the connected services: the results
// of 20 connections (10 Stripe accounts, 10 GitHub users with a year's
// contribution graph) and 10 custom endpoints published in the snapshot, the
// scene brought up to date and the changed area drawn, at 1920x1080.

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

struct Results {
    std::vector<StripeStats> stripe;
    std::vector<GitHubStats> github;
    std::vector<CustomAPIResult> custom;
};

ContributionGraph yearOfContributions(int seed) {
    ContributionRow row;
    row.label = QStringLiteral("2026");
    for (int w = 0; w < 53; ++w) {
        std::vector<ContributionDay> week;
        for (int d = 0; d < 7; ++d) {
            const int count = (w * 7 + d + seed) % 9;
            week.push_back({count, count % 5});
            row.total += count;
        }
        row.weeks.push_back(std::move(week));
    }
    return {{row}, row.total};
}

// One fetch's results; `round` changes every figure.
Results results(int round, const QDateTime& now) {
    Results r;
    for (int i = 0; i < 10; ++i) {
        StripeStats s;
        s.connectionId = QUuid::createUuid();
        s.label = QStringLiteral("Shop %1").arg(i);
        s.todayRevenueCents = 124050 + round * 100 + i;
        s.todayPayments = 18 + round;
        s.mrrCents = 1285000 + round;
        s.activeSubscriptions = 214;
        s.availableCents = 532075;
        s.updated = now;
        r.stripe.push_back(s);
        GitHubStats g;
        g.connectionId = QUuid::createUuid();
        g.label = QStringLiteral("Dev %1").arg(i);
        g.username = QStringLiteral("user%1").arg(i);
        g.followers = 1284 + round;
        g.totalStars = 3912 + i;
        g.contributions = yearOfContributions(round + i);
        g.updated = now;
        r.github.push_back(g);
        CustomAPIResult c;
        c.id = QUuid::createUuid();
        c.name = QStringLiteral("Endpoint %1").arg(i);
        c.values = {{QUuid::createUuid(), QStringLiteral("Users"), QString::number(120 + round)},
                    {QUuid::createUuid(), QStringLiteral("Revenue"), QStringLiteral("4300.5")}};
        r.custom.push_back(c);
    }
    return r;
}

void BM_PublishTwentyConnections(benchmark::State& s) {
    QTemporaryDir dir;
    DefaultsStore defaults{dir.filePath(QStringLiteral("defaults.json"))};
    NotificationBus bus;
    PreferencesStore prefs{defaults, bus, UnitSystem::metric};
    const QDateTime now(QDate(2026, 3, 11), QTime(10, 15));
    AppState state{now};
    for (const WidgetKind kind :
         {WidgetKind::revenue, WidgetKind::github, WidgetKind::githubGraph, WidgetKind::customAPIs})
        prefs.set(kind, WidgetPlacement::always);
    const WeatherDescriber describe = [](int, bool) { return WeatherCondition{}; };
    const auto sources = [&] { return WallpaperSources{state, prefs, {}, 0, describe}; };
    const Results rounds[] = {results(0, now), results(1, now)};

    WallpaperScene scene;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        scene.paint(painter, scene.update(sources(), QSizeF(1920, 1080)));
    }
    const WallpaperScene::ChangedFields changed{
        AppState::Field::stripeStats, AppState::Field::githubStats, AppState::Field::customResults};
    int round = 0;
    for (auto _ : s) {
        s.PauseTiming();
        Results next = rounds[round++ % 2];
        s.ResumeTiming();
        state.setStripeStats(std::move(next.stripe));
        state.setGithubStats(std::move(next.github));
        state.setCustomResults(std::move(next.custom));
        const QRegion dirty = scene.update(sources(), QSizeF(1920, 1080), &changed);
        QPainter painter(&image);
        scene.paint(painter, dirty);
    }
}
BENCHMARK(BM_PublishTwentyConnections)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    tesk::bench::drawOffscreenUnlessTold();
    QGuiApplication app(argc, argv);
    return tesk::bench::runBenchmarks(argc, argv);
}
