#pragma once

#include "model/MonitorRecords.h"

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tesk {

// One way of telling whether the desktop holds notifications back.
class DoNotDisturbReader {
public:
    virtual ~DoNotDisturbReader() = default;
    // True while notifications are held back, false while they show; nullopt
    // when this reader cannot tell on this desktop.
    virtual std::optional<bool> doNotDisturb() = 0;
};

// GNOME holds banners back while org.gnome.desktop.notifications show-banners
// is false. dconf offers no way to read it over D-Bus, so the gsettings tool
// reads it, started with an argument list and given `timeoutMs`.
class GnomeBannersReader final : public DoNotDisturbReader {
public:
    explicit GnomeBannersReader(
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
        QString program = QStringLiteral("gsettings"), int timeoutMs = 2000);
    std::optional<bool> doNotDisturb() override;

private:
    QProcessEnvironment environment_;
    QString program_;
    int timeoutMs_;
};

// The "Inhibited" property of the running notification server (KDE Plasma
// and servers of the 1.3 notification interface). The server is never started
// by asking.
class NotificationsInhibitedReader final : public DoNotDisturbReader {
public:
    explicit NotificationsInhibitedReader(QDBusConnection bus, int timeoutMs = 1000);
    std::optional<bool> doNotDisturb() override;

private:
    QDBusConnection bus_;
    int timeoutMs_;
};

// dunst's "paused" property (interface org.dunstproject.cmd0), the state
// "dunstctl is-paused" prints.
class DunstPausedReader final : public DoNotDisturbReader {
public:
    explicit DunstPausedReader(QDBusConnection bus, int timeoutMs = 1000);
    std::optional<bool> doNotDisturb() override;

private:
    QDBusConnection bus_;
    int timeoutMs_;
};

// Whether a do-not-disturb mode is on: the first reader that can tell decides;
// when none can, the state is unknown.
class FocusMonitor {
public:
    explicit FocusMonitor(std::vector<std::unique_ptr<DoNotDisturbReader>> readers);

    // The readers for the running desktop, in the order they are asked: GNOME's
    // setting (only where XDG_CURRENT_DESKTOP names GNOME), the notification
    // server's Inhibited property, dunst's paused state.
    static std::vector<std::unique_ptr<DoNotDisturbReader>> desktopReaders(
        const QProcessEnvironment& environment, const QDBusConnection& sessionBus);

    FocusState sample();
    FocusState state() const { return state_; }

private:
    std::vector<std::unique_ptr<DoNotDisturbReader>> readers_;
    FocusState state_ = FocusState::unknown;
};

}  // namespace tesk
