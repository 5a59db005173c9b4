/*
 * Tests the weather and air-quality services against a loopback HTTP server with a manual clock.
 * Each fetch goes through the fixture's web client and is answered by a canned reply or a scripted
 * handler. An Answer then collects the result, and its wait spins the event loop until the
 * callback has run. The weather tests check the request target, lenient reading of the current
 * block, an 1800-second reuse window that a forced fetch skips and a failure leaves in place, and
 * that the newest request's answer wins. The air-quality tests check coordinate formatting, the
 * same window, and overlapping fetches sharing one request.
 */
#include "context/AirQualityService.h"
#include "context/WeatherService.h"
#include "context/WebFixture.h"

namespace tesk {
namespace {

using test::Answer;
using namespace std::chrono_literals;

// A fully filled current block; the first test expects its code 61 and is_day 1 back unchanged.
const std::string goodForecast =
    R"({"current":{"temperature_2m":12.5,"apparent_temperature":10.0,"weather_code":61,"is_day":1}})";

class WeatherServiceTest : public test::WebFixture {
protected:
    // Runs one fetch for the place name Berlin and spins the loop until the callback runs. A
    // timeout, or an answer delivered off the main thread, fails an expectation, but the optional
    // is returned either way so callers can still assert on it.
    std::optional<WeatherInfo> fetch(bool force, Coordinate at = {52.52, 13.405}) {
        Answer<std::optional<WeatherInfo>> answer;
        weather.fetch(at, QStringLiteral("Berlin"), force, answer.callback());
        EXPECT_TRUE(answer.wait());
        EXPECT_TRUE(answer.onMain);
        return answer.value;
    }
    // Counts what reached the forecast path, which is how the tests tell a reused answer from a
    // new request.
    int forecastRequests() const { return server.countPath("/v1/forecast"); }

    // Base-class members are built before this one, so the client and clock it refers to already
    // exist.
    WeatherService weather{*web, clock};
};

TEST_F(WeatherServiceTest, AsksForTheCurrentConditionsWithThreeDecimals) {
    server.reply("/v1/forecast", 200, goodForecast);
    // The point {1.5, 0.125} shows that both coordinates are written with exactly three decimals,
    // so 1.5 becomes 1.500.
    const std::optional<WeatherInfo> result = fetch(true, {1.5, 0.125});
    ASSERT_TRUE(result);
    EXPECT_EQ(server.requests().at(0).target,
              "/v1/forecast?latitude=1.500&longitude=0.125"
              "&current=temperature_2m,apparent_temperature,weather_code,is_day&timezone=auto");
    EXPECT_EQ(result->temperatureC, 12.5);
    EXPECT_EQ(result->apparentC, 10.0);
    EXPECT_EQ(result->code, 61);
    EXPECT_TRUE(result->isDay);
    EXPECT_EQ(result->locationName, QStringLiteral("Berlin"));
    // The time stamp is the clock's time at the fetch; the body carries none.
    EXPECT_EQ(result->updated, clock.now());
}

TEST_F(WeatherServiceTest, ReadsDayNightCodeAndFeltTemperatureLeniently) {
    struct Case {
        const char* current;
        bool isDay;
        int code;
        std::optional<double> apparent;
    };
    // The cases expect the following. A missing is_day, or one sent as a string, counts as day,
    // while the number 2 reads as night. A weather_code that is missing, fractional or a string
    // gives 0. An apparent temperature sent as a string is dropped.
    const Case cases[] = {
        {R"("temperature_2m":5,"weather_code":2)", true, 2, std::nullopt},
        {R"("temperature_2m":5,"weather_code":2,"is_day":0)", false, 2, std::nullopt},
        {R"("temperature_2m":5,"is_day":"0")", true, 0, std::nullopt},
        {R"("temperature_2m":5,"is_day":2,"weather_code":2.5)", false, 0, std::nullopt},
        {R"("temperature_2m":5,"is_day":1,"weather_code":"3","apparent_temperature":"4")", true, 0,
         std::nullopt},
        {R"("temperature_2m":5,"apparent_temperature":3.5,"weather_code":95)", true, 95, 3.5},
    };
    for (const Case& c : cases) {
        // Each case replaces the forecast reply, wrapping its fields in a current object.
        server.reply("/v1/forecast", 200, std::string(R"({"current":{)") + c.current + "}}");
        // Forced, so the previous case's answer is never reused.
        const std::optional<WeatherInfo> result = fetch(true);
        ASSERT_TRUE(result) << c.current;
        EXPECT_EQ(result->isDay, c.isDay) << c.current;
        EXPECT_EQ(result->code, c.code) << c.current;
        EXPECT_EQ(result->apparentC, c.apparent) << c.current;
    }
}

// Timeline: the first request is at 0 s. At 600 s an unforced fetch reuses that answer, and a
// forced one sends request 2, which becomes the last success. At 1200 s a forced fetch fails with
// 503. At 1700 s (1100 s after that success) the kept answer is still reused. At 2400 s, exactly
// 1800 s after it, a fourth request is sent.
TEST_F(WeatherServiceTest, AnswersFromTheLastSuccessFor1800SecondsUnlessForced) {
    server.reply("/v1/forecast", 200, goodForecast);
    const std::optional<WeatherInfo> first = fetch(false);
    ASSERT_TRUE(first);

    clock.advance(600);
    EXPECT_EQ(fetch(false), first);
    EXPECT_EQ(forecastRequests(), 1);
    EXPECT_TRUE(fetch(true));
    EXPECT_EQ(forecastRequests(), 2);

    // A failure leaves the time of the last success as it was.
    server.reply("/v1/forecast", 503, "");
    clock.advance(600);
    // A failed forced fetch still hands back the last good answer, which is why kept can be
    // dereferenced.
    const std::optional<WeatherInfo> kept = fetch(true);
    EXPECT_EQ(forecastRequests(), 3);
    EXPECT_EQ(weather.lastFetch(), kept->updated);
    clock.advance(500);  // 1100 s after the last success
    EXPECT_EQ(fetch(false), kept);
    EXPECT_EQ(forecastRequests(), 3);
    clock.advance(700);  // 1800 s after it
    // Exactly 1800 s counts as stale; the result is ignored since the server still answers 503.
    fetch(false);
    EXPECT_EQ(forecastRequests(), 4);
}

TEST_F(WeatherServiceTest, TheNewestRequestsAnswerIsKeptWhateverFinishesLast) {
    server.on("/v1/forecast", [&](const httplib::Request& request, httplib::Response& response) {
        // A latitude of 10 is written with three decimals, so the first request is recognised by
        // "10.000" and held until release.
        const bool old = request.get_param_value("latitude") == "10.000";
        if (old)
            server.waitForRelease(10s);
        response.set_content(
            old ? R"({"current":{"temperature_2m":1}})" : R"({"current":{"temperature_2m":2}})",
            "application/json");
    });
    Answer<std::optional<WeatherInfo>> older;
    Answer<std::optional<WeatherInfo>> newer;
    weather.fetch({10, 10}, std::nullopt, true, older.callback());
    weather.fetch({20, 20}, std::nullopt, true, newer.callback());
    // Only the second request can finish while the first is held, so the newer answer arrives
    // first.
    ASSERT_TRUE(newer.wait());
    server.release();
    ASSERT_TRUE(older.wait());
    EXPECT_EQ(newer.value->temperatureC, 2);
    EXPECT_EQ(older.value->temperatureC, 2);
    EXPECT_EQ(weather.weather()->temperatureC, 2);
}

// Codes between groups, such as 44 and 50, and codes out of range, such as -1 and 100, fall back
// to the dash text and the plain cloud symbol. Only codes 0 to 2 differ between day and night.
TEST(WeatherDescription, CoversTheCodeTable) {
    struct Case {
        int code;
        const char* text;
        const char* day;
        const char* night;
    };
    const Case cases[] = {
        {0, "Clear", "sun.max.fill", "moon.stars.fill"},
        {1, "Partly cloudy", "cloud.sun.fill", "cloud.moon.fill"},
        {2, "Partly cloudy", "cloud.sun.fill", "cloud.moon.fill"},
        {3, "Overcast", "cloud.fill", "cloud.fill"},
        {44, "\u2013", "cloud.fill", "cloud.fill"},
        {45, "Foggy", "cloud.fog.fill", "cloud.fog.fill"},
        {48, "Foggy", "cloud.fog.fill", "cloud.fog.fill"},
        {50, "\u2013", "cloud.fill", "cloud.fill"},
        {51, "Drizzle", "cloud.drizzle.fill", "cloud.drizzle.fill"},
        {57, "Drizzle", "cloud.drizzle.fill", "cloud.drizzle.fill"},
        {61, "Rain", "cloud.rain.fill", "cloud.rain.fill"},
        {67, "Rain", "cloud.rain.fill", "cloud.rain.fill"},
        {71, "Snow", "cloud.snow.fill", "cloud.snow.fill"},
        {77, "Snow", "cloud.snow.fill", "cloud.snow.fill"},
        {80, "Showers", "cloud.heavyrain.fill", "cloud.heavyrain.fill"},
        {82, "Showers", "cloud.heavyrain.fill", "cloud.heavyrain.fill"},
        {85, "Snow showers", "cloud.snow.fill", "cloud.snow.fill"},
        {86, "Snow showers", "cloud.snow.fill", "cloud.snow.fill"},
        {95, "Thunderstorm", "cloud.bolt.fill", "cloud.bolt.fill"},
        {96, "Hailstorm", "cloud.bolt.rain.fill", "cloud.bolt.rain.fill"},
        {99, "Hailstorm", "cloud.bolt.rain.fill", "cloud.bolt.rain.fill"},
        {-1, "\u2013", "cloud.fill", "cloud.fill"},
        {100, "\u2013", "cloud.fill", "cloud.fill"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WeatherService::describe(c.code, true),
                  (WeatherDescription{QString::fromUtf8(c.text), QString::fromUtf8(c.day)}))
            << c.code;
        EXPECT_EQ(WeatherService::describe(c.code, false),
                  (WeatherDescription{QString::fromUtf8(c.text), QString::fromUtf8(c.night)}))
            << c.code;
    }
}

class AirQualityServiceTest : public test::WebFixture {
protected:
    // Shares the fixture's client and clock in the same way as the weather service.
    AirQualityService air{*web, clock};
};

TEST_F(AirQualityServiceTest, WritesCoordinatesInTheirShortestForm) {
    server.reply("/v1/air-quality", 200, R"({"current":{"us_aqi":17}})");
    // 13 is expected as 13.0, while 1.5, -33.8688 and -0.0001 keep their digits without padding.
    const Coordinate points[] = {{1.5, 0.125}, {52.52, 13}, {-33.8688, -0.0001}};
    for (const Coordinate& at : points) {
        // Moving 1800 s ahead before each fetch makes any earlier answer stale, so every point
        // sends its own request.
        clock.advance(1800);
        Answer<std::optional<AirQualityInfo>> answer;
        air.fetch(at, answer.callback());
        ASSERT_TRUE(answer.wait());
        EXPECT_EQ(answer.value->aqi, 17);
    }
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].target, "/v1/air-quality?latitude=1.5&longitude=0.125&current=us_aqi");
    EXPECT_EQ(seen[1].target, "/v1/air-quality?latitude=52.52&longitude=13.0&current=us_aqi");
    EXPECT_EQ(seen[2].target, "/v1/air-quality?latitude=-33.8688&longitude=-0.0001&current=us_aqi");
}

TEST_F(AirQualityServiceTest, KeepsTheIndexFor1800Seconds) {
    server.reply("/v1/air-quality", 200, R"({"current":{"us_aqi":42}})");
    Answer<std::optional<AirQualityInfo>> first;
    air.fetch({52.52, 13.405}, first.callback());
    ASSERT_TRUE(first.wait());
    ASSERT_TRUE(first.value);
    EXPECT_EQ(first.value->updated, clock.now());

    // 1799 s is still inside the window; the next second, at 1800 s, forces a renewal.
    clock.advance(1799);
    Answer<std::optional<AirQualityInfo>> cached;
    air.fetch({52.52, 13.405}, cached.callback());
    ASSERT_TRUE(cached.wait());
    EXPECT_EQ(cached.value, first.value);
    EXPECT_EQ(server.countPath("/v1/air-quality"), 1);

    clock.advance(1);
    Answer<std::optional<AirQualityInfo>> renewed;
    air.fetch({52.52, 13.405}, renewed.callback());
    ASSERT_TRUE(renewed.wait());
    EXPECT_EQ(renewed.value->updated, clock.now());
    EXPECT_EQ(server.countPath("/v1/air-quality"), 2);
}

// The handler holds the only request until release, so the second fetch starts while the first is
// still under way; both must get the same value from that one request.
TEST_F(AirQualityServiceTest, FetchesWhileOneIsUnderWayShareItsAnswer) {
    server.on("/v1/air-quality", [&](const httplib::Request&, httplib::Response& response) {
        server.waitForRelease(10s);
        response.set_content(R"({"current":{"us_aqi":88}})", "application/json");
    });
    Answer<std::optional<AirQualityInfo>> first;
    Answer<std::optional<AirQualityInfo>> second;
    air.fetch({52.52, 13.405}, first.callback());
    air.fetch({52.52, 13.405}, second.callback());
    // Fires from the main event loop, which is turning inside wait, 50 ms after both fetches have
    // started.
    QTimer::singleShot(50, [&] { server.release(); });
    ASSERT_TRUE(first.wait() && second.wait());
    EXPECT_EQ(first.value->aqi, 88);
    EXPECT_EQ(second.value, first.value);
    EXPECT_EQ(server.countPath("/v1/air-quality"), 1);
}

TEST(AirQualityBands, WordsFollowTheUsScale) {
    // Each band is checked at both ends: 0–50, 51–100, 101–150, 151–200, 201–300, then 301 and
    // above.
    const std::pair<int, const char*> cases[] = {
        {0, "good air"},
        {50, "good air"},
        {51, "moderate air"},
        {100, "moderate air"},
        {101, "unhealthy for sensitive groups"},
        {150, "unhealthy for sensitive groups"},
        {151, "unhealthy air"},
        {200, "unhealthy air"},
        {201, "very unhealthy air"},
        {300, "very unhealthy air"},
        {301, "hazardous air"},
        {500, "hazardous air"},
    };
    for (const auto& [aqi, words] : cases)
        EXPECT_EQ(AirQualityService::bandWords(aqi), QString::fromUtf8(words)) << aqi;
}

}  // namespace
}  // namespace tesk
