/*
 * ScopedEnvironment records each variable's earlier value, or its absence, before setting it, and
 * restores them in reverse order on destruction; a variable set twice thus ends at its first
 * earlier value. SessionBus sets its folders first, then starts dbus-daemon so the daemon inherits
 * them. It reads the bus address from the daemon's first output line and exports that address.
 */
#include "support/SessionBus.h"

#include "support/ProbeProcess.h"

#include <QDir>
#include <atomic>

namespace tesk::test {

ScopedEnvironment::ScopedEnvironment(const std::map<QByteArray, QString>& variables) {
    for (const auto& [name, value] : variables)
        set(name, value);
}

void ScopedEnvironment::set(const QByteArray& name, const QString& value) {
    // Absence is kept as nullopt, so the destructor unsets the variable instead of leaving it set
    // to an empty value.
    previous_.emplace_back(name, qEnvironmentVariableIsSet(name.constData())
                                     ? std::optional<QByteArray>(qgetenv(name.constData()))
                                     : std::nullopt);
    qputenv(name.constData(), value.toUtf8());
}

ScopedEnvironment::~ScopedEnvironment() {
    for (auto it = previous_.rbegin(); it != previous_.rend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}

SessionBus::SessionBus(const std::map<QByteArray, QString>& extra) {
    static std::atomic<int> counter{0};
    // The counter makes each connection name unique, so connectToBus for a second bus does not
    // return the first bus's connection of the same name.
    connectionName_ = QStringLiteral("tesk-session-bus-%1").arg(++counter);
    const QString runtime = dir_.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // Owner-only permissions on the runtime folder, as XDG_RUNTIME_DIR requires.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const auto& [name, value] : extra)
        environment_.set(name, value);
    environment_.set("XDG_CONFIG_HOME", dir_.path());
    environment_.set("XDG_RUNTIME_DIR", runtime);
    // Started with the variables above, which the daemons it starts inherit.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    address_ = readLineOf(daemon_, 15000);
    if (address_.isEmpty()) {
        lastError_ = QStringLiteral("dbus-daemon did not start: ") +
                     QString::fromLocal8Bit(daemon_.readAllStandardError());
        return;
    }
    environment_.set("DBUS_SESSION_BUS_ADDRESS", address_);
}

SessionBus::~SessionBus() {
    QDBusConnection::disconnectFromBus(connectionName_);
    daemon_.terminate();
    if (!daemon_.waitForFinished(3000)) {
        daemon_.kill();
        daemon_.waitForFinished(3000);
    }
}

QDBusConnection SessionBus::connection() const {
    return QDBusConnection::connectToBus(address_, connectionName_);
}

}  // namespace tesk::test
