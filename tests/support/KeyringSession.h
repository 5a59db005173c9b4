#pragma once

#include "support/SessionBus.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace tesk::test {

// A private session bus of its own configuration, on which nothing starts on
// demand, and with `Keyring::unlocked` a gnome-keyring-daemon offering the
// Secret Service, unlocked with a password, that keeps its keyrings in a
// private folder. While it lives this process's DBUS_SESSION_BUS_ADDRESS
// points at the bus, so programs a test runs reach the same keyring.
// `Keyring::locked` offers a keyring made with a password and started again
// without it; `Keyring::none` is a bus without any keyring.
class KeyringSession {
public:
    enum class Keyring { none, unlocked, locked };
    explicit KeyringSession(Keyring keyring = Keyring::unlocked);
    ~KeyringSession();
    KeyringSession(const KeyringSession&) = delete;
    KeyringSession& operator=(const KeyringSession&) = delete;

    bool isReady() const { return ready_; }
    const QString& lastError() const { return lastError_; }
    const QString& address() const { return address_; }
    // The private folder the keyring and the bus live in; tests may keep
    // their files there too.
    QString folder() const { return dir_.path(); }
    // This process's environment with the bus and the private folders.
    QProcessEnvironment environment() const;

    // The secret under `service` and `account` as secret-tool, a separate
    // client of the keyring, reads it; empty when there is none.
    QString lookUp(const QString& service, const QString& account) const;
    // Stores a secret with secret-tool; true when it did.
    bool store(const QString& service, const QString& account, const QString& secret) const;

private:
    bool startBus();
    bool startKeyring(bool unlocked);
    void stopKeyring();

    QTemporaryDir dir_;
    ScopedEnvironment environment_;
    QProcess bus_;
    QProcess keyring_;
    QString address_;
    QString lastError_;
    bool ready_ = false;
};

}  // namespace tesk::test
