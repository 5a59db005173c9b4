#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

namespace tesk {

// One account of one web service the user added. `provider` is a raw value
// such as "stripe" or "rss"; any other text is kept as it is.
struct IntegrationConnection {
    QUuid id;
    QString provider;
    QString name;
    bool enabled = true;
    std::optional<QString> extra;
    bool showAhrefsAttribution = true;
    std::optional<QString> oauthClientId;
    std::optional<qint64> feedCount;
    bool showContributionGraph = false;
    QString contributionLayout = QStringLiteral("y1");
    bool showStats = true;

    friend bool operator==(const IntegrationConnection&, const IntegrationConnection&) = default;

    // The name shown when the user gives none: "Stripe", "Lemon Squeezy",
    // "Exchange rate", ...; an unknown provider capitalised word by word.
    static QString defaultName(const QString& provider);
    // The providers that need no key: their second field is all they need.
    static const QSet<QString>& keylessProviders();
};

// What a provider asks the user for besides the name.
struct ProviderFields {
    enum class Secret { none, optional, required };
    enum class Extra { none, optional, required };
    Secret secret = Secret::required;
    Extra extra = Extra::none;
    // What `extra` holds, e.g. "user name" or "feed address".
    QString extraMeaning;
};

// The fields of a known provider; nothing for an unknown or retired one.
std::optional<ProviderFields> providerFields(const QString& provider);
// Every known provider, in the order the settings list them.
QStringList knownProviders();

// The second field as the clients take it: spaces and tabs trimmed from
// both ends; a line break stays (it makes a value no service knows).
QString parameterOf(const IntegrationConnection& connection);

// Whether the connection may be fetched for, given its readiness flag: the
// providers whose second field is required also need it non-empty once
// trimmed of spaces.
bool isReady(const IntegrationConnection& connection, bool configured);

// "integration.<ID>", the keyring account of a connection's secret.
QString secretAccount(const QUuid& id);
// The id as stored: canonical upper-case form without braces.
QString storedId(const QUuid& id);

// The connection as a JSON object; optional fields only when present.
QJsonObject toJson(const IntegrationConnection& connection);
// Missing keys take their defaults (a missing "id" a new random one); a
// missing "provider" or "name", a value of the wrong type or an "id" that is
// not a UUID give nothing.
std::optional<IntegrationConnection> connectionFromJson(const QJsonValue& json);

// A stored list read entry by entry: what could be read, in order, and the
// entries that could not, as they were.
struct DecodedConnections {
    std::vector<IntegrationConnection> connections;
    QJsonArray unreadable;
};
DecodedConnections decodeConnections(const QJsonArray& stored);
// The connections followed by the unreadable entries kept as they were.
QJsonArray encodeConnections(const std::vector<IntegrationConnection>& connections,
                             const QJsonArray& unreadable = {});

}  // namespace tesk
