#pragma once

#include "app/Analytics.h"
#include "app/AppState.h"
#include "app/LaunchAtLogin.h"
#include "app/SamplingCoordinator.h"
#include "monitors/ActivityMonitor.h"
#include "monitors/AppUsageMonitor.h"
#include "monitors/InputMonitor.h"
#include "platform/Clock.h"
#include "platform/DefaultsStore.h"
#include "platform/NotificationBus.h"
#include "platform/X11IdleSource.h"
#include "settings/PreferencesStore.h"
#include "storage/UsageStore.h"

#include <QObject>
#include <memory>

class QSystemTrayIcon;
class QMenu;

namespace tesk {

class SingleInstance;

// Frontmost-application tracking on X11 arrives with the window monitors;
// until then no application is reported and no app time is counted.
class NoFrontmostApp final : public FrontmostAppSource {
public:
    std::optional<FrontmostApp> frontmost() override { return std::nullopt; }
};

// The running application: owns the snapshot, the stores, the monitors, the
// coordinator and the tray item, runs the start-up sequence and saves the
// day's totals on every way out.
class AppShell : public QObject {
    Q_OBJECT
public:
    explicit AppShell(SingleInstance& instance, QObject* parent = nullptr);
    ~AppShell() override;

    void start();
    void quit();

private:
    void createTray();
    void reopen();
    void applyLaunchAtLoginDefault();

    SystemClock clock_;
    DefaultsStore defaults_;
    NotificationBus bus_;
    PreferencesStore preferences_;
    std::unique_ptr<UsageStore> usage_;
    HttpEventClient eventClient_;
    Analytics analytics_;
    LaunchAtLogin launchAtLogin_;
    NoFrontmostApp frontmost_;
    X11IdleSource idle_;
    AppUsageMonitor appUsage_;
    ActivityMonitor activity_;
    InputMonitor input_;
    AppState state_;
    SamplingCoordinator coordinator_;
    QSystemTrayIcon* tray_ = nullptr;
    std::unique_ptr<QMenu> menu_;
};

}  // namespace tesk
