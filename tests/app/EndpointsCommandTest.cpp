// The real tesk executable's `endpoints` command against a real
// gnome-keyring on a private bus, calling a loopback server.
#include "IntegrationsCommandFixture.h"
#include "support/Files.h"
#include "support/LoopbackServer.h"

namespace tesk::test {
namespace {

const QString customAccount = QStringLiteral("custom_apis");
const QString integrationsService = QStringLiteral("com.tesk.integrations");

class EndpointsCommandTest : public IntegrationsCommandFixture {
protected:
    explicit EndpointsCommandTest(
        KeyringSession::Keyring keyring = KeyringSession::Keyring::unlocked)
        : IntegrationsCommandFixture(QStringLiteral("endpoints"), keyring) {
        server_.on("/stats", [](const httplib::Request& request, httplib::Response& response) {
            if (request.get_header_value("Authorization") != "Bearer s3cr3t-header") {
                response.status = 401;
                return;
            }
            response.set_content(R"({"data": {"users": 42, "plan": "pro"}, "items": [1.5, 2]})",
                                 "application/json");
        });
        server_.reply("/down", 503, R"({"message": "maintenance"})");
        server_.reply("/empty", 200, "{}");
        server_.reply("/text", 200, "<html>hello</html>", "text/html");
    }

    QString address(const char* path) const { return server_.base() + QLatin1String(path); }

    QString storedList() const { return session_.lookUp(integrationsService, customAccount); }

    LoopbackServer server_;
};

TEST_F(EndpointsCommandTest, AddsListsCallsAndRemovesWithoutEverShowingAHeaderValue) {
    RunningTeskStandIn running;
    const StandInOnBus served(session_, running);
    ASSERT_TRUE(served.isRegistered());

    const Outcome fromCurl =
        tesk({QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("Users"),
              QStringLiteral("--curl"),
              QStringLiteral("curl -H 'Authorization: Bearer s3cr3t-header' '%1'")
                  .arg(address("/stats?key=q-secret")),
              QStringLiteral("--field"), QStringLiteral("Users=data.users"),
              QStringLiteral("--field"), QStringLiteral("data.plan")});
    ASSERT_EQ(fromCurl.exitCode, 0) << fromCurl.err.toStdString();
    const QString id = fromCurl.out.trimmed();
    EXPECT_EQ(running.calls, 1);
    EXPECT_TRUE(storedList().contains(id));
    EXPECT_TRUE(storedList().contains(QStringLiteral("s3cr3t-header")));
    EXPECT_TRUE(QJsonDocument::fromJson(defaultsFile())
                    .object()
                    .value(QStringLiteral("vimo.integrations.custom.exists"))
                    .toBool());

    const Outcome fromUrl =
        tesk({QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("Empty"),
              QStringLiteral("--url"), address("/empty"), QStringLiteral("--header"),
              QStringLiteral("X-Api-Key: other-secret"), QStringLiteral("--field"),
              QStringLiteral("count")});
    ASSERT_EQ(fromUrl.exitCode, 0) << fromUrl.err.toStdString();
    const QString second = fromUrl.out.trimmed();

    running.errors = {{second, QStringLiteral("selected paths not found in response")}};
    const Outcome listed = tesk({});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QStringList lines = listed.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8) << listed.out.toStdString();
    EXPECT_EQ(lines[1].split(u' ', Qt::SkipEmptyParts),
              (QStringList{id, QStringLiteral("Users"), address("/stats"), QStringLiteral("-")}));
    EXPECT_EQ(lines[2].trimmed(), QStringLiteral("header Authorization"));
    EXPECT_EQ(lines[3].trimmed(), QStringLiteral("field Users = data.users"));
    EXPECT_EQ(lines[4].trimmed(), QStringLiteral("field Plan = data.plan"));
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral("selected paths not found in response")));
    EXPECT_EQ(lines[6].trimmed(), QStringLiteral("header X-Api-Key"));
    for (const char* secret : {"s3cr3t-header", "q-secret", "other-secret"}) {
        EXPECT_FALSE(listed.out.contains(QLatin1String(secret))) << secret;
        EXPECT_FALSE(anyFileHolds(session_.folder() + QStringLiteral("/Vimo"), secret)) << secret;
    }

    const Outcome called = tesk({QStringLiteral("test"), id});
    ASSERT_EQ(called.exitCode, 0) << called.err.toStdString();
    EXPECT_EQ(called.out, QStringLiteral("data.plan = pro\ndata.users = 42\nitems.0 = 1.50\n"
                                         "items.1 = 2\n"));

    const Outcome removed = tesk({QStringLiteral("remove"), id});
    ASSERT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    EXPECT_FALSE(storedList().contains(id));
    EXPECT_TRUE(storedList().contains(second));
    EXPECT_FALSE(tesk({}).out.contains(id));
    EXPECT_EQ(running.calls, 3);
}

TEST_F(EndpointsCommandTest, ATestCallSaysWhatTheAnswerHeld) {
    struct Case {
        const char* path;
        int exitCode;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"/empty", 0, "The response had no readable values.\n", ""},
        {"/down", 1, "", "tesk: HTTP 503\n"},
        {"/stats", 1, "", "tesk: HTTP 401\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome added = tesk({QStringLiteral("add"), QStringLiteral("--name"),
                                    QStringLiteral("E"), QStringLiteral("--url"), address(c.path),
                                    QStringLiteral("--field"), QStringLiteral("x")});
        ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
        const Outcome called = tesk({QStringLiteral("test"), added.out.trimmed()});
        EXPECT_EQ(called.exitCode, c.exitCode);
        EXPECT_EQ(called.out, QString::fromUtf8(c.out));
        EXPECT_EQ(called.err, QString::fromUtf8(c.err));
    }
    const Outcome notJson = tesk({QStringLiteral("add"), QStringLiteral("--name"),
                                  QStringLiteral("T"), QStringLiteral("--url"), address("/text"),
                                  QStringLiteral("--field"), QStringLiteral("x")});
    const Outcome called = tesk({QStringLiteral("test"), notJson.out.trimmed()});
    EXPECT_EQ(called.exitCode, 1);
    EXPECT_TRUE(called.out.isEmpty());
    EXPECT_TRUE(called.err.startsWith(QStringLiteral("tesk: "))) << called.err.toStdString();
}

TEST_F(EndpointsCommandTest, RefusesWhatItCannotDoAndStoresNothing) {
    const QString unknown = QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF");
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"add", "--name", "U", "--curl", "curl -X POST https://x.test/s", "--field", "a"},
         1,
         "Tesk calls endpoints with GET"},
        {{"add", "--name", "U", "--curl", "curl -H \"Authorization: Bearer $TOKEN\" https://x.test",
          "--field", "a"},
         1,
         "comes from the shell"},
        {{"add", "--name", "U", "--url", "ftp://x.test/s", "--field", "a"},
         1,
         "is not an http:// or https:// address"},
        {{"add", "--name", "U", "--url", "https://x.test", "--header", "X-A: 1\r\nX-B: 2",
          "--field", "a"},
         1,
         "holds a line break"},
        {{"add", "--name", "U", "--url", "https://x.test", "--header", "Bearer k", "--field", "a"},
         1,
         "is not written as"},
        {{"add", "--name", "U", "--url", "https://x.test"}, 2, "at least one --field"},
        {{"test", unknown}, 1, "there is no endpoint"},
        {{"remove", unknown}, 1, "there is no endpoint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Outcome run = tesk(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    EXPECT_EQ(storedList(), QString());
    EXPECT_FALSE(defaultsFile().contains("custom.exists"));
}

class EndpointsWithoutKeyringTest : public EndpointsCommandTest {
protected:
    EndpointsWithoutKeyringTest() : EndpointsCommandTest(KeyringSession::Keyring::none) {}
};

TEST_F(EndpointsWithoutKeyringTest, SaysSoAndWritesNothing) {
    const Outcome refused =
        tesk({QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("U"),
              QStringLiteral("--url"), address("/stats"), QStringLiteral("--header"),
              QStringLiteral("Authorization: Bearer s3cr3t-header"), QStringLiteral("--field"),
              QStringLiteral("data.users")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, QStringLiteral("tesk: No system keyring is available: install and start "
                                          "gnome-keyring or KWallet\n"));
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_FALSE(anyFileHolds(session_.folder(), "s3cr3t-header"));
    EXPECT_FALSE(defaultsFile().contains("custom.exists"));
}

// A stored list that cannot be read is never written over.
TEST_F(EndpointsWithoutKeyringTest, NeitherListsNorReplacesAListItCannotRead) {
    ASSERT_TRUE(writeFile(session_.folder() + QStringLiteral("/Vimo/defaults.json"),
                          R"({"vimo.integrations.custom.exists": true})"));
    const Outcome listed = tesk({});
    EXPECT_EQ(listed.exitCode, 1);
    EXPECT_TRUE(listed.err.contains(QStringLiteral("could not be read from the system keyring")))
        << listed.err.toStdString();
    EXPECT_TRUE(listed.out.isEmpty());
    const Outcome added = tesk({QStringLiteral("add"), QStringLiteral("--name"),
                                QStringLiteral("U"), QStringLiteral("--url"), address("/stats"),
                                QStringLiteral("--field"), QStringLiteral("data.users")});
    EXPECT_EQ(added.exitCode, 1);
    EXPECT_TRUE(added.out.isEmpty());
    EXPECT_TRUE(QJsonDocument::fromJson(defaultsFile())
                    .object()
                    .value(QStringLiteral("vimo.integrations.custom.exists"))
                    .toBool());
}

}  // namespace
}  // namespace tesk::test
