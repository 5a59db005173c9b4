#include "platform/X11ScreenRest.h"

#include "platform/Log.h"
#include "platform/X11Connection.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

namespace tesk {

namespace {

const QString loginService = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString lockedHint = QStringLiteral("LockedHint");

}  // namespace

X11ScreenRest::X11ScreenRest(X11Connection* x11, QDBusConnection systemBus, QObject* parent)
    : QObject(parent), x11_(x11 && x11->isOpen() ? x11 : nullptr), bus_(std::move(systemBus)) {
    if (x11_) {
        Display* display = x11_->display();
        int errorBase = 0;
        if (XScreenSaverQueryExtension(display, &screenSaverEventBase_, &errorBase)) {
            XScreenSaverSelectInput(display, x11_->root(), ScreenSaverNotifyMask);
            XScreenSaverInfo info{};
            if (XScreenSaverQueryInfo(display, x11_->root(), &info))
                blanked_ = info.state == ScreenSaverOn;
            subscription_ = x11_->subscribe([this](const XEvent& event) { onEvent(event); });
        } else {
            screenSaverEventBase_ = -1;
        }
        int dpmsEvent = 0;
        int dpmsError = 0;
        hasDpms_ = DPMSQueryExtension(display, &dpmsEvent, &dpmsError) && DPMSCapable(display);
        x11_->flush();
    }
    if (!bus_.isConnected())
        return;
    // The caller's own session; "auto" also finds it for a process started
    // outside the session by the session's user.
    QDBusMessage call = QDBusMessage::createMethodCall(loginService, loginPath, managerInterface,
                                                       QStringLiteral("GetSession"));
    call << QStringLiteral("auto");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            logLine(platformLog(),
                    QStringLiteral("pet: no login session to follow the screen lock (%1)")
                        .arg(reply.error().message()));
            return;
        }
        watchSession(reply.value().path());
    });
}

X11ScreenRest::~X11ScreenRest() {
    if (x11_ && subscription_)
        x11_->unsubscribe(subscription_);
}

bool X11ScreenRest::isResting() {
    return blanked_ || locked_ || monitorsOff();
}

void X11ScreenRest::onEvent(const XEvent& event) {
    if (screenSaverEventBase_ < 0 || event.type != screenSaverEventBase_ + ScreenSaverNotify)
        return;
    const auto& notify = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
    const bool blanked = notify.state == ScreenSaverOn;
    if (blanked == blanked_)
        return;
    blanked_ = blanked;
    // Waking from a blank wakes the monitors too.
    dpmsCheckedAt_.reset();
    emit changed();
}

bool X11ScreenRest::monitorsOff() {
    if (!hasDpms_)
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (dpmsCheckedAt_ && now - *dpmsCheckedAt_ < kDpmsCheckInterval)
        return dpmsOff_;
    dpmsCheckedAt_ = now;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    dpmsOff_ = DPMSInfo(x11_->display(), &level, &enabled) && enabled && level != DPMSModeOn;
    return dpmsOff_;
}

void X11ScreenRest::watchSession(const QString& path) {
    sessionPath_ = path;
    bus_.connect(loginService, path, propertiesInterface, QStringLiteral("PropertiesChanged"),
                 QStringList{sessionInterface}, QString(), this,
                 SLOT(onSessionProperties(QString, QVariantMap, QStringList)));
    readLockedHint();
}

void X11ScreenRest::readLockedHint() {
    QDBusMessage call = QDBusMessage::createMethodCall(loginService, sessionPath_,
                                                       propertiesInterface, QStringLiteral("Get"));
    call << sessionInterface << lockedHint;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (!reply.isError())
            setLocked(reply.value().variant().toBool());
    });
}

void X11ScreenRest::onSessionProperties(const QString& interface, const QVariantMap& changed,
                                        const QStringList& invalidated) {
    if (interface != sessionInterface)
        return;
    if (const auto it = changed.find(lockedHint); it != changed.end())
        setLocked(it->toBool());
    else if (invalidated.contains(lockedHint))
        readLockedHint();
}

void X11ScreenRest::setLocked(bool locked) {
    if (locked == locked_)
        return;
    locked_ = locked;
    emit changed();
}

}  // namespace tesk
