#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <optional>
#include <vector>

namespace tesk::test {

// Sets environment variables of this process while it lives, so that the
// programs a test starts see them; the old values come back at the end.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::map<QByteArray, QString>& variables = {});
    ~ScopedEnvironment();
    void set(const QByteArray& name, const QString& value);
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> previous_;
};

// A private session bus for one test, on which the desktop's settings
// daemons (xfconfd, dconf) start on demand from their service files, and
// keep what they store in a private folder. While it lives, this process's
// DBUS_SESSION_BUS_ADDRESS, XDG_CONFIG_HOME and XDG_RUNTIME_DIR, and the
// `extra` variables, point there, so tools the test runs use them too.
class SessionBus {
public:
    explicit SessionBus(const std::map<QByteArray, QString>& extra = {});
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool isReady() const { return !address_.isEmpty(); }
    const QString& lastError() const { return lastError_; }
    // The private folder, also XDG_CONFIG_HOME.
    QString folder() const { return dir_.path(); }
    // A connection of its own to the private bus.
    QDBusConnection connection() const;

private:
    QTemporaryDir dir_;
    ScopedEnvironment environment_;
    QProcess daemon_;
    QString address_;
    QString connectionName_;
    QString lastError_;
};

}  // namespace tesk::test
