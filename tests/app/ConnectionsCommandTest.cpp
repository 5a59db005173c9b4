// The real tesk executable's `connections` command against a real
// gnome-keyring on a private bus.
#include "IntegrationsCommandFixture.h"
#include "support/Files.h"

namespace tesk::test {
namespace {

class ConnectionsCommandTest : public IntegrationsCommandFixture {
protected:
    explicit ConnectionsCommandTest(
        KeyringSession::Keyring keyring = KeyringSession::Keyring::unlocked)
        : IntegrationsCommandFixture(QStringLiteral("connections"), keyring) {}
};

TEST_F(ConnectionsCommandTest, AddsListsAndRemovesWithoutEverShowingTheKey) {
    RunningTeskStandIn running;
    const StandInOnBus served(session_, running);
    ASSERT_TRUE(served.isRegistered());

    const Outcome added = tesk({QStringLiteral("add"), QStringLiteral("stripe"),
                                QStringLiteral("--name"), QStringLiteral(" Shop ")},
                               " sk_test_51abc \n");
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    const QString id = added.out.trimmed();
    EXPECT_EQ(session_.lookUp(QStringLiteral("com.tesk.integrations"),
                              QStringLiteral("integration.") + id),
              QStringLiteral("sk_test_51abc"));
    EXPECT_EQ(running.calls, 1);

    const Outcome keyless =
        tesk({QStringLiteral("add"), QStringLiteral("rss"), QStringLiteral("--extra"),
              QStringLiteral("https://example.org/feed")});
    ASSERT_EQ(keyless.exitCode, 0) << keyless.err.toStdString();

    running.errors = {{id, QStringLiteral("Invalid API Key provided")}};
    const Outcome listed = tesk({});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QStringList lines = listed.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(
        lines[1].split(u' ', Qt::SkipEmptyParts),
        (QStringList{id, QStringLiteral("stripe"), QStringLiteral("Shop"), QStringLiteral("yes"),
                     QStringLiteral("yes"), QStringLiteral("Invalid"), QStringLiteral("API"),
                     QStringLiteral("Key"), QStringLiteral("provided")}));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("RSS feed")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("  -")));
    EXPECT_FALSE(listed.out.contains(QStringLiteral("sk_test")));
    EXPECT_FALSE(anyFileHolds(session_.folder(), "sk_test_51abc"));

    const Outcome removed = tesk({QStringLiteral("remove"), id});
    ASSERT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    EXPECT_EQ(session_.lookUp(QStringLiteral("com.tesk.integrations"),
                              QStringLiteral("integration.") + id),
              QString());
    EXPECT_FALSE(tesk({}).out.contains(id));
    EXPECT_EQ(running.calls, 3);
}

TEST_F(ConnectionsCommandTest, RefusesWhatItCannotDo) {
    struct Case {
        QStringList arguments;
        QByteArray input;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"add", "shopify"}, "k", 2, "unknown provider 'shopify'"},
        {{"add", "cursor"}, "k", 2, "unknown provider 'cursor'"},
        {{"add", "plausible"}, "k", 2, "plausible needs --extra (its site domain)"},
        {{"add", "stripe", "--extra", "x"}, "k", 2, "stripe takes no --extra"},
        {{"add", "stripe", "--name"}, "k", 2, "needs a value"},
        {{"add", "stripe"}, " \n", 1, "no key was given on standard input"},
        {{"remove", "6F9619FF-8B86-D011-B42D-00CF4FC964FF"}, {}, 1, "there is no connection"},
        {{"remove", "first"}, {}, 2, "'first' is not a connection id"},
        {{"list"}, {}, 2, "unknown connections command 'list'"},
    };
    for (const Case& c : cases) {
        const Outcome run = tesk(c.arguments, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    EXPECT_FALSE(QJsonDocument::fromJson(defaultsFile())
                     .object()
                     .contains(QStringLiteral("vimo.integrations.connections")));
}

class ConnectionsWithoutKeyringTest : public ConnectionsCommandTest {
protected:
    ConnectionsWithoutKeyringTest() : ConnectionsCommandTest(KeyringSession::Keyring::none) {}
};

TEST_F(ConnectionsWithoutKeyringTest, SaysSoAndWritesNothing) {
    const Outcome refused =
        tesk({QStringLiteral("add"), QStringLiteral("openai")}, "sk-proj-secret\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, QStringLiteral("tesk: No system keyring is available: install and start "
                                          "gnome-keyring or KWallet\n"));
    EXPECT_FALSE(anyFileHolds(session_.folder(), "sk-proj-secret"));
    EXPECT_FALSE(defaultsFile().contains("configured"));
    EXPECT_FALSE(defaultsFile().contains("openai"));

    // A provider without a key needs no keyring.
    const Outcome keyless = tesk({QStringLiteral("add"), QStringLiteral("hackernews"),
                                  QStringLiteral("--extra"), QStringLiteral("pg")});
    EXPECT_EQ(keyless.exitCode, 0) << keyless.err.toStdString();
    EXPECT_TRUE(tesk({}).out.contains(QStringLiteral("hackernews")));
}

}  // namespace
}  // namespace tesk::test
