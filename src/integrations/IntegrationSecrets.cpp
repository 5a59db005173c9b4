#include "integrations/IntegrationSecrets.h"

#include "platform/Log.h"

#include <QMutexLocker>

namespace tesk {

IntegrationSecrets::IntegrationSecrets(Keychain& current, Keychain& legacy)
    : current_(current), legacy_(legacy) {}

void IntegrationSecrets::onServiceMigrated(std::function<void()> done) {
    QMutexLocker lock(&callbackMutex_);
    migrated_ = std::move(done);
}

std::optional<QString> IntegrationSecrets::cached(const QString& account) {
    QMutexLocker lock(&cacheMutex_);
    const auto found = cache_.constFind(account);
    if (found == cache_.constEnd())
        return std::nullopt;
    return *found;
}

void IntegrationSecrets::cache(const QString& account, const QString& secret) {
    QMutexLocker lock(&cacheMutex_);
    cache_.insert(account, secret);
}

void IntegrationSecrets::forget(const QString& account) {
    QMutexLocker lock(&cacheMutex_);
    cache_.remove(account);
}

KeychainRead IntegrationSecrets::get(const QString& account) {
    if (std::optional<QString> hit = cached(account))
        return {hit, std::nullopt};
    migrateLegacyServiceIfNeeded();
    KeychainRead read = current_.get(account);
    if (!read.ok())
        return read;
    if (read.secret) {
        cache(account, *read.secret);
        return read;
    }
    KeychainRead old = legacy_.get(account);
    if (!old.ok() || !old.secret)
        return old;
    // Kept under the old name if it cannot be moved; it is still the secret.
    set(account, old.secret);
    cache(account, *old.secret);
    return old;
}

KeychainResult IntegrationSecrets::set(const QString& account,
                                       const std::optional<QString>& secret) {
    if (!secret || secret->isEmpty())
        return remove(account);
    migrateLegacyServiceIfNeeded();
    KeychainResult stored = current_.set(account, *secret);
    if (!stored.ok())
        return stored;
    cache(account, *secret);
    legacy_.remove(account);
    return stored;
}

KeychainResult IntegrationSecrets::remove(const QString& account) {
    migrateLegacyServiceIfNeeded();
    forget(account);
    const KeychainResult removed = current_.remove(account);
    const KeychainResult removedOld = legacy_.remove(account);
    return removed.ok() ? removedOld : removed;
}

// An old item goes only once the same text reads back from the current
// service; an account the current service already holds keeps that secret.
bool IntegrationSecrets::moveLegacyItem(const KeychainItem& item) {
    const KeychainRead present = current_.get(item.account);
    if (!present.ok())
        return false;
    if (!present.secret) {
        if (!current_.set(item.account, item.secret).ok())
            return false;
        if (current_.get(item.account).secret != item.secret)
            return false;
    }
    return legacy_.remove(item.account).ok();
}

void IntegrationSecrets::migrateLegacyServiceIfNeeded() {
    if (serviceMigrated_)
        return;
    QMutexLocker lock(&migrationMutex_);
    if (serviceMigrated_)
        return;
    const KeychainItems old = legacy_.items();
    if (!old.ok())
        return;  // tried again on the next call
    for (const KeychainItem& item : old.items) {
        if (!moveLegacyItem(item)) {
            logLine(integrationsLog(), QStringLiteral("the key of %1 could not be moved to the "
                                                      "keyring service %2; it is read where it is")
                                           .arg(item.account, service));
        }
    }
    serviceMigrated_ = true;
    QMutexLocker callbackLock(&callbackMutex_);
    if (migrated_)
        migrated_();
}

}  // namespace tesk
