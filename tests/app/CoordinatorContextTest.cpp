// The coordinator runs the day's context on its schedule, against a loopback
// server standing in for every web service.

#include "CoordinatorFixture.h"
#include "support/Eventually.h"
#include "support/Files.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>

namespace tesk::test {
namespace {

const char* kForecast =
    R"({"current":{"temperature_2m":12.5,"apparent_temperature":10.0,"weather_code":61,"is_day":1}})";

class CoordinatorContext : public ::testing::Test {
protected:
    CoordinatorContext() {
        server.reply("/v1/forecast", 200, kForecast);
        server.reply("/v1/air-quality", 200, R"({"current":{"us_aqi":17}})");
        server.onAnyOtherPath(
            [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        fixture.defaults.setString(QStringLiteral("vimo.location.manual"),
                                   QStringLiteral("48.85,2.35"));
        context = std::make_unique<ContextServices>(
            fixture.defaults, fixture.clock,
            ContextServices::Options{Endpoints::allAt(server.base()), false, false});
        fixture.context = context.get();
        fixture.build();
    }

    // Lets answers arrive until `done` holds.
    bool settle(const std::function<bool()>& done) { return eventually(done); }
    // Lets every request under way end and its answer arrive, also those
    // that answers start in turn.
    void drain() {
        do {
            context->web.waitForDone(30000);
            QCoreApplication::processEvents();
        } while (!context->web.waitForDone(0));
    }
    int forecasts() const { return server.countPath("/v1/forecast"); }
    int airQualityRequests() const { return server.countPath("/v1/air-quality"); }

    LoopbackServer server;
    CoordinatorFixture fixture{localTime(2026, 6, 1, 12, 0)};
    std::unique_ptr<ContextServices> context;
};

TEST_F(CoordinatorContext, WeatherComesAtMostEveryHalfHourExceptOnANewFix) {
    fixture.coordinator->start();
    ASSERT_TRUE(settle([&] { return fixture.state->weather().has_value(); }));
    EXPECT_EQ(forecasts(), 1);
    EXPECT_DOUBLE_EQ(fixture.state->weather()->temperatureC, 12.5);
    EXPECT_TRUE(fixture.state->solar().sunrise.has_value());

    fixture.clock.advance(600);
    fixture.coordinator->slowTick();
    drain();
    EXPECT_EQ(forecasts(), 1);

    fixture.clock.advance(1201);
    fixture.coordinator->slowTick();
    EXPECT_TRUE(settle([&] { return forecasts() == 2; }));

    fixture.clock.advance(60);
    context->location.setManualLocation(QStringLiteral("40.71,-74.01"));
    EXPECT_TRUE(settle([&] { return forecasts() == 3; }));
}

TEST_F(CoordinatorContext, OptionalContextIsFetchedOnlyWhileItsWidgetIsOn) {
    fixture.coordinator->start();
    ASSERT_TRUE(settle([&] { return fixture.state->airQuality().has_value(); }));
    EXPECT_EQ(fixture.state->airQuality()->aqi, 17);

    fixture.preferences.set(WidgetKind::airQuality, WidgetPlacement::off);
    fixture.preferences.set(WidgetKind::onThisDay, WidgetPlacement::off);
    fixture.preferences.set(WidgetKind::iss, WidgetPlacement::off);
    server.clearRequests();
    fixture.clock.advance(3600);
    fixture.coordinator->slowTick();
    ASSERT_TRUE(settle([&] { return forecasts() == 1; }));
    drain();
    EXPECT_EQ(airQualityRequests(), 0);
    for (const auto& seen : server.requests()) {
        EXPECT_EQ(seen.path.find("satellites"), std::string::npos) << seen.path;
        EXPECT_EQ(seen.path.find("on-this-day"), std::string::npos) << seen.path;
    }
}

// Calendars are read on workers; what they bring shows without waiting for
// the next slow tick.
TEST_F(CoordinatorContext, ACalendarReadAfterTheTickShowsAtOnce) {
    const QString path = fixture.dir.file(QStringLiteral("day.ics"));
    ASSERT_TRUE(writeFile(path,
                          "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:a\n"
                          "DTSTART:20260601T150000\nDTEND:20260601T160000\nSUMMARY:Review\n"
                          "END:VEVENT\nEND:VCALENDAR\n"));
    fixture.defaults.setData(CalendarSources::key, QJsonArray{path});
    fixture.coordinator->start();
    EXPECT_TRUE(settle([&] { return fixture.state->calendar().eventsToday == 1; }));
}

}  // namespace
}  // namespace tesk::test
