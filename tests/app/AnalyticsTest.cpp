#include "app/Analytics.h"
#include "platform/DefaultsStore.h"
#include "support/Eventually.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tesk {
namespace {

struct RecordingClient final : EventClient {
    std::vector<std::pair<QString, EventProperties>> events;
    void send(const QString& event, const EventProperties& properties) override {
        events.emplace_back(event, properties);
    }
    QStringList names() const {
        QStringList out;
        for (const auto& e : events)
            out << e.first;
        return out;
    }
};

struct AnalyticsFixture {
    test::TempDir dir;
    DefaultsStore defaults{dir.file(QStringLiteral("defaults.json"))};
    RecordingClient client;
    ManualClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
    bool pet = false;
    Analytics analytics{defaults, client, clock, [this] { return pet; }};
};

TEST(Analytics, FirstLaunchCountsTheInstallOnce) {
    AnalyticsFixture f;
    ASSERT_TRUE(f.analytics.start());
    EXPECT_FALSE(f.analytics.start());
    f.analytics.trackInstallIfNeeded(false);
    f.analytics.send(QStringLiteral("app_started"),
                     {{QStringLiteral("onboarded"), QStringLiteral("no")}});
    f.analytics.trackInstallIfNeeded(false);
    EXPECT_EQ(f.client.names(),
              (QStringList{QStringLiteral("app_installed"), QStringLiteral("app_started")}));
    EXPECT_EQ(f.client.events[1].second.value(QStringLiteral("onboarded")), QStringLiteral("no"));
    EXPECT_EQ(f.defaults.boolValue(QStringLiteral("vimo.analytics.installTracked")), true);
}

TEST(Analytics, AnOnboardedUserWithoutTheInstallFlagIsNotCountedAsNew) {
    AnalyticsFixture f;
    f.analytics.start();
    f.analytics.trackInstallIfNeeded(true);
    EXPECT_TRUE(f.client.events.empty());
    EXPECT_EQ(f.defaults.boolValue(QStringLiteral("vimo.analytics.installTracked")), true);
}

TEST(Analytics, DailyActiveGoesOutOncePerLocalDay) {
    AnalyticsFixture f;
    f.pet = true;
    f.analytics.start();
    f.analytics.trackDailyActive();
    f.clock.advance(3600);
    f.analytics.onWake();
    ASSERT_EQ(f.client.names(), QStringList{QStringLiteral("daily_active")});
    EXPECT_EQ(f.client.events[0].second.value(QStringLiteral("pet_enabled")),
              QStringLiteral("yes"));
    f.clock.advance(24 * 3600);
    f.analytics.onWake();
    EXPECT_EQ(f.client.events.size(), 2u);
    EXPECT_EQ(f.defaults.stringValue(QStringLiteral("vimo.analytics.lastActiveDay")),
              QStringLiteral("2026-03-11"));
}

TEST(Analytics, SwitchedOffSendsNothingAndKeepsTheDay) {
    AnalyticsFixture f;
    f.defaults.setBool(QStringLiteral("vimo.analytics.enabled"), false);
    EXPECT_FALSE(f.analytics.start());
    f.analytics.trackInstallIfNeeded(false);
    f.analytics.trackDailyActive();
    f.analytics.send(QStringLiteral("app_started"));
    EXPECT_TRUE(f.client.events.empty());
    EXPECT_FALSE(f.defaults.contains(QStringLiteral("vimo.analytics.lastActiveDay")));
}

TEST(Analytics, SwitchingOffSendsTheLastCountAndSwitchingOnStartsThem) {
    AnalyticsFixture f;
    EXPECT_TRUE(f.analytics.start());
    EXPECT_FALSE(f.analytics.setEnabled(false));
    f.analytics.send(QStringLiteral("settings_opened"));
    EXPECT_EQ(f.client.names(), QStringList{QStringLiteral("analytics_disabled")});
    EXPECT_EQ(f.defaults.boolValue(QStringLiteral("vimo.analytics.enabled")), false);

    // Already started in this run: switching on again only lets counts through.
    EXPECT_FALSE(f.analytics.setEnabled(true));
    f.analytics.send(QStringLiteral("settings_opened"));
    EXPECT_EQ(f.client.names(), (QStringList{QStringLiteral("analytics_disabled"),
                                             QStringLiteral("settings_opened")}));

    // Off from the start of a run, then switched on: that starts them.
    AnalyticsFixture off;
    off.defaults.setBool(QStringLiteral("vimo.analytics.enabled"), false);
    EXPECT_FALSE(off.analytics.start());
    EXPECT_FALSE(off.analytics.setEnabled(false));
    EXPECT_TRUE(off.client.events.empty());
    EXPECT_TRUE(off.analytics.setEnabled(true));
    EXPECT_TRUE(off.analytics.isStarted());
}

TEST(Analytics, AValueThatIsNotABooleanCountsAsAllowed) {
    AnalyticsFixture f;
    f.defaults.setString(QStringLiteral("vimo.analytics.enabled"), QStringLiteral("no"));
    EXPECT_TRUE(f.analytics.isEnabled());
}

TEST(HttpEventClient, PostsTheEventAsJsonToTheConfiguredEndpoint) {
    test::LoopbackServer server;
    server.reply("/events", 204, "");
    HttpEventClient client(server.base() + QStringLiteral("/events"));
    client.send(QStringLiteral("daily_active"),
                {{QStringLiteral("pet_enabled"), QStringLiteral("yes")},
                 {QStringLiteral("onboarded"), QStringLiteral("no")}});

    ASSERT_TRUE(test::eventually([&] { return server.countPath("/events") == 1; }));
    const test::LoopbackServer::Seen posted = server.requests().front();
    EXPECT_EQ(posted.method, "POST");
    EXPECT_EQ(posted.body,
              R"({"event":"daily_active","properties":{"onboarded":"no","pet_enabled":"yes"}})");
    EXPECT_EQ(posted.headers.find("Content-Type")->second, "application/json");
}

TEST(HttpEventClient, EndingTheClientWaitsForARunningPost) {
    test::LoopbackServer server;
    std::atomic<bool> arrived{false};
    std::atomic<bool> answered{false};
    server.on("/events", [&](const httplib::Request&, httplib::Response& response) {
        arrived = true;
        server.waitForRelease(std::chrono::milliseconds(500));
        answered = true;
        response.status = 204;
    });
    auto client = std::make_unique<HttpEventClient>(server.base() + QStringLiteral("/events"));
    client->send(QStringLiteral("app_started"), {});
    ASSERT_TRUE(test::eventually([&] { return arrived.load(); }));
    client.reset();
    EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace tesk
