/*
 * Assembles the application's sampling engine on Linux. `forThisMachine` opens the system-bus
 * services and builds each platform source. The `Runtime` constructor then fills any missing idle
 * or frontmost source, merges the user's service addresses, and wires the stores, monitors,
 * snapshot and `SamplingCoordinator` together. Members are initialised in the header's declaration
 * order, so each reads only those declared above it and is destroyed before them. After
 * construction the runtime forwards application switches to the coordinator and keeps
 * `integrationFacts_` in step with the integrations store. It also offers one-shot sampling and
 * preference-file reloading to callers.
 */
#include "app/Runtime.h"

#include "monitors/BatteryMonitor.h"
#include "monitors/DesktopMonitor.h"
#include "monitors/DeviceBatteryMonitor.h"
#include "monitors/DiskUptimeMonitor.h"
#include "monitors/NetworkMonitor.h"
#include "monitors/SystemLoadMonitor.h"
#include "platform/BootClock.h"
#include "platform/DesktopEntryIndex.h"
#include "platform/Log.h"
#include "platform/NetworkManagerWifi.h"
#include "platform/UPowerClient.h"
#include "platform/X11FrontmostApp.h"
#include "platform/X11IdleSource.h"
#include "platform/X11InputTap.h"
#include "platform/XdgPaths.h"

#include <QDBusConnection>
#include <QLocale>
#include <QThread>

namespace tesk {

namespace {

// Without a usable source nobody is idle and no application is in front.
class NeverIdle final : public IdleSource {
public:
    double secondsSinceLastInput() override { return 0; }
};

// Replaces the caller's context endpoints with the ones already merged with the user's overrides,
// so the context services use the addresses the user set.
ContextServices::Options atAddresses(ContextServices::Options options,
                                     const ServiceAddresses& addresses) {
    options.endpoints = addresses.context;
    return options;
}

class NoFrontmostApp final : public FrontmostAppSource {
public:
    std::optional<FrontmostApp> frontmost() override { return std::nullopt; }
};

// Gives the coordinator raw pointers into `sources`, which keeps ownership; a source left null
// stays null here, and the coordinator skips sampling it.
CoordinatorMonitors monitorsOf(PlatformSources& sources, IdleSource& idle, ContextServices* context,
                               IntegrationFetcher* integrations, AppUsageMonitor& appUsage,
                               InputMonitor& input, ActivityMonitor& activity) {
    CoordinatorMonitors monitors{appUsage, input, activity, idle};
    monitors.systemLoad = sources.systemLoad.get();
    monitors.network = sources.network.get();
    monitors.battery = sources.battery.get();
    monitors.diskUptime = sources.diskUptime.get();
    monitors.deviceBatteries = sources.deviceBatteries.get();
    monitors.desktop = sources.desktop.get();
    monitors.context = context;
    monitors.integrations = integrations;
    return monitors;
}

// A connection counts as a ready provider only when it is both enabled and ready by the store; the
// attribution set collects every connection whose attribution flag is off, enabled or not.
IntegrationFacts factsOf(const IntegrationsStore& store) {
    IntegrationFacts facts;
    facts.quoteEnabled = store.quoteEnabled();
    facts.hasCustomEndpoint = !store.customAPIs().empty();
    for (const IntegrationConnection& connection : store.connections()) {
        if (connection.enabled && store.isReady(connection))
            facts.readyProviders.insert(connection.provider);
        if (!connection.showAhrefsAttribution)
            facts.ahrefsAttributionHidden.insert(connection.id);
    }
    return facts;
}

// The runtime's monitors dereference the idle and frontmost sources, so a null one is replaced
// here; the input tap and the vitals sources may stay null.
PlatformSources completed(PlatformSources sources) {
    if (!sources.idle)
        sources.idle = std::make_unique<NeverIdle>();
    if (!sources.frontmost)
        sources.frontmost = std::make_unique<NoFrontmostApp>();
    return sources;
}

}  // namespace

// The system services the vitals read: the boot clock, UPower and
// NetworkManager on the system bus (absent services just give no answers).
struct LinuxBackends {
    SystemBootClock bootClock;
    UPowerClient upower{QDBusConnection::systemBus()};
    NetworkManagerWifi wifi{QDBusConnection::systemBus()};
};

PlatformSources PlatformSources::forThisMachine(bool x11, double pixelRatio) {
    // Held by a shared pointer so that `sources.backends` can own it as `shared_ptr<void>`; the
    // network, battery, disk and device monitors keep pointers or references into it, valid as
    // long as the sources are kept.
    auto backends = std::make_shared<LinuxBackends>();
    PlatformSources sources;
    // Without X11 the idle, input tap and frontmost sources stay null; `completed` later fills in
    // idle and frontmost, but the tap stays null.
    if (x11) {
        sources.idle = std::make_unique<X11IdleSource>();
        sources.inputTap = std::make_unique<X11InputTap>(QString(), pixelRatio);
        sources.frontmost = std::make_unique<X11FrontmostApp>(
            DesktopEntryIndex(DesktopEntryIndex::applicationFolders(), QLocale().name()));
    }
    sources.desktop = std::make_unique<DesktopMonitor>(DesktopMonitor::userDesktopFolder());
    sources.systemLoad = std::make_unique<SystemLoadMonitor>();
    sources.network = std::make_unique<NetworkMonitor>(QStringLiteral("/sys"), backends->bootClock,
                                                       &backends->wifi);
    sources.battery = std::make_unique<BatteryMonitor>(&backends->upower);
    sources.diskUptime =
        std::make_unique<DiskUptimeMonitor>(QStringLiteral("/"), backends->bootClock);
    sources.deviceBatteries = std::make_unique<DeviceBatteryMonitor>(&backends->upower);
    sources.backends = std::move(backends);
    return sources;
}

// `addresses_` reads `defaults_`. `sources_` must be completed before `appUsage_` and `idle_`
// dereference its frontmost and idle sources. `coordinator_` comes last because it reads the
// state, the usage store and every monitor. The context endpoints, or default ones when `context`
// is empty, are merged with the user's overrides before `context_` is built with them.
Runtime::Runtime(PlatformSources sources, std::optional<ContextServices::Options> context,
                 DesktopNotifier* notifier)
    : defaults_(xdg::defaultsFile()),
      addresses_(withUserAddresses(
          defaults_, {context ? context->endpoints : Endpoints{}, IntegrationEndpoints{}})),
      preferences_(defaults_, bus_, unitSystemForLocale(QLocale()), notifier),
      integrations_(defaults_, bus_, secrets_),
      usage_(UsageStore::openInFolder(xdg::dataFolder())),
      sources_(completed(std::move(sources))),
      context_(context ? std::make_unique<ContextServices>(
                             defaults_, clock_, atAddresses(std::move(*context), addresses_))
                       : nullptr),
      appUsage_(*sources_.frontmost, clock_),
      activity_(clock_),
      input_(clock_, sources_.inputTap.get(), &bootClock_),
      idle_(input_, *sources_.idle, bootClock_),
      state_(clock_.now()),
      integrationFetcher_(context_ ? makeIntegrationFetcher() : nullptr),
      coordinator_(state_, clock_, *usage_, preferences_, bus_,
                   monitorsOf(sources_, idle_, context_.get(), integrationFetcher_.get(), appUsage_,
                              input_, activity_)),
      notifier_(notifier) {
    // Hands the input monitor the reason no tap exists, if the caller set one.
    input_.setNotCounted(sources_.inputNotCounted);
    sources_.frontmost->setActivationCallback([this](const QString& bundleID) {
        appUsage_.noteActivation(bundleID);
        // Queued: the source reports activations from inside its own
        // reads, which a count of time may be making right now.
        QMetaObject::invokeMethod(&coordinator_, &SamplingCoordinator::onActivation,
                                  Qt::QueuedConnection);
    });
    // Computed once here because the connection below only reacts to later changes; giving
    // `integrations_` as the context object ends the connection together with the store.
    integrationFacts_ = factsOf(integrations_);
    QObject::connect(&integrations_, &IntegrationsStore::changed, &integrations_,
                     [this] { integrationFacts_ = factsOf(integrations_); });
}

Runtime::~Runtime() = default;

// On a fetcher's worker thread. A key the keyring cannot give is told in the
// log: the connection is then left out of that fetch.
std::optional<QString> Runtime::readSecret(const QUuid& id) {
    KeychainRead read = integrations_.secret(id);
    if (read.error) {
        logLine(integrationsLog(),
                QStringLiteral("the key of connection %1 could not be read: %2")
                    .arg(id.toString(QUuid::WithoutBraces), read.error->message));
    }
    return read.secret;
}

// Fetches for the store's connections; the keys are read on the fetcher's
// worker threads.
std::unique_ptr<IntegrationFetcher> Runtime::makeIntegrationFetcher() {
    // Each lambda captures `this` and asks the store when called, so every fetch sees the
    // connections, readiness and custom APIs as they are at that moment.
    IntegrationInputs inputs{[this] { return integrations_.connections(); },
                             [this](const IntegrationConnection& connection) {
                                 return integrations_.isReady(connection);
                             },
                             [this] { return integrations_.customAPIs(); },
                             [this](const QUuid& id) { return readSecret(id); }};
    return std::make_unique<IntegrationFetcher>(state_, std::move(inputs), addresses_.integrations,
                                                clock_);
}

void Runtime::followPreferencesFile() {
    // A second call keeps the existing follower, so the `keysChanged` connection is made only
    // once.
    if (fileFollower_)
        return;
    fileFollower_ = std::make_unique<PreferencesFileFollower>(defaults_, preferences_, notifier_);
    QObject::connect(fileFollower_.get(), &PreferencesFileFollower::keysChanged, &integrations_,
                     &IntegrationsStore::reload);
}

void Runtime::readPreferencesFileNow() {
    const DefaultsReload result = defaults_.reload();
    if (fileFollower_) {
        // Only one path handles a reload: the follower's when it exists, otherwise the two stores
        // directly, preferences before integrations.
        fileFollower_->apply(result);
        return;
    }
    preferences_.reload(result.changedKeys);
    integrations_.reload(result.changedKeys);
}

void Runtime::sampleOnce(int intervalMs) {
    // The slow tick runs first so the battery is in the snapshot before the medium tick reads it;
    // that tick skips load and network while running on battery and idle. The sleep blocks the
    // calling thread for `intervalMs`, giving the rate-based readings a span between the two
    // medium ticks.
    coordinator_.slowTick();
    coordinator_.mediumTick();
    QThread::msleep(intervalMs);
    coordinator_.mediumTick();
}

}  // namespace tesk
