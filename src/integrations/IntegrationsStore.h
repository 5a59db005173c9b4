#pragma once

#include "integrations/CustomAPIConfig.h"
#include "integrations/IntegrationConnection.h"
#include "integrations/IntegrationSecrets.h"
#include "model/NotificationBus.h"
#include "platform/DefaultsStore.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QThreadPool>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

namespace tesk {

// Keys of the integrations in the defaults store.
namespace integrationKeys {
inline const QString connections = QStringLiteral("vimo.integrations.connections");
// Where a stored connection list that is not a list at all is kept.
inline const QString unreadableConnections =
    QStringLiteral("vimo.integrations.connections.unreadable");
inline const QString quoteEnabled = QStringLiteral("vimo.integrations.quote.enabled");
inline const QString customExists = QStringLiteral("vimo.integrations.custom.exists");
inline const QString connectionsMigrated = QStringLiteral("vimo.integrations.v2");
inline const QString cursorRemoved = QStringLiteral("vimo.integrations.removedCursor");
inline const QString serviceMigrated = QStringLiteral("tesk.keychain.serviceMigrated");
// "vimo.integrations.<ID>.configured": the connection's readiness flag.
QString readinessFlag(const QUuid& id);
}  // namespace integrationKeys

// The user's web-service connections, their secrets, the custom endpoints
// and the daily quote's switch. Every change is saved at once and announced
// with one "vimo.integrations.changed" post, after the change has returned.
//
// Everything but secret() runs on the main thread. The keyring is only ever
// used on the store's own worker thread (in the order the calls were made)
// or on the caller's worker thread in secret(); what it answered comes back
// through the main loop to the `done` callbacks.
//
// A stored connection that cannot be read is skipped and kept as it was
// (written back after the others), a stored list that is not a list is kept
// aside under its own key, and the custom endpoints are never written over
// while the stored ones could not be read.
class IntegrationsStore : public QObject {
    Q_OBJECT
public:
    static inline const QString customAccount = QStringLiteral("custom_apis");

    using Track = std::function<void(const QString& event, const QMap<QString, QString>& props)>;
    using Done = std::function<void(const std::optional<KeychainError>& error)>;
    using Added =
        std::function<void(const std::optional<IntegrationConnection>&, const KeychainResult&)>;

    // `track` sends a usage event (it may drop it).
    IntegrationsStore(DefaultsStore& defaults, NotificationBus& bus, IntegrationSecrets& secrets,
                      Track track = {}, QObject* parent = nullptr);
    ~IntegrationsStore() override;
    void setTrack(Track track) { track_ = std::move(track); }

    const std::vector<IntegrationConnection>& connections() const { return connections_; }
    std::vector<IntegrationConnection> connections(const QString& provider) const;
    std::optional<IntegrationConnection> connection(const QUuid& id) const;

    // Adds a connection without a secret: the name trimmed, or the provider's
    // next default name; `extra` trimmed.
    IntegrationConnection addConnection(const QString& provider, const QString& name,
                                        const std::optional<QString>& extra);
    // Saves `secret` first and adds the connection, ready, only once it is
    // in the keyring; on failure nothing is added or written.
    void addConnection(const QString& provider, const QString& name,
                       const std::optional<QString>& extra, const QString& secret, Added done);
    QString nextDefaultName(const QString& provider) const;
    void updateConnection(const IntegrationConnection& connection);
    // Removes the connection at once and then its secret from the keyring.
    void deleteConnection(const QUuid& id, Done done = {});

    // Stores the secret trimmed (an empty one removes it); only once the
    // keyring has it is the readiness flag set (and the connection enabled).
    // On failure the flag, the stored secret and `enabled` stay as they were.
    void setSecret(const QUuid& id, const std::optional<QString>& secret, Done done = {});
    // The readiness flag; the keyring is not asked.
    bool hasSecret(const QUuid& id) const;
    void markReady(const QUuid& id);
    bool isReady(const IntegrationConnection& connection) const;
    // What the keyring last refused for the connection in this run.
    std::optional<QString> lastError(const QUuid& id) const;

    // The connection's secret for a fetch: blocks on the keyring, so only
    // from a worker thread.
    KeychainRead secret(const QUuid& id);

    // The custom endpoint list as the JSON text it is kept as in the
    // keyring; empty when there is none, or until it was read after start.
    const QByteArray& customEndpointsData() const { return customData_; }
    // True when the stored list could not be read: it is not written over
    // (nor while it is being read).
    bool customEndpointsUnreadable() const { return customState_ == CustomState::unreadable; }
    void setCustomEndpointsData(const QByteArray& json, Done done = {});
    // The endpoints that can be read.
    std::vector<CustomAPIConfig> customAPIs() const;
    // Replaces the endpoint with the same id, or appends it; entries of the
    // stored list that cannot be read stay in it as they are.
    void upsertCustomAPI(const CustomAPIConfig& config, Done done = {});
    void deleteCustomAPI(const QUuid& id, Done done = {});

    bool quoteEnabled() const { return quoteEnabled_; }
    void setQuoteEnabled(bool enabled);

    // Reads anew what an outside edit of the defaults file changed.
    void reload(const QStringList& changedKeys);
    // Reads the custom endpoints anew from the keyring, after another
    // program changed them; announces only a list that changed.
    void reloadCustomEndpoints();
    // Lets the keyring work queued so far finish (tests, the command line).
    void waitForKeyring();

signals:
    void changed();

private:
    struct LegacyPlan;
    void loadConnections();
    void loadCustomEndpoints();
    std::optional<KeychainError> customWriteRefusal() const;
    void migrateLegacyConnectionsIfNeeded();
    LegacyPlan planLegacyConnections() const;
    void finishLegacyConnections(const LegacyPlan& plan, const QHash<QUuid, bool>& moved);
    void removeDeprecatedCursorConnectionsIfNeeded();
    void saveConnections();
    void notifyChanged();
    // Leftovers nobody waits for; what the keyring answers changes nothing.
    void removeSecretsLater(const QStringList& accounts);
    void setReady(const QUuid& id, bool ready);
    void noteResult(const QUuid& id, const KeychainResult& result);
    IntegrationConnection newConnection(const QString& provider, const QString& name,
                                        const std::optional<QString>& extra) const;
    void append(const IntegrationConnection& connection);
    // The stored list edited by `edit`, saved; refused when it is no list.
    void editCustomAPIs(const std::function<void(nlohmann::json& list)>& edit, Done done);

    // Runs `work` on the keyring thread and `then` with its result on the
    // main thread, unless the store is gone by then.
    template <typename Result>
    void offMain(std::function<Result()> work, std::function<void(const Result&)> then);

    DefaultsStore& defaults_;
    NotificationBus& bus_;
    IntegrationSecrets& secrets_;
    Track track_;
    std::vector<IntegrationConnection> connections_;
    QJsonArray unreadableConnections_;
    std::optional<QJsonValue> connectionsAside_;
    bool quoteEnabled_ = true;
    QByteArray customData_;
    // The list last handed to the keyring, while writes are on their way.
    QByteArray customPending_;
    int customWrites_ = 0;
    enum class CustomState { loaded, loading, unreadable };
    CustomState customState_ = CustomState::loaded;
    QHash<QUuid, QString> lastErrors_;
    // Last: the keyring thread ends before anything it uses.
    QThreadPool keyring_;
};

}  // namespace tesk
