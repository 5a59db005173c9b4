#include "app/Analytics.h"
#include "platform/DefaultsStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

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

TEST(Analytics, AValueThatIsNotABooleanCountsAsAllowed) {
    AnalyticsFixture f;
    f.defaults.setString(QStringLiteral("vimo.analytics.enabled"), QStringLiteral("no"));
    EXPECT_TRUE(f.analytics.isEnabled());
}

TEST(HttpEventClient, PostsTheEventToTheConfiguredEndpoint) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    HttpEventClient client(QStringLiteral("http://127.0.0.1:%1/events").arg(server.serverPort()));
    client.send(QStringLiteral("app_started"),
                {{QStringLiteral("onboarded"), QStringLiteral("yes")}});

    QByteArray request;
    QDeadlineTimer deadline(10000);
    QTcpSocket* socket = nullptr;
    while (!deadline.hasExpired() && !request.contains("app_started")) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!socket && server.hasPendingConnections())
            socket = server.nextPendingConnection();
        if (socket)
            request += socket->readAll();
    }
    EXPECT_TRUE(request.startsWith("POST /events"));
    EXPECT_TRUE(request.contains("\"onboarded\":\"yes\""));
}

}  // namespace
}  // namespace tesk
