#pragma once

#include "seams/Keychain.h"

#include <QMutex>
#include <QString>
#include <memory>

namespace tesk {

// The keyring through the Secret Service (GNOME Keyring, KWallet, KeePassXC)
// with libsecret. Each item carries the attributes "service" and "account";
// secrets are UTF-8 text. The keyring is reached on first use, through the
// session bus of DBUS_SESSION_BUS_ADDRESS, and again after that bus went
// away (which never ends the program); calls are made one at a time. There is
// never a fallback to a file.
class SecretServiceKeychain final : public Keychain {
public:
    explicit SecretServiceKeychain(QString service);
    ~SecretServiceKeychain() override;
    SecretServiceKeychain(const SecretServiceKeychain&) = delete;
    SecretServiceKeychain& operator=(const SecretServiceKeychain&) = delete;

    KeychainRead get(const QString& account) override;
    KeychainResult set(const QString& account, const QString& secret) override;
    KeychainResult remove(const QString& account) override;
    KeychainItems items() override;

    static const QString unavailableMessage;

private:
    struct Connection;
    // The open connection, or the error; with mutex_ held.
    Connection* connection(std::optional<KeychainError>& error);

    const QString service_;
    QMutex mutex_;
    std::unique_ptr<Connection> connection_;
};

}  // namespace tesk
