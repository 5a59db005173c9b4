#include "app/AppShell.h"

#include "app/DisplayFollowing.h"
#include "app/RenderCommand.h"
#include "app/SingleInstance.h"
#include "app/SnapshotJson.h"
#include "app/WallpaperSourcesOf.h"
#include "platform/DesktopIconsManager.h"
#include "platform/Log.h"
#include "platform/WakeWatcher.h"
#include "platform/XdgPaths.h"
#include "wallpaper/ScenePainter.h"

#include <QApplication>
#include <QDBusConnection>
#include <QJsonDocument>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QThreadPool>

namespace tesk {

namespace {

const QString onboardedKey = QStringLiteral("vimo.onboarded");
const QString hideIconsKey = QStringLiteral("vimo.desktop.hideIcons");
const QString launchAtLoginDefaultKey = QStringLiteral("vimo.launchAtLogin.didSetDefault");

#ifndef TESK_ANALYTICS_ENDPOINT
#define TESK_ANALYTICS_ENDPOINT ""
#endif

// A calm horizon with a rising sun, drawn so that it stays sharp at any size.
QIcon trayIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = size;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF2, 0xB8, 0x4B));
        p.drawEllipse(QRectF(s * 0.28, s * 0.30, s * 0.44, s * 0.44));
        p.setBrush(QColor(0x3B, 0x4A, 0x8C));
        p.drawRoundedRect(QRectF(s * 0.06, s * 0.56, s * 0.88, s * 0.34), s * 0.08, s * 0.08);
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

AppShell::AppShell(SingleInstance& instance, QObject* parent)
    : QObject(parent),
      notifier_(QDBusConnection::sessionBus()),
      runtime_(PlatformSources::forThisMachine(true, qApp->devicePixelRatio()),
               ContextServices::Options{}, &notifier_),
      eventClient_(QStringLiteral(TESK_ANALYTICS_ENDPOINT)),
      analytics_(runtime_.defaults(), eventClient_, runtime_.clock(),
                 [this] { return runtime_.preferences().petEnabled(); }),
      launchAtLogin_(xdg::autostartFile(), QCoreApplication::applicationFilePath()),
      spaces_(x11_.workspaces()),
      identities_(&x11_),
      wallpaper_(runtime_.preferences(), runtime_.state(), spaces_, identities_, &x11_,
                 [this](QScreen&, DesktopWindow& window) {
                     return pets_.watchGround(window,
                                              std::make_unique<ScenePainter>(
                                                  window, runtime_.state(), runtime_.preferences(),
                                                  [this] { return wallpaperSourcesOf(runtime_); }));
                 }),
      screenRest_(&x11_.connection(), QDBusConnection::systemBus()),
      pets_(runtime_.preferences(), runtime_.state(), wallpaper_, spaces_, identities_, &x11_,
            &screenRest_) {
    runtime_.defaults().keepMarkers({onboardedKey, launchAtLoginDefaultKey});
    // Before the first build of the wallpaper's windows, which the pet's follow.
    followDisplaysAndChoices(screenChanges_, runtime_.bus(), wallpaper_, pets_);
    connect(&instance, &SingleInstance::reopenRequested, this, &AppShell::reopen);
    instance.setRenderer([this](const QString& path, int width, int height, double scale) {
        return renderToFile(runtime_, RenderRequest{path, QSize(width, height), scale});
    });
    instance.setSnapshotProvider([this] {
        return QString::fromUtf8(
            QJsonDocument(snapshotToJson(runtime_.state())).toJson(QJsonDocument::Compact));
    });
    connect(qApp, &QCoreApplication::aboutToQuit, &runtime_.coordinator(),
            &SamplingCoordinator::persist);
}

AppShell::~AppShell() = default;

void AppShell::start() {
    const bool onboarded = runtime_.defaults().boolValue(onboardedKey).value_or(false);
    if (analytics_.start()) {
        auto* wake = new WakeWatcher(this);
        connect(wake, &WakeWatcher::woke, &analytics_, &Analytics::onWake);
    }
    analytics_.trackInstallIfNeeded(onboarded);
    analytics_.send(
        QStringLiteral("app_started"),
        {{QStringLiteral("onboarded"), onboarded ? QStringLiteral("yes") : QStringLiteral("no")}});
    wallpaper_.rebuild();
    createTray();
    runtime_.coordinator().start();
    QMetaObject::invokeMethod(&analytics_, &Analytics::trackDailyActive, Qt::QueuedConnection);
    wallpaper_.updateInsets();
    applyDesktopIconsWish();
    applyLaunchAtLoginDefault();
    runtime_.followPreferencesFile();
}

// The desktop tools can take a while (or hang until their time-out), so the
// wish is applied off the main thread; only a disagreement is acted on.
void AppShell::applyDesktopIconsWish() {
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

void AppShell::createTray() {
    menu_ = std::make_unique<QMenu>();
    QAction* quitAction = menu_->addAction(QStringLiteral("Quit Tesk"));
    quitAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(quitAction, &QAction::triggered, this, &AppShell::quit);

    tray_ = new QSystemTrayIcon(trayIcon(), this);
    tray_->setToolTip(QStringLiteral("Tesk"));
    tray_->setContextMenu(menu_.get());
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        logLine(appLog(),
                QStringLiteral("no system tray found; Tesk keeps running (start it again to "
                               "reach it)"));
    }
    tray_->show();
}

// A second start asks the running Tesk to reopen; the tray answers that it is
// already running.
void AppShell::reopen() {
    logLine(appLog(), QStringLiteral("reopen requested"));
    if (tray_ && tray_->isVisible() && QSystemTrayIcon::supportsMessages()) {
        tray_->showMessage(QStringLiteral("Tesk"), QStringLiteral("Tesk is already running."),
                           QSystemTrayIcon::Information, 4000);
    }
}

void AppShell::applyLaunchAtLoginDefault() {
    if (runtime_.defaults().boolValue(launchAtLoginDefaultKey).value_or(false))
        return;
    runtime_.defaults().setBool(launchAtLoginDefaultKey, true);
    launchAtLogin_.setEnabled(true);
}

void AppShell::quit() {
    runtime_.coordinator().persist();
    QCoreApplication::quit();
}

}  // namespace tesk
