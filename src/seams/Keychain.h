#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace tesk {

// Why the system keyring could not do what was asked, with a text for the user.
struct KeychainError {
    enum class Kind {
        unavailable,  // no keyring service answers on the session bus
        locked,       // the keyring is locked and was not unlocked
        failed,       // the keyring answered with an error
    };
    Kind kind = Kind::failed;
    QString message;

    friend bool operator==(const KeychainError&, const KeychainError&) = default;
};

// A secret read: the text, nothing when no item exists, or the error.
struct KeychainRead {
    std::optional<QString> secret;
    std::optional<KeychainError> error;

    bool ok() const { return !error; }
};

// A write or a removal: done, or the error.
struct KeychainResult {
    std::optional<KeychainError> error;

    bool ok() const { return !error; }
};

struct KeychainItem {
    QString account;
    QString secret;

    friend bool operator==(const KeychainItem&, const KeychainItem&) = default;
};

struct KeychainItems {
    std::vector<KeychainItem> items;
    std::optional<KeychainError> error;

    bool ok() const { return !error; }
};

// The secrets of one service name in the system keyring, by account name.
// Every call blocks, possibly for long (a keyring started on demand, an
// unlock prompt): never on the main thread. Calls may come from several
// threads at once. Nothing throws.
class Keychain {
public:
    virtual ~Keychain() = default;
    virtual KeychainRead get(const QString& account) = 0;
    // Replaces the account's secret; on failure the stored one is kept.
    virtual KeychainResult set(const QString& account, const QString& secret) = 0;
    // Removing an account that holds nothing succeeds.
    virtual KeychainResult remove(const QString& account) = 0;
    // Every item of the service.
    virtual KeychainItems items() = 0;
};

}  // namespace tesk
