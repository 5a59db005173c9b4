#include "integrations/IntegrationConnection.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace tesk {
namespace {

const QString someId = QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF");

QJsonValue parsed(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(IntegrationConnection, DefaultNames) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"stripe", "Stripe"},
        {"lemonsqueezy", "Lemon Squeezy"},
        {"dodo", "Dodo Payments"},
        {"coingecko", "Crypto"},
        {"currency", "Exchange rate"},
        {"rss", "RSS feed"},
        {"gumroad", "Gumroad"},
        {"netlify", "Netlify"},
        {"my service", "My Service"},
        {"mIXED case", "Mixed Case"},
        {"", ""},
    };
    for (const auto& [provider, name] : cases)
        EXPECT_EQ(IntegrationConnection::defaultName(provider), name) << provider.toStdString();
}

TEST(IntegrationConnection, KeylessProvidersAreExactlyTheSeven) {
    EXPECT_EQ(IntegrationConnection::keylessProviders(),
              (QSet<QString>{"coingecko", "hackernews", "reddit", "producthunt", "bluesky",
                             "currency", "rss"}));
    for (const QString& provider : knownProviders()) {
        EXPECT_EQ(providerFields(provider)->secret == ProviderFields::Secret::none,
                  IntegrationConnection::keylessProviders().contains(provider));
    }
    EXPECT_FALSE(providerFields(QStringLiteral("cursor")));
}

TEST(IntegrationConnection, ReadsMissingKeysAsTheirDefaults) {
    const std::optional<IntegrationConnection> c = connectionFromJson(
        parsed(R"({"id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF", "provider": "github",
                   "name": "Work"})"));
    ASSERT_TRUE(c);
    IntegrationConnection expected;
    expected.id = QUuid::fromString(someId);
    expected.provider = QStringLiteral("github");
    expected.name = QStringLiteral("Work");
    EXPECT_EQ(*c, expected);
    EXPECT_TRUE(c->enabled && c->showAhrefsAttribution && c->showStats);
    EXPECT_FALSE(c->showContributionGraph);
    EXPECT_EQ(c->contributionLayout, QStringLiteral("y1"));

    const std::optional<IntegrationConnection> withoutId =
        connectionFromJson(parsed(R"({"provider": "rss", "name": "Blog"})"));
    ASSERT_TRUE(withoutId);
    EXPECT_FALSE(withoutId->id.isNull());
}

TEST(IntegrationConnection, WritesEveryFieldAndOptionalOnesOnlyWhenPresent) {
    IntegrationConnection c;
    c.id = QUuid::fromString(someId.toLower());
    c.provider = QStringLiteral("rss");
    c.name = QStringLiteral("Blog");
    EXPECT_EQ(toJson(c), parsed(R"({"id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF",
        "provider": "rss", "name": "Blog", "enabled": true, "showAhrefsAttribution": true,
        "showContributionGraph": false, "contributionLayout": "y1", "showStats": true})")
                             .toObject());
    c.extra = QStringLiteral("https://example.org/feed");
    c.oauthClientId = QStringLiteral("client");
    c.feedCount = 5;
    c.enabled = false;
    c.contributionLayout = QStringLiteral("m3");
    EXPECT_EQ(connectionFromJson(toJson(c)), c);
    EXPECT_EQ(toJson(c)[QStringLiteral("feedCount")], QJsonValue(5));
}

TEST(IntegrationConnection, AnEntryOfTheWrongFormIsNotRead) {
    const char* cases[] = {
        R"({"name": "No provider"})",
        R"({"provider": "stripe"})",
        R"({"provider": 3, "name": "x"})",
        R"({"provider": "stripe", "name": "x", "enabled": "yes"})",
        R"({"provider": "stripe", "name": "x", "extra": 4})",
        R"({"provider": "rss", "name": "x", "feedCount": 2.5})",
        R"({"provider": "rss", "name": "x", "feedCount": "3"})",
        R"({"provider": "stripe", "name": "x", "id": "not a uuid"})",
        R"({"provider": "stripe", "name": "x", "showStats": null})",
        R"({"provider": "github", "name": "x", "contributionLayout": 1})",
    };
    for (const char* json : cases)
        EXPECT_FALSE(connectionFromJson(parsed(json))) << json;
    EXPECT_FALSE(connectionFromJson(QJsonValue(QStringLiteral("stripe"))));
}

TEST(IntegrationConnection, AListKeepsItsUnreadableEntriesAfterTheOthers) {
    const QJsonArray stored =
        QJsonDocument::fromJson(
            R"([{"provider": "rss", "name": "A", "id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF"},
                                    {"provider": 1, "name": "broken"},
                                    {"provider": "reddit", "name": "B", "id": "6F9619FF-8B86-D011-B42D-00CF4FC96400"}])")
            .array();
    const DecodedConnections decoded = decodeConnections(stored);
    ASSERT_EQ(decoded.connections.size(), 2u);
    EXPECT_EQ(decoded.connections[1].name, QStringLiteral("B"));
    EXPECT_EQ(decoded.unreadable, QJsonArray({stored[1]}));
    const QJsonArray written = encodeConnections(decoded.connections, decoded.unreadable);
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[2], stored[1]);
}

TEST(IntegrationConnection, Readiness) {
    struct Case {
        const char* provider;
        std::optional<QString> extra;
        bool configured;
        bool ready;
    };
    const Case cases[] = {
        {"stripe", std::nullopt, true, true},
        {"stripe", std::nullopt, false, false},
        {"github", QStringLiteral("octocat"), true, true},
        {"github", QStringLiteral(""), true, false},
        {"github", std::nullopt, true, false},
        {"github", QStringLiteral(" \t "), true, false},
        {"github", QStringLiteral("\n"), true, true},
        {"rss", QStringLiteral("https://example.org/feed"), false, false},
        {"plausible", QStringLiteral("example.org"), true, true},
        {"ahrefs", QStringLiteral(" "), true, false},
        {"dodo", std::nullopt, true, true},
        {"unknown", std::nullopt, true, true},
    };
    for (const Case& c : cases) {
        IntegrationConnection connection;
        connection.provider = QString::fromLatin1(c.provider);
        connection.extra = c.extra;
        EXPECT_EQ(isReady(connection, c.configured), c.ready)
            << c.provider << " " << c.extra.value_or("-").toStdString();
    }
}

}  // namespace
}  // namespace tesk
