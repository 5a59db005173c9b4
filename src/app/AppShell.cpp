/*
 * Builds and runs the desktop application. The constructor wires the runtime, analytics, wallpaper
 * windows, pets and settings, then picks how the wallpaper is shown: on a Wayland layer shell, as
 * the desktop's own picture, or as X11 windows. start() builds the wallpaper first and hands the
 * tray, sampling, analytics and onboarding to startAfterFirstFrame, which FirstFrame calls once
 * the first picture is up. The settings services are lambdas over this shell; connection tests go
 * through the shared TestCalls counter, which the destructor closes and waits to drain. quit()
 * finishes picture mode and persists the coordinator before leaving the event loop.
 */
#include "app/AppShell.h"

#include "app/ConnectionTest.h"
#include "app/ConnectionsCommand.h"
#include "app/DisplayFollowing.h"
#include "app/RenderCommand.h"
#include "app/SingleInstance.h"
#include "app/SnapshotJson.h"
#include "app/StartupSteps.h"
#include "app/WallpaperSourcesOf.h"
#include "integrations/CustomAPIService.h"
#include "platform/DesktopIconsManager.h"
#include "platform/DesktopPictures.h"
#include "platform/DisplayModeChoice.h"
#include "platform/LinuxAccessProbe.h"
#include "platform/Log.h"
#include "platform/WakeWatcher.h"
#include "platform/WaylandActivity.h"
#include "platform/WaylandClient.h"
#include "platform/X11DesktopWindows.h"
#include "platform/XdgPaths.h"
#include "wallpaper/ScenePainter.h"

#include <QApplication>
#include <QDBusConnection>
#include <QJsonDocument>
#include <QLocale>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QScreen>
#include <QThreadPool>

namespace tesk {

namespace {

// Defaults key for hiding the desktop's own icons; applyDesktopIconsWish reads it, and an absent
// value counts as false.
const QString hideIconsKey = QStringLiteral("vimo.desktop.hideIcons");
// Marker set the first time the launch-at-login default is applied, so that default is applied
// once only; the constructor passes it to keepMarkers.
const QString launchAtLoginDefaultKey = QStringLiteral("vimo.launchAtLogin.didSetDefault");

// A missing stored value and a value that modePreferenceFrom rejects both give automatic; only the
// rejected one is logged, with its raw text.
ModePreference displayModeWish(const std::optional<QString>& raw) {
    if (!raw)
        return ModePreference::automatic;
    if (const std::optional<ModePreference> wish = modePreferenceFrom(*raw))
        return *wish;
    logLine(appLog(), QStringLiteral("%1 \"%2\" is not automatic, window or picture: automatic")
                          .arg(displayModeKey, *raw));
    return ModePreference::automatic;
}

// The machine's sources; on a Wayland compositor the application in front
// and the idle time come from it where it tells them, and the typing, which
// no Wayland client can read in other applications, is said to be uncounted.
PlatformSources platformSources(WaylandClient* wayland, double pixelRatio) {
    // Without a connection that offers the layer shell, every source comes from forThisMachine
    // with the flag true, the same flag the code below sets when the compositor leaves a source
    // out.
    if (!wayland || !wayland->offersLayerShell())
        return PlatformSources::forThisMachine(true, pixelRatio);
    // The front application is matched to desktop entries from the application folders, named in
    // the current locale.
    auto frontmost = std::make_unique<WaylandFrontmostApp>(
        *wayland, DesktopEntryIndex(DesktopEntryIndex::applicationFolders(), QLocale().name()));
    auto idle = std::make_unique<WaylandIdleSource>(*wayland);
    // X11's (XWayland's) only for what the compositor does not tell.
    PlatformSources sources = PlatformSources::forThisMachine(
        !frontmost->isAvailable() || !idle->isAvailable(), pixelRatio);
    // Only sources that are available replace the machine's; the others are freed with their
    // unique_ptrs when the function returns.
    if (frontmost->isAvailable())
        sources.frontmost = std::move(frontmost);
    if (idle->isAvailable())
        sources.idle = std::move(idle);
    // On this path the input tap is dropped whichever sources were taken, and the reason shown to
    // the user is set in its place.
    sources.inputTap.reset();
    sources.inputNotCounted = AppShell::tr("Typing and clicks are not counted on Wayland");
    return sources;
}

#ifndef TESK_ANALYTICS_ENDPOINT
// Lets the file build when the build defines no analytics endpoint; the update feed below is
// handled the same way.
#define TESK_ANALYTICS_ENDPOINT ""
#endif
#ifndef TESK_UPDATE_FEED
#define TESK_UPDATE_FEED ""
#endif

}  // namespace

// Members are built in header order: wayland_ before runtime_ (platformSources reads it),
// eventClient_ before analytics_, x11_ before spaces_ and identities_. The factory given to
// wallpaper_ uses screenRest_ and pets_, which are declared later; it only runs when windows are
// built.
AppShell::AppShell(SingleInstance& instance, DrawingBackend backend, QObject* parent)
    : QObject(parent),
      backend_(backend),
      wayland_(backend == DrawingBackend::layerShell ? std::make_unique<WaylandClient>() : nullptr),
      notifier_(QDBusConnection::sessionBus()),
      runtime_(platformSources(wayland_.get(), qApp->devicePixelRatio()),
               ContextServices::Options{}, &notifier_),
      eventClient_(QStringLiteral(TESK_ANALYTICS_ENDPOINT)),
      analytics_(runtime_.defaults(), eventClient_, runtime_.clock(),
                 [this] { return runtime_.preferences().petEnabled(); }),
      launchAtLogin_(xdg::autostartFile(), QCoreApplication::applicationFilePath()),
      spaces_(x11_.workspaces()),
      identities_(&x11_),
      wallpaper_(runtime_.preferences(), runtime_.state(), spaces_, identities_, &x11_,
                 [this](QScreen&, DesktopWindow& window) {
                     // Each X11 wallpaper window gets a ScenePainter whose sight callback reports
                     // a blanked or locked screen, and screenRest_'s changed signal tells the
                     // painter to read it again.
                     auto painter = std::make_unique<ScenePainter>(
                         window, runtime_.state(), runtime_.preferences(),
                         [this] { return wallpaperSourcesOf(runtime_); },
                         [this] { return screenRest_.isBlanked() || screenRest_.isLocked(); });
                     connect(&screenRest_, &X11ScreenRest::changed, painter.get(),
                             &ScenePainter::sightChanged);
                     // The painter goes to the pets through watchGround, and its return value is
                     // what the wallpaper keeps for this window.
                     return pets_.watchGround(window, std::move(painter));
                 }),
      screenRest_(&x11_.connection(), QDBusConnection::systemBus()),
      pets_(runtime_.preferences(), runtime_.state(), wallpaper_, spaces_, identities_, &x11_,
            &screenRest_),
      updates_(QStringLiteral(TESK_UPDATE_FEED),
               QVersionNumber::fromString(QStringLiteral(TESK_VERSION))) {
    // Both keys are passed to keepMarkers; one decides whether onboarding is shown, the other
    // whether the launch-at-login default has been applied.
    runtime_.defaults().keepMarkers({onboardedKey, launchAtLoginDefaultKey});
    // Before the first build of the wallpaper's windows, which the pet's follow.
    followDisplaysAndChoices(screenChanges_, runtime_.bus(), wallpaper_, pets_);
    // Runs after followDisplaysAndChoices and still inside the constructor, so picture_,
    // layerWallpaper_ or the desktop watch exists before start() first rebuilds.
    setUpDisplayMode();
    connect(&instance, &SingleInstance::reopenRequested, this, &AppShell::reopen);
    connect(&instance, &SingleInstance::integrationsChangedElsewhere, this, [this] {
        // The preferences file is read again at once, before the custom endpoints are reloaded.
        runtime_.readPreferencesFileNow();
        runtime_.integrations().reloadCustomEndpoints();
    });
    // Another process asks the running instance for its connection errors, which are returned as
    // compact JSON.
    instance.setConnectionErrorsProvider([this] {
        return QString::fromUtf8(
            QJsonDocument(connectionErrors(runtime_.state(), runtime_.integrations()))
                .toJson(QJsonDocument::Compact));
    });
    runtime_.integrations().setTrack([this](const QString& event, const EventProperties& props) {
        analytics_.send(event, props);
    });
    instance.setRenderer([this](const QString& path, int width, int height, double scale) {
        // The width and height the caller passes become the render size; scale goes through as
        // given.
        return renderToFile(runtime_, RenderRequest{path, QSize(width, height), scale});
    });
    instance.setSnapshotProvider([this] {
        return QString::fromUtf8(
            QJsonDocument(snapshotToJson(runtime_.state())).toJson(QJsonDocument::Compact));
    });
    // Saves the coordinator on any event-loop exit, including one that bypasses quit(); quit()
    // also persists directly.
    connect(qApp, &QCoreApplication::aboutToQuit, &runtime_.coordinator(),
            &SamplingCoordinator::persist);

    LinuxAccessProbe::Options probe;
    // An XWayland run gives wayland true and waylandNative false; only the layer-shell backend
    // sets both.
    probe.wayland = onWayland(sessionFacts(QProcessEnvironment::systemEnvironment()));
    probe.waylandNative = backend_ == DrawingBackend::layerShell;
    // Calendar sources are passed only when the runtime has a context; otherwise the manager gets
    // null.
    permissions_ = std::make_unique<PermissionsManager>(
        std::make_shared<LinuxAccessProbe>(probe), runtime_.defaults(),
        runtime_.context() ? &runtime_.context()->calendarSources : nullptr,
        DesktopSettings::ofThisSession());
    // onboarding_ reads context.services before the context is moved into settings_, so the two
    // get separate copies of the services.
    SettingsContext context = settingsContext();
    context.permissions = permissions_.get();
    context.updates = &updates_;
    context.supportUrl = QStringLiteral(TESK_SUPPORT_URL);
    onboarding_ = std::make_unique<OnboardingController>(
        runtime_.defaults(), permissions_.get(), context.services,
        [] { logLine(appLog(), QStringLiteral("onboarding finished")); });
    settings_ = std::make_unique<SettingsController>(std::move(context));
    // Only a check started from the tray opens a box. The flag is cleared at once, so a later
    // check from the About pane shows nothing here.
    connect(&updates_, &UpdateCheck::finished, this, [this](const QString& message) {
        // The About pane shows the answer of the checks it asked for itself.
        if (!updateAskedFromTray_)
            return;
        updateAskedFromTray_ = false;
        auto* box = new QMessageBox(QMessageBox::Information, tr("Tesk"), message);
        // The box deletes itself when closed, and open() shows it without blocking the event loop.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}

// Each service captures this, so it can only be called while the shell lives.
SettingsServices AppShell::settingsServices() {
    SettingsServices services;
    services.sendEvent = [this](const QString& event, const QMap<QString, QString>& properties) {
        analytics_.send(event, properties);
    };
    services.usageSharing = [this] { return analytics_.isEnabled(); };
    // Wake counting starts only when setEnabled reports that counting has started.
    services.setUsageSharing = [this](bool enabled) {
        countWakesIf(analytics_.setEnabled(enabled));
    };
    services.launchAtLogin = [this] { return launchAtLogin_.isEnabled(); };
    services.quit = [this] { quit(); };
    // Returns the state read back after writing, so the settings show what took effect and not
    // just what was asked.
    services.setLaunchAtLogin = [this](bool enabled) {
        launchAtLogin_.setEnabled(enabled);
        return launchAtLogin_.isEnabled();
    };
    return services;
}

// Once the counts have started, a wake-up may begin a new active day.
void AppShell::countWakesIf(bool started) {
    // The watcher is parented to the shell and lives until the shell is destroyed; each call with
    // true adds one.
    if (!started)
        return;
    auto* wake = new WakeWatcher(this);
    connect(wake, &WakeWatcher::woke, &analytics_, &Analytics::onWake);
}

AppShell::~AppShell() {
    // cancelled is set first, so transfers already running see it through the pointer that
    // options() handed them.
    testCalls_->cancelled = true;
    QMutexLocker lock(&testCalls_->mutex);
    // Closing under the mutex stops enter() from admitting new calls; the loop then waits until
    // leave() brings running to zero. This happens in the destructor body, before the members
    // those calls read are destroyed.
    testCalls_->closed = true;
    while (testCalls_->running > 0)
        testCalls_->idle.wait(&testCalls_->mutex);
}

// Picture mode where the desktop draws a picture under its icons; else the
// wallpaper's own windows, and any picture a killed Tesk left set is given back.
void AppShell::setUpDisplayMode() {
    // Output names are recorded first, so any picture mode set up below can read them.
    followOutputNames();
    // If the layer shell is set up, the function returns here and no desktop watch is made; if it
    // fails, X11 setup follows.
    if (backend_ == DrawingBackend::layerShell && setUpLayerShell())
        return;
    // The watch reports desktop windows that appear or vanish; followDesktopChange reacts to each
    // report.
    desktopWatch_ = std::make_unique<X11DesktopWindowWatch>(x11_.connection());
    connect(desktopWatch_.get(), &X11DesktopWindowWatch::changed, this,
            &AppShell::followDesktopChange);
    const DisplayModeChoice choice = chooseMode();
    noteDisplayMode(choice);
    const PictureSeams seams = pictureSeams();
    // Picture mode is used only when it is chosen and a DesktopPicture can be made; otherwise the
    // windows are used.
    if (choice.mode == DisplayMode::picture) {
        if (std::unique_ptr<DesktopPicture> picture = makeDesktopPicture(choice, seams))
            return startPictureMode(std::move(picture));
    }
    // In window mode a picture object for the current desktop is still made, only to give back a
    // picture a killed run left set; the work goes to the leftPictures_ pool.
    DisplayModeChoice leftBehind{DisplayMode::picture,
                                 pictureDesktopFrom(qEnvironmentVariable("XDG_CURRENT_DESKTOP")),
                                 {},
                                 {}};
    if (std::unique_ptr<DesktopPicture> picture = makeDesktopPicture(leftBehind, seams))
        giveBackLeftPictures(std::move(picture), runtime_.defaults(), leftPictures_, *this);
}

// The wallpaper on the compositor's background layer; the toolkit's windows
// stay away from the desktop.
bool AppShell::setUpLayerShell() {
    // Returns false so setUpDisplayMode falls back to X11.
    if (!wayland_ || !wayland_->offersLayerShell()) {
        logLine(appLog(), QStringLiteral("the Wayland compositor offers no layer shell now"));
        return false;
    }
    // Each canvas gets a painter hooked to screen blanking and locking, the same way as the X11
    // windows.
    layerWallpaper_ = std::make_unique<LayerWallpaper>(*wayland_, [this](WallpaperCanvas& canvas) {
        auto painter = std::make_unique<ScenePainter>(
            canvas, runtime_.state(), runtime_.preferences(),
            [this] { return wallpaperSourcesOf(runtime_); },
            [this] { return screenRest_.isBlanked() || screenRest_.isLocked(); });
        connect(&screenRest_, &X11ScreenRest::changed, painter.get(), &ScenePainter::sightChanged);
        return painter;
    });
    // No toolkit windows and held pets, so nothing of the toolkit sits on the desktop.
    wallpaper_.setWindowless(true);
    pets_.setHeld(true);
    logLine(appLog(), QStringLiteral("the wallpaper shows on every workspace: the choice of "
                                     "desktops is not followed on the layer shell"));
    // Each wallpaper rebuild rebuilds the layer surfaces for the current display selection.
    connect(&wallpaper_, &DesktopWindows::rebuilt, layerWallpaper_.get(),
            [this] { layerWallpaper_->rebuild(runtime_.preferences().displaySelection()); });
    noteDisplayMode({DisplayMode::window,
                     std::nullopt,
                     {},
                     tr("Tesk draws its wallpaper on the Wayland compositor's background "
                        "layer, under every window.")});
    return true;
}

PictureSeams AppShell::pictureSeams() {
    // The names lambda holds its own shared_ptr, so the picture's worker thread can call it at any
    // time; it copies the list under the mutex.
    return {pictureTools_, xdg::configHome(),
            [names = outputNames_] {
                QMutexLocker lock(&names->mutex);
                return names->names;
            },
            QDBusConnection::sessionBus()};
}

void AppShell::noteDisplayMode(const DisplayModeChoice& choice) {
    // Kept for the settings' displayMode service, then logged with its reason.
    displayMode_ = choice;
    logLine(appLog(), QStringLiteral("display mode: %1 (%2)")
                          .arg(choice.mode == DisplayMode::picture ? QStringLiteral("picture")
                                                                   : QStringLiteral("window"),
                               choice.reason));
}

// A desktop that starts drawing its icons after Tesk (or stops) changes the
// mode while Tesk runs: the windows stand aside for the desktop's picture,
// or come back and the user's picture is given back.
void AppShell::followDesktopChange() {
    const DisplayModeChoice choice = chooseMode();
    const bool wantsPicture = choice.mode == DisplayMode::picture;
    // Nothing changes when the wanted mode already matches whether picture_ exists.
    if (wantsPicture == bool(picture_))
        return;
    if (wantsPicture) {
        std::unique_ptr<DesktopPicture> picture = makeDesktopPicture(choice, pictureSeams());
        // If no picture can be made, window mode stays and the mode is not noted again.
        if (!picture)
            return;
        noteDisplayMode(choice);
        // startPictureMode makes the wallpaper windowless before rebuild() removes the windows,
        // and the picture starts after.
        startPictureMode(std::move(picture));
        wallpaper_.rebuild();
        picture_->start();
        return;
    }
    noteDisplayMode(choice);
    // finish() runs before the reset, giving the user's picture back; the windows then return
    // through rebuild(). Resetting picture_ also drops its connection to rebuilt.
    picture_->finish();
    picture_.reset();
    wallpaper_.setWindowless(false);
    wallpaper_.rebuild();
}

DisplayModeChoice AppShell::chooseMode() {
    DesktopFacts facts = sessionFacts(QProcessEnvironment::systemEnvironment());
    // Reads from the desktop watch when there is one; otherwise it reads the X11 connection
    // directly.
    facts.desktopWindowClasses =
        desktopWatch_ ? desktopWatch_->classes() : desktopWindowClasses(x11_.connection());
    return chooseDisplayMode(facts,
                             displayModeWish(runtime_.defaults().stringValue(displayModeKey)));
}

void AppShell::startPictureMode(std::unique_ptr<DesktopPicture> picture) {
    // The picture covers the screens in the current display selection, and each rebuild asks it to
    // refresh.
    picture_ = std::make_unique<PictureMode>(PictureModeParts{
        [this] { return wallpaper_.screens(runtime_.preferences().displaySelection()); },
        [this] { return wallpaperSourcesOf(runtime_); }, runtime_.preferences(), runtime_.state(),
        runtime_.bus(), runtime_.defaults(), std::move(picture), xdg::runtimeFolder()});
    wallpaper_.setWindowless(true);
    connect(&wallpaper_, &DesktopWindows::rebuilt, picture_.get(), &PictureMode::refreshSoon);
}

void AppShell::followOutputNames() {
    // Runs now and after every rebuild on the main thread, writing under the same mutex the worker
    // locks to read.
    const auto update = [names = outputNames_] {
        QStringList screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens << screen->name();
        QMutexLocker lock(&names->mutex);
        names->names = screens;
    };
    update();
    connect(&wallpaper_, &DesktopWindows::rebuilt, this, update);
}

// The wallpaper comes first; what its first picture does not need (usage
// counts, tray, sampling, the desktop's icons, the preferences file) follows
// once that picture is on the screen. The snapshot's first values then
// arrive as changes like any later ones.
void AppShell::start() {
    // rebuild() comes first; a picture mode made in the constructor is started only after it.
    wallpaper_.rebuild();
    if (picture_)
        picture_->start();
    noteStartupStep("wallpaper windows built");
    std::vector<QWindow*> windows;
    for (const auto& window : wallpaper_.windows())
        windows.push_back(window.get());
    // FirstFrame watches the windows just built and calls startAfterFirstFrame once.
    firstFrame_ = std::make_unique<FirstFrame>(windows, [this] { startAfterFirstFrame(); });
}

void AppShell::startAfterFirstFrame() {
    noteStartupStep("first picture shown");
    // Read once and used for install tracking, the app_started event and the onboarding decision;
    // an absent value means not onboarded.
    const bool onboarded = runtime_.defaults().boolValue(onboardedKey).value_or(false);
    countWakesIf(analytics_.start());
    analytics_.trackInstallIfNeeded(onboarded);
    analytics_.send(
        QStringLiteral("app_started"),
        {{QStringLiteral("onboarded"), onboarded ? QStringLiteral("yes") : QStringLiteral("no")}});
    tray_ = std::make_unique<TrayController>(TrayController::Commands{
        [this] { openSettings(); }, [this] { checkForUpdates(); }, [this] { quit(); }});
    tray_->show();
    runtime_.coordinator().start();
    // Queued, so daily-active tracking runs on a later event-loop turn, after this startup has
    // finished.
    QMetaObject::invokeMethod(&analytics_, &Analytics::trackDailyActive, Qt::QueuedConnection);
    wallpaper_.updateInsets();
    applyDesktopIconsWish();
    applyLaunchAtLoginDefault();
    runtime_.followPreferencesFile();
    if (!onboarded)
        showOnboarding();
    noteStartupStep("everything started");
}

// The desktop tools can take a while (or hang until their time-out), so the
// wish is applied off the main thread; only a disagreement is acted on.
void AppShell::applyDesktopIconsWish() {
    // The wish is read on the main thread and copied into the task; the worker makes its own
    // runner and manager. It acts only on a disagreement: hide true with icons visible applies the
    // hiding, while hide true with icons already hidden returns.
    const bool hide = runtime_.defaults().boolValue(hideIconsKey).value_or(false);
    QThreadPool::globalInstance()->start([hide] {
        ProcessToolRunner runner;
        DesktopIconsManager icons(runner,
                                  iconDesktopFrom(qEnvironmentVariable("XDG_CURRENT_DESKTOP")));
        if (!icons.isSupported() || hide != icons.systemIconsVisible())
            return;
        const IconsChange change = icons.applyHidden(hide);
        if (change.outcome == IconsChange::Outcome::failed)
            logLine(appLog(), QStringLiteral("desktop icons: %1").arg(change.message));
    });
}

void AppShell::openSettings() {
    settings_->open();
}

void AppShell::checkForUpdates() {
    // Set before the check starts, so the finished handler knows to show the answer.
    updateAskedFromTray_ = true;
    updates_.start();
}

// A second start asks the running Tesk to reopen: the settings window comes
// up (the way in when there is no tray), or the welcome until it is finished.
void AppShell::reopen() {
    logLine(appLog(), QStringLiteral("reopen requested"));
    // Once onboarding is done, a reopen opens the settings; until then it shows the welcome again.
    if (onboarding_->isOnboarded())
        openSettings();
    else
        showOnboarding();
}

void AppShell::showOnboarding() {
    logLine(appLog(), QStringLiteral("onboarding shown"));
    onboarding_->show();
}

void AppShell::applyLaunchAtLoginDefault() {
    // The marker is written before enabling, so the default is tried once even if enabling fails.
    if (runtime_.defaults().boolValue(launchAtLoginDefaultKey).value_or(false))
        return;
    runtime_.defaults().setBool(launchAtLoginDefaultKey, true);
    launchAtLogin_.setEnabled(true);
}

namespace {

QString quittingText() {
    return QCoreApplication::translate("AppShell", "Tesk is quitting.");
}

// The desktop's files as the desktop in use shows them; called off the main
// thread, each call with its own runner and manager.
DesktopIconsState readDesktopIcons() {
    ProcessToolRunner runner;
    DesktopIconsManager icons(runner, iconDesktopFrom(qEnvironmentVariable("XDG_CURRENT_DESKTOP")));
    if (!icons.isSupported())
        return {};
    return {true, !icons.systemIconsVisible(), {}};
}

// notSupported gives the default state. A change that is not done is logged, and its message is
// returned with the visibility read back afterwards.
DesktopIconsState hideDesktopIcons(bool hidden) {
    ProcessToolRunner runner;
    DesktopIconsManager icons(runner, iconDesktopFrom(qEnvironmentVariable("XDG_CURRENT_DESKTOP")));
    const IconsChange change = icons.applyHidden(hidden);
    if (change.outcome == IconsChange::Outcome::notSupported)
        return {};
    if (!change.done())
        logLine(appLog(), QStringLiteral("desktop icons: %1").arg(change.message));
    return {true, !icons.systemIconsVisible(), change.done() ? QString() : change.message};
}

CalendarSourceState::Kind stateKind(CalendarSourceStatus::Kind kind) {
    // Every status except waiting maps to the same-named state; waiting, and any value the switch
    // does not match, falls through to waiting.
    switch (kind) {
        case CalendarSourceStatus::Kind::readable:
            return CalendarSourceState::Kind::readable;
        case CalendarSourceStatus::Kind::partial:
            return CalendarSourceState::Kind::partial;
        case CalendarSourceStatus::Kind::failing:
            return CalendarSourceState::Kind::failing;
        case CalendarSourceStatus::Kind::waiting:
            break;
    }
    return CalendarSourceState::Kind::waiting;
}

}  // namespace

// Refused once closed; otherwise the call counts as running until leave().
bool AppShell::TestCalls::enter() {
    QMutexLocker lock(&mutex);
    if (closed)
        return false;
    ++running;
    return true;
}

// Wakes the destructor on every exit so it can check running again.
void AppShell::TestCalls::leave() {
    QMutexLocker lock(&mutex);
    --running;
    idle.wakeAll();
}

HttpOptions AppShell::TestCalls::options() const {
    HttpOptions options;
    // The pointer stays valid while this TestCalls lives, and the lambdas keep it alive through
    // their shared_ptr.
    options.cancelled = &cancelled;
    return options;
}

SettingsContext AppShell::settingsContext() {
    SettingsContext context{runtime_.preferences(), runtime_.defaults(), runtime_.state(),
                            runtime_.bus(), settingsServices()};
    context.identities = &identities_;
    context.spaces = &spaces_;
    context.integrations = &runtime_.integrations();
    // The lambda holds its own shared_ptr to testCalls_, so the counter outlives a shell destroyed
    // while a test is still running.
    context.services.testConnection = [this, calls = testCalls_](
                                          const IntegrationConnection& connection,
                                          const QString& typedKey) -> std::optional<QString> {
        // When quitting, the call returns the quitting text and makes no request.
        if (!calls->enter())
            return quittingText();
        // The guard calls leave() on every return path below.
        const auto finished = qScopeGuard([&calls] { calls->leave(); });
        // A typed key is trimmed; if nothing is left (for example "  "), the stored secret is
        // used, or an empty string when none is stored.
        QString secret = typedKey.trimmed();
        if (secret.isEmpty())
            secret = runtime_.integrations().secret(connection.id).secret.value_or(QString());
        return testConnection(connection, secret, runtime_.integrationEndpoints(), calls->options(),
                              runtime_.clock());
    };
    // Does not capture this; it uses only the endpoint and the shared counter.
    context.services.testEndpoint = [calls = testCalls_](const CustomAPIConfig& endpoint) {
        if (!calls->enter())
            return TestCallResult{{}, quittingText()};
        const auto finished = qScopeGuard([&calls] { calls->leave(); });
        return CustomAPIService::testCall(endpoint, calls->options());
    };
    SettingsServices& services = context.services;
    // The miniature of the layout pane draws from what the wallpaper draws from.
    services.integrationFacts = [this] { return wallpaperSourcesOf(runtime_).integrations; };
    services.usualActiveSeconds = [this] { return runtime_.coordinator().usualActiveSeconds(); };
    services.describeWeather = wallpaperSourcesOf(runtime_).describeWeather;
    services.readDesktopIcons = &readDesktopIcons;
    services.displayMode = [this] { return displayMode_; };
    services.hideDesktopIcons = &hideDesktopIcons;
    // Location and calendar services are set only when the runtime has a context; otherwise they
    // stay unset.
    if (ContextServices* day = runtime_.context()) {
        services.manualLocation = [day] { return day->location.manualLocation(); };
        services.setManualLocation = [day](const QString& text) {
            day->location.setManualLocation(text);
        };
        services.locationStatus = [day] {
            return LocationStatus{day->location.placeName(), day->location.manualProblem()};
        };
        services.calendarSourceState = [day](const QString& entry) {
            const CalendarSourceStatus status = day->calendarSources.status(entry);
            return CalendarSourceState{stateKind(status.kind), status.problem};
        };
    }
    return context;
}

void AppShell::quit() {
    // The picture is finished first so the user's picture is back; the coordinator is then saved,
    // and aboutToQuit saves it again.
    if (picture_)
        picture_->finish();
    runtime_.coordinator().persist();
    QCoreApplication::quit();
}

}  // namespace tesk
