#pragma once

#include "app/Analytics.h"
#include "app/LaunchAtLogin.h"
#include "app/Runtime.h"
#include "pet/PetWindows.h"
#include "platform/FreedesktopNotifier.h"
#include "platform/X11Desktop.h"
#include "platform/X11ScreenRest.h"
#include "wallpaper/DesktopWindows.h"
#include "wallpaper/DisplayIdentity.h"
#include "wallpaper/ScreenChanges.h"
#include "wallpaper/SpacesManager.h"

#include <QObject>
#include <memory>

class QSystemTrayIcon;
class QMenu;

namespace tesk {

class SingleInstance;

// The running application: owns the runtime (stores, monitors, snapshot,
// coordinator) and the tray item, runs the start-up sequence and saves the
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
    void applyDesktopIconsWish();

    FreedesktopNotifier notifier_;
    Runtime runtime_;
    HttpEventClient eventClient_;
    Analytics analytics_;
    LaunchAtLogin launchAtLogin_;
    X11Desktop x11_;
    SpacesManager spaces_;
    DisplayIdentities identities_;
    DesktopWindows wallpaper_;
    X11ScreenRest screenRest_;
    PetWindows pets_;
    ScreenChanges screenChanges_;
    QSystemTrayIcon* tray_ = nullptr;
    std::unique_ptr<QMenu> menu_;
};

}  // namespace tesk
