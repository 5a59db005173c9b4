#pragma once

#include "app/ContextServices.h"
#include "app/IntegrationFetcher.h"
#include "app/SamplingCoordinator.h"
#include "app/ServiceAddresses.h"
#include "integrations/IntegrationsStore.h"
#include "model/AppState.h"
#include "model/NotificationBus.h"
#include "monitors/ActivityMonitor.h"
#include "monitors/AppUsageMonitor.h"
#include "monitors/InputMonitor.h"
#include "monitors/Sources.h"
#include "platform/BootClock.h"
#include "platform/DefaultsStore.h"
#include "platform/SecretServiceKeychain.h"
#include "preferences/PreferencesFileFollower.h"
#include "preferences/PreferencesStore.h"
#include "seams/Clock.h"
#include "seams/DesktopNotifier.h"
#include "seams/FrontmostAppSource.h"
#include "seams/IdleSource.h"
#include "storage/UsageStore.h"
#include "wallpaper/WidgetCatalog.h"

#include <memory>
#include <optional>

namespace tesk {

// The platform sources the runtime samples through. Those left null are not
// available here; their snapshot fields keep their values.
struct PlatformSources {
    // Services the sources read through, owned here so they outlive them.
    std::shared_ptr<void> backends;
    std::unique_ptr<IdleSource> idle;
    std::unique_ptr<FrontmostAppSource> frontmost;
    std::unique_ptr<InputTap> inputTap;
    std::unique_ptr<SystemLoadSource> systemLoad;
    std::unique_ptr<NetworkSource> network;
    std::unique_ptr<BatterySource> battery;
    std::unique_ptr<DiskUptimeSource> diskUptime;
    std::unique_ptr<DeviceBatterySource> deviceBatteries;
    std::unique_ptr<DesktopSource> desktop;
    // Where no input tap can exist, why (for the rhythm).
    QString inputNotCounted;

    // The Linux sources; the X11 ones only when `x11` is true. Pointer
    // positions are divided by `pixelRatio` to give logical points.
    static PlatformSources forThisMachine(bool x11, double pixelRatio = 1.0);
};

// Everything that samples and keeps the day, without any window: the stores,
// the monitors, the snapshot and the coordinator, built in that order.
class Runtime {
public:
    // `context` null: no location, weather, daily content, calendar or focus.
    // Problems with the stored preferences reach `notifier` too, when given.
    explicit Runtime(PlatformSources sources,
                     std::optional<ContextServices::Options> context = ContextServices::Options{},
                     DesktopNotifier* notifier = nullptr);
    ~Runtime();

    const Clock& clock() const { return clock_; }
    DefaultsStore& defaults() { return defaults_; }
    NotificationBus& bus() { return bus_; }
    PreferencesStore& preferences() { return preferences_; }
    IntegrationsStore& integrations() { return integrations_; }
    // What the wallpaper and the settings need to know of the connections,
    // kept up to date with the store.
    const IntegrationFacts& integrationFacts() const { return integrationFacts_; }
    AppState& state() { return state_; }
    SamplingCoordinator& coordinator() { return coordinator_; }
    AppUsageMonitor& appUsage() { return appUsage_; }
    // Null when the runtime was made without the day's context.
    ContextServices* context() { return context_.get(); }
    // The integrations' services, at the addresses the user may have set.
    const IntegrationEndpoints& integrationEndpoints() const { return addresses_.integrations; }

    // From now on an edit of the preferences file by hand is applied as soon
    // as it settles.
    void followPreferencesFile();
    // Takes in at once what another program wrote into the preferences file.
    void readPreferencesFileNow();

    // One reading of everything without starting the timers or saving: the
    // vitals are read twice, `interval` apart, so that rates can be told.
    void sampleOnce(int intervalMs);

private:
    std::unique_ptr<IntegrationFetcher> makeIntegrationFetcher();
    std::optional<QString> readSecret(const QUuid& id);

    SystemClock systemClock_;
    // The coordinator's ticks hold it, so each tick reads the time once.
    TickClock clock_{systemClock_};
    DefaultsStore defaults_;
    ServiceAddresses addresses_;
    NotificationBus bus_;
    PreferencesStore preferences_;
    SecretServiceKeychain keychain_{IntegrationSecrets::service};
    SecretServiceKeychain legacyKeychain_{IntegrationSecrets::legacyService};
    IntegrationSecrets secrets_{keychain_, legacyKeychain_};
    IntegrationsStore integrations_;
    IntegrationFacts integrationFacts_;
    std::unique_ptr<UsageStore> usage_;
    PlatformSources sources_;
    std::unique_ptr<ContextServices> context_;
    AppUsageMonitor appUsage_;
    ActivityMonitor activity_;
    SystemBootClock bootClock_;
    InputMonitor input_;
    IdleFromInput idle_;
    AppState state_;
    std::unique_ptr<IntegrationFetcher> integrationFetcher_;
    SamplingCoordinator coordinator_;
    DesktopNotifier* notifier_;
    std::unique_ptr<PreferencesFileFollower> fileFollower_;
};

}  // namespace tesk
