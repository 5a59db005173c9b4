#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QJSEngine>
#include <QString>

namespace tesk::test {

// plasmashell's scripting on a session bus ("org.kde.plasmashell",
// evaluateScript): the scripts run in a JavaScript engine against desktops
// of the shape Plasma's scripting gives them (screen, wallpaperPlugin,
// currentConfigGroup, readConfig, writeConfig), one per screen, and what
// they print is the answer. The desktops keep their settings between calls.
class PlasmaShellStandIn : public QDBusVirtualObject {
public:
    PlasmaShellStandIn(QDBusConnection bus, int screens);
    ~PlasmaShellStandIn() override;

    bool isRegistered() const { return registered_; }
    // Runs `script` here, as a user's own script would; what it printed.
    QString evaluate(const QString& script);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusConnection bus_;
    QJSEngine engine_;
    bool registered_ = false;
};

}  // namespace tesk::test
