#pragma once

#include "seams/Keychain.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

namespace tesk {

// The integrations' secrets in the system keyring, under the service
// "com.tesk.integrations", with a cache in memory (never written anywhere)
// of what was read or written. Items an earlier version kept under the old
// service name "com.vimo.integrations" are moved over before the first item
// is touched.
//
// Every call but forget() blocks on the keyring: worker threads only. Calls
// may come from several threads at once; the cache's lock is never held
// across a keyring call.
class IntegrationSecrets {
public:
    static inline const QString service = QStringLiteral("com.tesk.integrations");
    static inline const QString legacyService = QStringLiteral("com.vimo.integrations");

    IntegrationSecrets(Keychain& current, Keychain& legacy);

    // The old service was emptied by an earlier run.
    void assumeServiceMigrated() { serviceMigrated_ = true; }
    // Called, on the thread that did it, once the old service was emptied
    // (not when it could not be read). Null stops the calls.
    void onServiceMigrated(std::function<void()> done);

    // The secret, from the cache or the keyring; found only under the old
    // service it is moved to the current one.
    KeychainRead get(const QString& account);
    // Stores `secret`; nothing or an empty text removes the account. On
    // failure the stored secret and the cache are left as they were.
    KeychainResult set(const QString& account, const std::optional<QString>& secret);
    // Removes the account from both services and from the cache.
    KeychainResult remove(const QString& account);
    // Drops the account from the cache only.
    void forget(const QString& account);

private:
    void migrateLegacyServiceIfNeeded();
    bool moveLegacyItem(const KeychainItem& item);
    std::optional<QString> cached(const QString& account);
    void cache(const QString& account, const QString& secret);

    Keychain& current_;
    Keychain& legacy_;
    std::atomic<bool> serviceMigrated_ = false;
    QMutex migrationMutex_;
    QMutex callbackMutex_;
    std::function<void()> migrated_;
    QMutex cacheMutex_;
    QHash<QString, QString> cache_;
};

}  // namespace tesk
