#pragma once

#include "seams/AccessProbe.h"

#include <QDBusConnection>
#include <QString>

namespace tesk {

// The session's answers on Linux: raw input through XInput 2 on the X
// display, location through GeoClue2 on the system bus, the keyring through
// the Secret Service on the session bus. Each call opens a connection of its
// own and closes it again, so that it never disturbs the connections the
// rest of Tesk uses (GeoClue gives one client per connection) and can run on
// any thread. Every bus call waits at most `timeoutMs`.
class LinuxAccessProbe final : public AccessProbe {
public:
    struct Options {
        // Empty: $DISPLAY.
        QString display;
        // Running through XWayland: raw input sees only X11 applications.
        bool wayland = false;
        // Drawing on a Wayland compositor's own layers, with no X11 input at all.
        bool waylandNative = false;
        // Bus addresses; empty: the standard system and session buses.
        QString systemBus;
        QString sessionBus;
        // The name GeoClue's agents show when they ask the user.
        QString desktopId = QStringLiteral("tesk");
        int timeoutMs = 3000;
    };

    explicit LinuxAccessProbe(Options options) : options_(std::move(options)) {}

    AccessAnswer rawInput() override;
    AccessAnswer location() override;
    AccessAnswer keyring() override;

private:
    // A fresh private connection; `name` is unique per call.
    QDBusConnection open(QDBusConnection::BusType type, const QString& address) const;

    Options options_;
};

}  // namespace tesk
