#include "app/Runtime.h"

#include "platform/X11IdleSource.h"
#include "platform/XdgPaths.h"

#include <QLocale>
#include <QThread>

namespace tesk {

namespace {

// Without a usable source nobody is idle and no application is in front.
class NeverIdle final : public IdleSource {
public:
    double secondsSinceLastInput() override { return 0; }
};

class NoFrontmostApp final : public FrontmostAppSource {
public:
    std::optional<FrontmostApp> frontmost() override { return std::nullopt; }
};

CoordinatorMonitors monitorsOf(PlatformSources& sources, AppUsageMonitor& appUsage,
                               InputMonitor& input, ActivityMonitor& activity) {
    CoordinatorMonitors monitors{appUsage, input, activity, *sources.idle};
    monitors.systemLoad = sources.systemLoad.get();
    monitors.network = sources.network.get();
    monitors.battery = sources.battery.get();
    monitors.diskUptime = sources.diskUptime.get();
    return monitors;
}

PlatformSources completed(PlatformSources sources) {
    if (!sources.idle)
        sources.idle = std::make_unique<NeverIdle>();
    if (!sources.frontmost)
        sources.frontmost = std::make_unique<NoFrontmostApp>();
    return sources;
}

}  // namespace

PlatformSources PlatformSources::forThisMachine(bool x11) {
    PlatformSources sources;
    if (x11)
        sources.idle = std::make_unique<X11IdleSource>();
    return sources;
}

Runtime::Runtime(PlatformSources sources)
    : defaults_(xdg::defaultsFile()),
      preferences_(defaults_, bus_, unitSystemForLocale(QLocale())),
      usage_(UsageStore::openInFolder(xdg::dataFolder())),
      sources_(completed(std::move(sources))),
      appUsage_(*sources_.frontmost, clock_),
      activity_(clock_),
      input_(clock_, sources_.inputTap.get()),
      state_(clock_.now()),
      coordinator_(state_, clock_, *usage_, preferences_, bus_,
                   monitorsOf(sources_, appUsage_, input_, activity_)) {}

Runtime::~Runtime() = default;

void Runtime::sampleOnce(int intervalMs) {
    coordinator_.slowTick();
    coordinator_.mediumTick();
    QThread::msleep(intervalMs);
    coordinator_.fastTick();
    coordinator_.mediumTick();
}

}  // namespace tesk
