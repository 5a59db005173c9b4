#pragma once

#include "app/Analytics.h"
#include "app/FirstFrame.h"
#include "app/LaunchAtLogin.h"
#include "app/PictureMode.h"
#include "app/Runtime.h"
#include "pet/PetWindows.h"
#include "platform/DesktopPictures.h"
#include "platform/DisplayModeChoice.h"
#include "platform/DrawingBackend.h"
#include "platform/FreedesktopNotifier.h"
#include "platform/ToolRunner.h"
#include "platform/X11Desktop.h"
#include "platform/X11DesktopWindows.h"
#include "platform/X11ScreenRest.h"
#include "settings/OnboardingController.h"
#include "settings/PermissionsManager.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsController.h"
#include "settings/TrayController.h"
#include "settings/UpdateCheck.h"
#include "wallpaper/DesktopWindows.h"
#include "wallpaper/DisplayIdentity.h"
#include "wallpaper/LayerWallpaper.h"
#include "wallpaper/ScreenChanges.h"
#include "wallpaper/SpacesManager.h"

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QWaitCondition>
#include <atomic>
#include <memory>

namespace tesk {

class SingleInstance;

// The running application: owns the runtime (stores, monitors, snapshot,
// coordinator), the tray item and the settings window, runs the start-up
// sequence and saves the day's totals on every way out.
class AppShell : public QObject {
    Q_OBJECT
public:
    explicit AppShell(SingleInstance& instance, DrawingBackend backend = DrawingBackend::x11,
                      QObject* parent = nullptr);
    ~AppShell() override;

    void start();
    void quit();
    // Opens (or brings back) the settings window.
    void openSettings();

    // What the settings window works on: the stores, the snapshot, the
    // displays and desktops, and the services of the running application.
    SettingsContext settingsContext();

private:
    SettingsServices settingsServices();
    void startAfterFirstFrame();
    void countWakesIf(bool started);
    void checkForUpdates();
    void reopen();
    void showOnboarding();
    void applyLaunchAtLoginDefault();
    void applyDesktopIconsWish();
    void setUpDisplayMode();
    bool setUpLayerShell();
    DisplayModeChoice chooseMode();
    PictureSeams pictureSeams();
    void noteDisplayMode(const DisplayModeChoice& choice);
    void followDesktopChange();
    void startPictureMode(std::unique_ptr<DesktopPicture> picture);
    void followOutputNames();

    // What this run chose, for the settings.
    std::optional<DisplayModeChoice> displayMode_;

    // The screens' output names as the desktop numbers them, read on the
    // picture's worker thread.
    struct OutputNames {
        QMutex mutex;
        QStringList names;
    };

    // On a Wayland compositor's layer shell: the connection, which the
    // sources of the runtime read from, and the wallpaper's surfaces.
    DrawingBackend backend_;
    std::unique_ptr<WaylandClient> wayland_;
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
    UpdateCheck updates_;
    bool updateAskedFromTray_ = false;
    std::unique_ptr<PermissionsManager> permissions_;
    std::unique_ptr<OnboardingController> onboarding_;
    std::unique_ptr<SettingsController> settings_;
    std::unique_ptr<TrayController> tray_;
    std::unique_ptr<FirstFrame> firstFrame_;
    ProcessToolRunner pictureTools_;
    std::shared_ptr<OutputNames> outputNames_ = std::make_shared<OutputNames>();
    // The settings' test calls run on worker threads and read the runtime:
    // at quit their transfers are stopped and waited for before it goes.
    struct TestCalls {
        QMutex mutex;
        QWaitCondition idle;
        int running = 0;
        bool closed = false;
        std::atomic<bool> cancelled{false};
        // False once Tesk is quitting; else the call counts until left.
        bool enter();
        void leave();
        HttpOptions options() const;
    };
    std::shared_ptr<TestCalls> testCalls_ = std::make_shared<TestCalls>();
    QThreadPool leftPictures_;
    // In picture mode only; gone first, so that the user's picture is back
    // before anything it draws from.
    std::unique_ptr<X11DesktopWindowWatch> desktopWatch_;
    std::unique_ptr<PictureMode> picture_;
    std::unique_ptr<LayerWallpaper> layerWallpaper_;
};

}  // namespace tesk
