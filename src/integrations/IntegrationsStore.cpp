#include "integrations/IntegrationsStore.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QThread>
#include <algorithm>

namespace tesk {

struct IntegrationsStoreText {
    Q_DECLARE_TR_FUNCTIONS(IntegrationsStore)
};

namespace {

const QString legacyPrefix = QStringLiteral("vimo.integrations.");

// The providers of the earlier layout, one connection each, in order.
const QStringList legacyProviders = {
    QStringLiteral("chartmogul"), QStringLiteral("lemonsqueezy"), QStringLiteral("dodo"),
    QStringLiteral("plausible"),  QStringLiteral("trustmrr"),     QStringLiteral("ahrefs"),
    QStringLiteral("coingecko"),  QStringLiteral("hackernews"),   QStringLiteral("reddit")};

std::optional<QString> trimmed(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

// A JSON array with at least one entry; anything else counts as empty.
bool isNonEmptyList(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.isArray() && !document.array().isEmpty();
}

// An entry of the stored endpoint list, read or not, that names `id`.
bool storedEntryHasId(const nlohmann::json& entry, const QUuid& id) {
    if (!entry.is_object())
        return false;
    const auto found = entry.find("id");
    return found != entry.end() && found->is_string() &&
           QUuid::fromString(QString::fromStdString(found->get<std::string>())) == id;
}

KeychainError mainThreadError() {
    return {KeychainError::Kind::failed,
            IntegrationsStoreText::tr("the keyring is not asked from the main thread")};
}

}  // namespace

QString integrationKeys::readinessFlag(const QUuid& id) {
    return legacyPrefix + storedId(id) + QStringLiteral(".configured");
}

struct IntegrationsStore::LegacyPlan {
    std::vector<IntegrationConnection> connections;
    // Old keyring account, and the connection that takes its secret.
    std::vector<std::pair<QString, QUuid>> moves;
    // Ready without a secret.
    std::vector<QUuid> ready;
};

IntegrationsStore::IntegrationsStore(DefaultsStore& defaults, NotificationBus& bus,
                                     IntegrationSecrets& secrets, Track track, QObject* parent)
    : QObject(parent), defaults_(defaults), bus_(bus), secrets_(secrets), track_(std::move(track)) {
    keyring_.setMaxThreadCount(1);
    defaults_.keepMarkers({integrationKeys::connectionsMigrated, integrationKeys::cursorRemoved,
                           integrationKeys::serviceMigrated});
    if (defaults_.boolValue(integrationKeys::serviceMigrated).value_or(false))
        secrets_.assumeServiceMigrated();
    secrets_.onServiceMigrated([this] {
        QMetaObject::invokeMethod(
            this, [this] { defaults_.setBool(integrationKeys::serviceMigrated, true); },
            Qt::QueuedConnection);
    });
    quoteEnabled_ = defaults_.boolValue(integrationKeys::quoteEnabled).value_or(true);
    loadConnections();
    loadCustomEndpoints();
    migrateLegacyConnectionsIfNeeded();
    removeDeprecatedCursorConnectionsIfNeeded();
}

IntegrationsStore::~IntegrationsStore() {
    secrets_.onServiceMigrated(nullptr);
    keyring_.waitForDone();
}

template <typename Result>
void IntegrationsStore::offMain(std::function<Result()> work,
                                std::function<void(const Result&)> then) {
    keyring_.start([this, work = std::move(work), then = std::move(then)] {
        Result result = work();
        QMetaObject::invokeMethod(
            this, [then, result = std::move(result)] { then(result); }, Qt::QueuedConnection);
    });
}

void IntegrationsStore::removeSecretsLater(const QStringList& accounts) {
    offMain<bool>(
        [this, accounts] {
            for (const QString& account : accounts)
                secrets_.remove(account);
            return true;
        },
        [](const bool&) {});
}

void IntegrationsStore::waitForKeyring() {
    keyring_.waitForDone();
}

void IntegrationsStore::loadConnections() {
    connections_.clear();
    unreadableConnections_ = QJsonArray();
    const QJsonValue stored = defaults_.jsonValue(integrationKeys::connections);
    if (stored.isUndefined())
        return;
    if (!stored.isArray()) {
        connectionsAside_ = stored;
        logLine(integrationsLog(),
                QStringLiteral("%1 is not a list; it is kept as %2 when the connections are next "
                               "saved")
                    .arg(integrationKeys::connections, integrationKeys::unreadableConnections));
        return;
    }
    DecodedConnections decoded = decodeConnections(stored.toArray());
    connections_ = std::move(decoded.connections);
    unreadableConnections_ = decoded.unreadable;
    if (!unreadableConnections_.isEmpty()) {
        logLine(integrationsLog(), QStringLiteral("%1 holds %2 connection(s) that cannot be read; "
                                                  "they are skipped and kept as they are")
                                       .arg(integrationKeys::connections)
                                       .arg(unreadableConnections_.size()));
    }
}

void IntegrationsStore::loadCustomEndpoints() {
    if (!defaults_.boolValue(integrationKeys::customExists).value_or(false))
        return;
    const bool wasUnreadable = customState_ == CustomState::unreadable;
    customState_ = CustomState::loading;
    offMain<KeychainRead>([this] { return secrets_.get(customAccount); },
                          [this, wasUnreadable](const KeychainRead& read) {
                              if (!read.ok()) {
                                  customState_ = CustomState::unreadable;
                                  logLine(integrationsLog(),
                                          QStringLiteral("the custom endpoints could not be read: "
                                                         "%1")
                                              .arg(read.error->message));
                                  return;
                              }
                              const QByteArray data = read.secret.value_or(QString()).toUtf8();
                              const bool changed = wasUnreadable || data != customData_;
                              customState_ = CustomState::loaded;
                              customData_ = data;
                              if (changed)
                                  notifyChanged();
                          });
}

void IntegrationsStore::reloadCustomEndpoints() {
    secrets_.forget(customAccount);
    if (defaults_.boolValue(integrationKeys::customExists).value_or(false)) {
        loadCustomEndpoints();
        return;
    }
    const bool changed = customState_ != CustomState::loaded || !customData_.isEmpty();
    customState_ = CustomState::loaded;
    customData_.clear();
    if (changed)
        notifyChanged();
}

// The stored list is never written over before it was read.
std::optional<KeychainError> IntegrationsStore::customWriteRefusal() const {
    switch (customState_) {
        case CustomState::loaded:
            return std::nullopt;
        case CustomState::loading:
            return KeychainError{
                KeychainError::Kind::failed,
                IntegrationsStoreText::tr("The saved custom endpoints are still being read "
                                          "from the system keyring; try again")};
        case CustomState::unreadable:
            return KeychainError{
                KeychainError::Kind::failed,
                IntegrationsStoreText::tr("The saved custom endpoints could not be read "
                                          "from the system keyring, so they are not "
                                          "replaced")};
    }
    return std::nullopt;
}

void IntegrationsStore::setCustomEndpointsData(const QByteArray& json, Done done) {
    if (const std::optional<KeychainError> refusal = customWriteRefusal()) {
        if (done)
            done(refusal);
        return;
    }
    const QString text = QString::fromUtf8(json);
    customPending_ = json;
    ++customWrites_;
    offMain<KeychainResult>([this, text] { return secrets_.set(customAccount, text); },
                            [this, json, done](const KeychainResult& result) {
                                if (--customWrites_ == 0)
                                    customPending_.clear();
                                if (result.ok()) {
                                    customData_ = json;
                                    defaults_.setBool(integrationKeys::customExists,
                                                      isNonEmptyList(json));
                                    notifyChanged();
                                }
                                if (done)
                                    done(result.error);
                            });
}

std::vector<CustomAPIConfig> IntegrationsStore::customAPIs() const {
    return decodeCustomAPIs(customData_).configs;
}

void IntegrationsStore::editCustomAPIs(const std::function<void(nlohmann::json&)>& edit,
                                       Done done) {
    if (const std::optional<KeychainError> refusal = customWriteRefusal()) {
        if (done)
            done(refusal);
        return;
    }
    // An edit made while an earlier one is still on its way to the keyring
    // builds on that one, which would otherwise be written over.
    const QByteArray& latest = customWrites_ > 0 ? customPending_ : customData_;
    nlohmann::json list = latest.isEmpty()
                              ? nlohmann::json::array()
                              : nlohmann::json::parse(latest.constData(), nullptr, false);
    if (!list.is_array()) {
        if (done) {
            done(KeychainError{
                KeychainError::Kind::failed,
                IntegrationsStoreText::tr("The saved custom endpoints cannot be read, so "
                                          "they are not replaced")});
        }
        return;
    }
    edit(list);
    setCustomEndpointsData(QByteArray::fromStdString(list.dump()), std::move(done));
}

void IntegrationsStore::upsertCustomAPI(const CustomAPIConfig& config, Done done) {
    editCustomAPIs(
        [&](nlohmann::json& list) {
            for (nlohmann::json& entry : list) {
                if (storedEntryHasId(entry, config.id)) {
                    entry = customAPIToJson(config);
                    return;
                }
            }
            list.push_back(customAPIToJson(config));
            if (track_)
                track_(QStringLiteral("custom_api_added"), {});
        },
        std::move(done));
}

void IntegrationsStore::deleteCustomAPI(const QUuid& id, Done done) {
    editCustomAPIs(
        [&](nlohmann::json& list) {
            nlohmann::json kept = nlohmann::json::array();
            for (const nlohmann::json& entry : list) {
                if (!storedEntryHasId(entry, id))
                    kept.push_back(entry);
            }
            list = std::move(kept);
        },
        std::move(done));
}

std::vector<IntegrationConnection> IntegrationsStore::connections(const QString& provider) const {
    std::vector<IntegrationConnection> matching;
    std::copy_if(connections_.begin(), connections_.end(), std::back_inserter(matching),
                 [&](const IntegrationConnection& c) { return c.provider == provider; });
    return matching;
}

std::optional<IntegrationConnection> IntegrationsStore::connection(const QUuid& id) const {
    const auto found = std::find_if(connections_.begin(), connections_.end(),
                                    [&](const IntegrationConnection& c) { return c.id == id; });
    if (found == connections_.end())
        return std::nullopt;
    return *found;
}

QString IntegrationsStore::nextDefaultName(const QString& provider) const {
    const std::size_t existing = connections(provider).size();
    const QString name = IntegrationConnection::defaultName(provider);
    if (existing == 0)
        return name;
    return name + QLatin1Char(' ') + QString::number(existing + 1);
}

IntegrationConnection IntegrationsStore::newConnection(const QString& provider, const QString& name,
                                                       const std::optional<QString>& extra) const {
    IntegrationConnection c;
    c.id = QUuid::createUuid();
    c.provider = provider;
    const QString givenName = name.trimmed();
    c.name = givenName.isEmpty() ? nextDefaultName(provider) : givenName;
    c.extra = trimmed(extra);
    return c;
}

void IntegrationsStore::append(const IntegrationConnection& connection) {
    connections_.push_back(connection);
    saveConnections();
    notifyChanged();
    if (track_)
        track_(QStringLiteral("integration_added"),
               {{QStringLiteral("provider"), connection.provider}});
}

IntegrationConnection IntegrationsStore::addConnection(const QString& provider, const QString& name,
                                                       const std::optional<QString>& extra) {
    const IntegrationConnection connection = newConnection(provider, name, extra);
    append(connection);
    return connection;
}

void IntegrationsStore::addConnection(const QString& provider, const QString& name,
                                      const std::optional<QString>& extra, const QString& secret,
                                      Added done) {
    const QUuid id = QUuid::createUuid();
    const QString key = secret.trimmed();
    const QString account = secretAccount(id);
    offMain<KeychainResult>(
        [this, account, key] { return secrets_.set(account, key); },
        [this, id, provider, name, extra, key, done](const KeychainResult& result) {
            if (!result.ok()) {
                if (done)
                    done(std::nullopt, result);
                return;
            }
            // Named among the connections there are once the key is saved.
            IntegrationConnection connection = newConnection(provider, name, extra);
            connection.id = id;
            setReady(id, !key.isEmpty());
            append(connection);
            if (done)
                done(connection, result);
        });
}

void IntegrationsStore::updateConnection(const IntegrationConnection& connection) {
    const auto found =
        std::find_if(connections_.begin(), connections_.end(),
                     [&](const IntegrationConnection& c) { return c.id == connection.id; });
    if (found == connections_.end())
        return;
    *found = connection;
    saveConnections();
    notifyChanged();
}

void IntegrationsStore::deleteConnection(const QUuid& id, Done done) {
    const auto removed = std::remove_if(connections_.begin(), connections_.end(),
                                        [&](const IntegrationConnection& c) { return c.id == id; });
    connections_.erase(removed, connections_.end());
    saveConnections();
    notifyChanged();
    const QString account = secretAccount(id);
    secrets_.forget(account);
    offMain<KeychainResult>([this, account] { return secrets_.remove(account); },
                            [this, id, done](const KeychainResult& result) {
                                noteResult(id, result);
                                if (done)
                                    done(result.error);
                            });
}

void IntegrationsStore::setSecret(const QUuid& id, const std::optional<QString>& secret,
                                  Done done) {
    const std::optional<QString> key = trimmed(secret);
    const QString account = secretAccount(id);
    offMain<KeychainResult>([this, account, key] { return secrets_.set(account, key); },
                            [this, id, key, done](const KeychainResult& result) {
                                noteResult(id, result);
                                if (result.ok()) {
                                    const bool saved = key && !key->isEmpty();
                                    setReady(id, saved);
                                    std::optional<IntegrationConnection> existing = connection(id);
                                    if (saved && existing) {
                                        existing->enabled = true;
                                        updateConnection(*existing);
                                    } else {
                                        notifyChanged();
                                    }
                                }
                                if (done)
                                    done(result.error);
                            });
}

void IntegrationsStore::noteResult(const QUuid& id, const KeychainResult& result) {
    if (result.ok())
        lastErrors_.remove(id);
    else
        lastErrors_.insert(id, result.error->message);
}

std::optional<QString> IntegrationsStore::lastError(const QUuid& id) const {
    const auto found = lastErrors_.constFind(id);
    if (found == lastErrors_.constEnd())
        return std::nullopt;
    return *found;
}

KeychainRead IntegrationsStore::secret(const QUuid& id) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        return {std::nullopt, mainThreadError()};
    return secrets_.get(secretAccount(id));
}

bool IntegrationsStore::hasSecret(const QUuid& id) const {
    return defaults_.boolValue(integrationKeys::readinessFlag(id)).value_or(false);
}

void IntegrationsStore::setReady(const QUuid& id, bool ready) {
    defaults_.setBool(integrationKeys::readinessFlag(id), ready);
}

void IntegrationsStore::markReady(const QUuid& id) {
    setReady(id, true);
    notifyChanged();
}

bool IntegrationsStore::isReady(const IntegrationConnection& connection) const {
    return tesk::isReady(connection, hasSecret(connection.id));
}

void IntegrationsStore::setQuoteEnabled(bool enabled) {
    quoteEnabled_ = enabled;
    defaults_.setBool(integrationKeys::quoteEnabled, enabled);
    notifyChanged();
}

void IntegrationsStore::saveConnections() {
    if (connectionsAside_) {
        defaults_.setData(integrationKeys::unreadableConnections, *connectionsAside_);
        connectionsAside_.reset();
    }
    defaults_.setData(integrationKeys::connections,
                      encodeConnections(connections_, unreadableConnections_));
}

void IntegrationsStore::notifyChanged() {
    emit changed();
    QMetaObject::invokeMethod(
        this, [this] { bus_.post(notifications::integrationsChanged); }, Qt::QueuedConnection);
}

void IntegrationsStore::reload(const QStringList& changedKeys) {
    const bool flags = std::any_of(changedKeys.begin(), changedKeys.end(), [](const QString& k) {
        return k.startsWith(legacyPrefix) && k.endsWith(QStringLiteral(".configured"));
    });
    const bool list = changedKeys.contains(integrationKeys::connections);
    const bool quote = changedKeys.contains(integrationKeys::quoteEnabled);
    if (!flags && !list && !quote)
        return;
    if (quote)
        quoteEnabled_ = defaults_.boolValue(integrationKeys::quoteEnabled).value_or(true);
    if (list) {
        const std::vector<IntegrationConnection> before = connections_;
        loadConnections();
        for (const IntegrationConnection& gone : before) {
            if (!connection(gone.id))
                secrets_.forget(secretAccount(gone.id));
        }
    }
    notifyChanged();
}

// The earlier layout kept one connection per provider under keys of its own
// and its secret under the provider's name.
IntegrationsStore::LegacyPlan IntegrationsStore::planLegacyConnections() const {
    LegacyPlan plan;
    const auto flag = [this](const QString& provider, const char* what) {
        return defaults_.boolValue(legacyPrefix + provider + QLatin1String(what)).value_or(false);
    };
    const auto add = [&plan](const QString& provider, bool enabled,
                             const std::optional<QString>& extra) -> IntegrationConnection& {
        IntegrationConnection c;
        c.id = QUuid::createUuid();
        c.provider = provider;
        c.name = IntegrationConnection::defaultName(provider);
        c.enabled = enabled;
        c.extra = extra;
        plan.connections.push_back(c);
        return plan.connections.back();
    };
    const QString stripe = QStringLiteral("stripe");
    if (flag(stripe, ".configured") || flag(stripe, ".enabled"))
        plan.moves.emplace_back(stripe, add(stripe, flag(stripe, ".enabled"), std::nullopt).id);
    const QString github = QStringLiteral("github");
    const QString user =
        defaults_.stringValue(legacyPrefix + QStringLiteral("github.username")).value_or(QString());
    if (!user.trimmed().isEmpty()) {
        const QUuid id = add(github, flag(github, ".enabled"), user).id;
        if (flag(github, ".hasToken"))
            plan.moves.emplace_back(github, id);
        plan.ready.push_back(id);
    }
    for (const QString& provider : legacyProviders) {
        if (!flag(provider, ".configured"))
            continue;
        std::optional<QString> extra;
        if (provider == QLatin1String("plausible"))
            extra = defaults_.stringValue(legacyPrefix + QStringLiteral("plausible.extra"));
        plan.moves.emplace_back(provider, add(provider, flag(provider, ".enabled"), extra).id);
    }
    return plan;
}

// The secrets are copied to their new accounts first; only when every one
// could be read and written is the new list saved, and only then are the
// old accounts removed. A keyring that cannot be reached leaves all for the
// next start.
void IntegrationsStore::migrateLegacyConnectionsIfNeeded() {
    if (defaults_.boolValue(integrationKeys::connectionsMigrated).value_or(false))
        return;
    if (!connections_.empty() || !unreadableConnections_.isEmpty() || connectionsAside_) {
        defaults_.setBool(integrationKeys::connectionsMigrated, true);
        return;
    }
    const LegacyPlan plan = planLegacyConnections();
    if (plan.connections.empty()) {
        defaults_.setBool(integrationKeys::connectionsMigrated, true);
        return;
    }
    if (plan.moves.empty()) {
        finishLegacyConnections(plan, {});
        return;
    }
    using Moved = std::optional<QHash<QUuid, bool>>;
    offMain<Moved>(
        [this, plan]() -> Moved {
            QHash<QUuid, bool> moved;
            for (const auto& [account, id] : plan.moves) {
                const KeychainRead read = secrets_.get(account);
                if (!read.ok())
                    return std::nullopt;
                if (read.secret && !secrets_.set(secretAccount(id), read.secret).ok())
                    return std::nullopt;
                moved.insert(id, read.secret.has_value());
            }
            return moved;
        },
        [this, plan](const Moved& moved) {
            if (!moved) {
                logLine(integrationsLog(),
                        QStringLiteral("the connections of an earlier version wait for the "
                                       "system keyring; they are taken over at a later start"));
                return;
            }
            finishLegacyConnections(plan, *moved);
        });
}

void IntegrationsStore::finishLegacyConnections(const LegacyPlan& plan,
                                                const QHash<QUuid, bool>& moved) {
    connections_.insert(connections_.end(), plan.connections.begin(), plan.connections.end());
    saveConnections();
    for (const QUuid& id : plan.ready)
        setReady(id, true);
    QStringList oldAccounts;
    for (const auto& [account, id] : plan.moves) {
        if (moved.value(id)) {
            setReady(id, true);
            oldAccounts << account;
        }
    }
    defaults_.setBool(integrationKeys::connectionsMigrated, true);
    notifyChanged();
    removeSecretsLater(oldAccounts);
}

void IntegrationsStore::removeDeprecatedCursorConnectionsIfNeeded() {
    if (defaults_.boolValue(integrationKeys::cursorRemoved).value_or(false))
        return;
    QStringList accounts;
    for (const IntegrationConnection& c : connections(QStringLiteral("cursor"))) {
        accounts << secretAccount(c.id);
        secrets_.forget(secretAccount(c.id));
        defaults_.remove(integrationKeys::readinessFlag(c.id));
    }
    if (!accounts.isEmpty()) {
        std::erase_if(connections_, [](const IntegrationConnection& c) {
            return c.provider == QLatin1String("cursor");
        });
        saveConnections();
    }
    defaults_.setBool(integrationKeys::cursorRemoved, true);
    if (accounts.isEmpty())
        return;
    notifyChanged();
    removeSecretsLater(accounts);
}

}  // namespace tesk
