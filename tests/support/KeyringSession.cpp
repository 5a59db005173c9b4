/*
 * Gives a test its own session bus and, if asked, a gnome-keyring-daemon offering the Secret
 * Service on it, with its folders inside dir_. The bus comes up first and sets address_; the
 * keyring then starts against it, and secret-tool reaches it through environment(). For a locked
 * keyring the daemon starts unlocked, an item is stored, and the daemon restarts without --unlock
 * so the saved login keyring comes back locked. Errors land in lastError_ and leave ready_ false.
 */
#include "support/KeyringSession.h"

#include "support/DbusMock.h"
#include "support/Eventually.h"
#include "support/ProbeProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <atomic>

namespace tesk::test {

namespace {

// Terminate, then kill after 5 s; a process that never ran or already ended is left alone.
void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

}  // namespace

KeyringSession::KeyringSession(Keyring keyring) {
    const QString runtime = dir_.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QDir().mkpath(dir_.filePath(QStringLiteral("services")));
    QDir().mkpath(dir_.filePath(QStringLiteral("data")));
    // The runtime folder is made owner-only, as the XDG base directory rules ask of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment_.set("XDG_RUNTIME_DIR", runtime);
    environment_.set("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")));
    if (!startBus())
        return;
    if (keyring == Keyring::none) {
        ready_ = true;
        return;
    }
    ready_ = startKeyring(true);
    if (keyring == Keyring::locked) {
        // The login keyring is written with a value in it, and locked.
        ready_ = ready_ &&
                 store(QStringLiteral("test"), QStringLiteral("first"), QStringLiteral("value"));
        stopKeyring();
        ready_ = ready_ && startKeyring(false);
    }
}

KeyringSession::~KeyringSession() {
    // The keyring goes first, while the bus it is registered on still runs.
    stop(keyring_);
    stop(bus_);
}

void KeyringSession::stopKeyring() {
    stop(keyring_);
    static std::atomic<int> counter{0};
    // connectToBus with a name already in use hands back that connection, so each call takes a
    // fresh name; the inner block drops the connection object before disconnectFromBus.
    const QString name = QStringLiteral("tesk-keyring-stop-%1").arg(++counter);
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address_, name);
        // Waits for the Secret Service name to leave the bus so the next daemon can claim it.
        eventually([&] {
            return !bus.interface()
                        ->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))
                        .value();
        });
    }
    QDBusConnection::disconnectFromBus(name);
}

bool KeyringSession::startBus() {
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        lastError_ = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    // No service starts on demand: a keyring is there only when started.
    file.write(
        busConfiguration(dir_.path(), QStringLiteral("  <type>session</type>\n"
                                                     "  <servicedir>%1/services</servicedir>\n")
                                          .arg(dir_.path())));
    file.close();
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1")});
    // --print-address=1 prints the address on standard output; empty means the daemon failed, and
    // its standard error goes into lastError_.
    address_ = readLineOf(bus_, 15000);
    if (address_.isEmpty()) {
        lastError_ = QStringLiteral("dbus-daemon did not start: ") +
                     QString::fromLocal8Bit(bus_.readAllStandardError());
        return false;
    }
    environment_.set("DBUS_SESSION_BUS_ADDRESS", address_);
    return true;
}

bool KeyringSession::startKeyring(bool unlocked) {
    keyring_.setProcessEnvironment(environment());
    QStringList arguments{QStringLiteral("--foreground"), QStringLiteral("--components=secrets")};
    if (unlocked)
        arguments << QStringLiteral("--unlock");
    keyring_.start(QStringLiteral("gnome-keyring-daemon"), arguments);
    if (!keyring_.waitForStarted(10000)) {
        lastError_ =
            QStringLiteral("gnome-keyring-daemon did not start: ") + keyring_.errorString();
        return false;
    }
    // An empty password would make it prompt.
    if (unlocked)
        keyring_.write("test-keyring-password");
    // Closing standard input lets the daemon see the end of the password; it is closed in the
    // locked case too.
    keyring_.closeWriteChannel();
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("tesk-keyring-session-%1").arg(++counter);
    bool owned = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address_, name);
        // The state check keeps a daemon that has already exited from counting as ready, though
        // the wait then runs to eventually's 30 s limit.
        owned = eventually([&] {
            return keyring_.state() == QProcess::Running &&
                   bus.interface()
                       ->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))
                       .value();
        });
    }
    QDBusConnection::disconnectFromBus(name);
    if (!owned) {
        lastError_ = QStringLiteral("gnome-keyring-daemon did not offer the Secret Service: ") +
                     QString::fromLocal8Bit(keyring_.readAllStandardError());
    }
    return owned;
}

QProcessEnvironment KeyringSession::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME points into dir_, so child programs resolve their home folder there.
    environment.insert(QStringLiteral("HOME"), dir_.path());
    return environment;
}

QString KeyringSession::lookUp(const QString& service, const QString& account) const {
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("service"),
                                               service, QStringLiteral("account"), account});
    tool.waitForFinished(30000);
    // secret-tool prints the stored secret on standard output, so a missing item or a failed run
    // gives an empty string.
    return QString::fromUtf8(tool.readAllStandardOutput());
}

bool KeyringSession::store(const QString& service, const QString& account,
                           const QString& secret) const {
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("store"), QStringLiteral("--label=test"), QStringLiteral("service"),
                service, QStringLiteral("account"), account});
    // secret-tool store reads the secret from standard input; closing it marks the end.
    tool.write(secret.toUtf8());
    tool.closeWriteChannel();
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

}  // namespace tesk::test
