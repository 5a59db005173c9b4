/*
 * Tests for the daily context services: a quote that changes every six hours, an "on this day"
 * event picked by the day of the year, and the space station's position with the place below it.
 * Each service is driven against a local fake web server and a settable clock from the web
 * fixture. The tests check the web requests made, the caching, the fallbacks when a source fails,
 * and the parsing of odd or broken JSON. Answers are awaited through a callback helper that also
 * records whether the callback ran on the main thread.
 */
#include "context/ISSService.h"
#include "context/OnThisDayService.h"
#include "context/QuoteService.h"
#include "context/ReverseGeocoder.h"
#include "context/WebFixture.h"
#include "support/TempDir.h"

#include <QJsonObject>

namespace tesk {
namespace {

using test::Answer;
using namespace std::chrono_literals;

// Builds a one-element array shaped like a ZenQuotes answer. The text is spliced in without JSON
// escaping, so it must hold no double quote or backslash.
std::string zenQuote(const std::string& text) {
    return R"([{"q":")" + text + R"(","a":"Someone","h":"<p>ignored</p>"}])";
}

class QuoteServiceTest : public test::WebFixture {
protected:
    // Starts one fetch and waits for its callback. It also fails the test if the callback did not
    // come back on the main thread.
    std::optional<QuoteInfo> fetch(QuoteService& service) {
        Answer<std::optional<QuoteInfo>> answer;
        service.fetch(answer.callback());
        EXPECT_TRUE(answer.wait());
        EXPECT_TRUE(answer.onMain);
        return answer.value;
    }
    // Each ZenQuotes answer is a new quote, numbered.
    void serveNumberedQuotes() {
        // Replaces whatever reply the path had, so the n-th request served gets "Quote n" and a
        // test can see whether an answer came from the cache or from a new request.
        server.on("/api/random", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(zenQuote("Quote " + std::to_string(++served)), "application/json");
        });
    }
    // The number of requests the server saw for the ZenQuotes path. This is how the tests prove
    // that a cached quote was reused.
    int zenRequests() const { return server.countPath("/api/random"); }

    // Atomic because the server's handler increments it while the test thread reads it.
    std::atomic<int> served{0};
    test::TempDir dir;
    // Held by pointer so a test can replace it with a fresh store that reads the same file again,
    // as a restarted program would.
    std::unique_ptr<DefaultsStore> defaults =
        std::make_unique<DefaultsStore>(dir.file(QStringLiteral("defaults.json")));
};

// Windows start at 0, 6, 12 and 18 hours of elapsed time after local midnight. Elapsed time is not
// the wall clock: on 31 March the clock skips an hour, so 07:30 is 6.5 real hours in, falls in the
// second window, and that window starts at 6 elapsed hours, which reads 07:00.
TEST(QuoteWindow, StartsEverySixElapsedHoursAfterTheStartOfTheDay) {
    const QTimeZone berlin("Europe/Berlin");
    const std::pair<QDateTime, QDateTime> cases[] = {
        {{{2024, 3, 14}, {5, 59, 59}, berlin}, {{2024, 3, 14}, {0, 0}, berlin}},
        {{{2024, 3, 14}, {6, 0}, berlin}, {{2024, 3, 14}, {6, 0}, berlin}},
        {{{2024, 3, 14}, {11, 59}, berlin}, {{2024, 3, 14}, {6, 0}, berlin}},
        {{{2024, 3, 14}, {23, 59}, berlin}, {{2024, 3, 14}, {18, 0}, berlin}},
        // The clocks go forward at 02:00: 07:30 is 6.5 hours into the day.
        {{{2024, 3, 31}, {7, 30}, berlin}, {{2024, 3, 31}, {7, 0}, berlin}},
    };
    // The moment is streamed into the failure message so a failing case can be identified.
    for (const auto& [moment, start] : cases)
        EXPECT_EQ(QuoteService::windowStart(moment), start) << moment.toString().toStdString();
}

// 05:59 and 06:00 lie in different windows, so the second fetch needs a new quote. 11:59 is still
// in the 06:00 window and must reuse "Quote 2", which leaves exactly two requests.
TEST_F(QuoteServiceTest, ANewWindowBringsANewQuoteAndTheSameWindowReusesIt) {
    serveNumberedQuotes();
    QuoteService quotes(*web, clock, *defaults);
    clock.set(berlin({2024, 3, 14}, {5, 59}));
    EXPECT_EQ(fetch(quotes)->text, QStringLiteral("Quote 1"));
    clock.set(berlin({2024, 3, 14}, {6, 0}));
    EXPECT_EQ(fetch(quotes)->text, QStringLiteral("Quote 2"));
    clock.set(berlin({2024, 3, 14}, {11, 59}));
    EXPECT_EQ(fetch(quotes)->text, QStringLiteral("Quote 2"));
    EXPECT_EQ(zenRequests(), 2);
}

// The expected window assumes the fixture clock starts between 06:00 and 12:00 Berlin time on 14
// March 2024.
TEST_F(QuoteServiceTest, SurvivesARestartWithinTheWindow) {
    serveNumberedQuotes();
    {
        QuoteService quotes(*web, clock, *defaults);
        EXPECT_EQ(fetch(quotes)->text, QStringLiteral("Quote 1"));
    }
    // The cache is a JSON object under quoteCacheKey, holding the window start and the quote's
    // text and author. The HTML field "h" of the answer is not kept.
    const QJsonObject stored = defaults->dataValue(quoteCacheKey)->toObject();
    const QDateTime window = berlin({2024, 3, 14}, {6, 0});
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    // The window is stored as seconds since 2001-01-01 00:00 UTC, as a double.
    EXPECT_EQ(stored.value(QStringLiteral("window")).toDouble(), double(reference.secsTo(window)));
    EXPECT_EQ(stored.value(QStringLiteral("quote")).toObject(),
              (QJsonObject{{QStringLiteral("text"), QStringLiteral("Quote 1")},
                           {QStringLiteral("author"), QStringLiteral("Someone")}}));

    // A new store reads the same file from disk, so the second service can only find the quote
    // through what was persisted.
    defaults = std::make_unique<DefaultsStore>(dir.file(QStringLiteral("defaults.json")));
    QuoteService restarted(*web, clock, *defaults);
    // One hour later is still inside the same six-hour window, so no second request is made.
    clock.advance(3600);
    EXPECT_EQ(fetch(restarted)->text, QStringLiteral("Quote 1"));
    EXPECT_EQ(zenRequests(), 1);
}

TEST_F(QuoteServiceTest, AnUnreadableCacheIsIgnored) {
    serveNumberedQuotes();
    // A window that is a string, not a number, makes the whole cache unreadable. The service must
    // treat this as having nothing stored and fetch again.
    defaults->setData(quoteCacheKey, QJsonObject{{QStringLiteral("window"), QStringLiteral("x")}});
    QuoteService quotes(*web, clock, *defaults);
    EXPECT_FALSE(quotes.stored());
    EXPECT_EQ(fetch(quotes)->text, QStringLiteral("Quote 1"));
}

// A 500 status and a 200 reply whose quote is the ZenQuotes rate-limit notice are both treated as
// failures, and each must lead to the Quotable answer.
TEST_F(QuoteServiceTest, FallsBackToQuotableWhenZenQuotesFailsOrIsRateLimited) {
    server.reply("/random", 200, R"({"content":"From Quotable.","author":"Q. Author"})");
    // Each pair is a status and body for the ZenQuotes path, tried in turn against one shared
    // store.
    for (const auto& [status, body] :
         {std::pair{500, std::string("{}")},
          std::pair{200, std::string(R"([{"q":"Too many requests. Obtain an auth key for )"
                                     R"(unlimited access.","a":"zenquotes.io"}])")}}) {
        server.reply("/api/random", status, body);
        QuoteService quotes(*web, clock, *defaults);
        EXPECT_EQ(fetch(quotes),
                  (QuoteInfo{QStringLiteral("From Quotable."), QStringLiteral("Q. Author")}));
        // Moves into the next window so the quote cached in the first round is not reused in the
        // second.
        clock.advance(6 * 3600);
    }
}

// With no quote cached, the built-in list is keyed by the window alone. So within one window the
// answer repeats, and a new window gives a different entry.
TEST_F(QuoteServiceTest, WithoutNetworkOrCacheTheBuiltInQuoteFollowsTheWindow) {
    QuoteService quotes(*web, clock, *defaults);  // every path answers 404
    clock.set(berlin({2024, 3, 14}, {6, 0}));
    const std::optional<QuoteInfo> morning = fetch(quotes);
    clock.set(berlin({2024, 3, 14}, {11, 59}));
    EXPECT_EQ(fetch(quotes), morning);
    clock.set(berlin({2024, 3, 14}, {12, 0}));
    const std::optional<QuoteInfo> afternoon = fetch(quotes);
    EXPECT_NE(afternoon, morning);

    // Consecutive windows take consecutive entries of the list, cyclically.
    const QDateTime w = berlin({2024, 3, 14}, {6, 0});
    EXPECT_EQ(morning, QuoteService::builtIn(w));
    for (int step = 0; step < QuoteService::builtInCount; ++step) {
        // 21600 seconds is six hours, the length of one window. Steps n and n + builtInCount must
        // give the same entry, and steps n and n + 1 must differ.
        const QuoteInfo here = QuoteService::builtIn(w.addSecs(step * 21600));
        EXPECT_EQ(here,
                  QuoteService::builtIn(w.addSecs((step + QuoteService::builtInCount) * 21600)));
        EXPECT_NE(here, QuoteService::builtIn(w.addSecs((step + 1) * 21600)));
    }
    // Nothing was stored, so every ask tried the network again.
    EXPECT_FALSE(quotes.stored());
    // Three fetches each tried ZenQuotes and then Quotable, because a built-in answer is never
    // cached.
    EXPECT_EQ(zenRequests(), 3);
    EXPECT_EQ(server.countPath("/random"), 3);
}

// The server holds the first request until it is released. Both fetches are therefore in flight at
// the same time, and the second must attach to the first instead of sending its own request.
TEST_F(QuoteServiceTest, OverlappingFetchesMakeOneRequest) {
    server.on("/api/random", [&](const httplib::Request&, httplib::Response& response) {
        // Blocks the server's handler for up to ten seconds, until the timer below releases it.
        server.waitForRelease(10s);
        response.set_content(zenQuote("Only once"), "application/json");
    });
    QuoteService quotes(*web, clock, *defaults);
    Answer<std::optional<QuoteInfo>> first;
    Answer<std::optional<QuoteInfo>> second;
    quotes.fetch(first.callback());
    quotes.fetch(second.callback());
    // Released from the main event loop, which the wait calls below keep running.
    QTimer::singleShot(50, [&] { server.release(); });
    ASSERT_TRUE(first.wait() && second.wait());
    EXPECT_EQ(first.value->text, QStringLiteral("Only once"));
    EXPECT_EQ(second.value, first.value);
    EXPECT_EQ(zenRequests(), 1);
}

class OnThisDayTest : public test::WebFixture {
protected:
    std::optional<OnThisDayInfo> fetch() {
        Answer<std::optional<OnThisDayInfo>> answer;
        history.fetch(answer.callback());
        EXPECT_TRUE(answer.wait());
        EXPECT_TRUE(answer.onMain);
        return answer.value;
    }
    // Builds an events answer whose i-th entry has year "1900+i" and description "Event i", both
    // as strings.
    static std::string events(int count) {
        std::string body = R"({"events":[)";
        for (int i = 0; i < count; ++i) {
            body += (i ? "," : "") + std::string(R"({"year":")") + std::to_string(1900 + i) +
                    R"(","description":"Event )" + std::to_string(i) + R"("})";
        }
        return body + "]}";
    }

    // Built from the fixture's client and clock. A test that needs a clean state makes its own
    // service instead.
    OnThisDayService history{*web, clock};
};

// 1 February is day 32 of the year. With 40 events the pick is entry 32: "1932", "Event 32".
TEST_F(OnThisDayTest, PicksTheEventByTheDayOfTheYear) {
    clock.set(berlin({2024, 2, 1}, {10, 0}));
    server.reply("/on-this-day/2/1/events.json", 200, events(40));
    EXPECT_EQ(fetch(), (OnThisDayInfo{QStringLiteral("1932"), QStringLiteral("Event 32")}));

    OnThisDayService other(*web, clock);
    // With 10 events the same day picks entry 32 mod 10 = 2, so "Event 2". A fresh service is used
    // so the day's cached event of the first service is not involved.
    server.reply("/on-this-day/2/1/events.json", 200, events(10));
    Answer<std::optional<OnThisDayInfo>> answer;
    other.fetch(answer.callback());
    ASSERT_TRUE(answer.wait());
    EXPECT_EQ(answer.value->text, QStringLiteral("Event 2"));
}

// A second fetch later the same day reuses the result without a request. After midnight comes a
// new day: 1 January is day 1, and with five events the pick is "Event 1".
TEST_F(OnThisDayTest, FetchesOnceADay) {
    clock.set(berlin({2024, 12, 31}, {8, 0}));
    server.reply("/on-this-day/12/31/events.json", 200, events(3));
    server.reply("/on-this-day/1/1/events.json", 200, events(5));
    const std::optional<OnThisDayInfo> first = fetch();
    clock.set(berlin({2024, 12, 31}, {23, 59}));
    EXPECT_EQ(fetch(), first);
    EXPECT_EQ(server.requests().size(), 1u);

    clock.set(berlin({2025, 1, 1}, {0, 1}));
    EXPECT_EQ(fetch()->text, QStringLiteral("Event 1"));
    EXPECT_EQ(server.countPath("/on-this-day/1/1/events.json"), 1);
}

TEST_F(OnThisDayTest, AFailedDayIsTriedAgainAndKeepsTheLastEvent) {
    clock.set(berlin({2024, 7, 1}, {8, 0}));
    server.reply("/on-this-day/7/1/events.json", 200, events(1));
    const std::optional<OnThisDayInfo> first = fetch();
    clock.set(berlin({2024, 7, 2}, {8, 0}));
    // A numeric year is not accepted, so the 2 July answer counts as a failure.
    server.reply("/on-this-day/7/2/events.json", 200,
                 R"({"events":[{"year":1969,"description":"A numeric year."}]})");
    EXPECT_EQ(fetch(), first);
    EXPECT_EQ(fetch(), first);
    // The failed day was not recorded as fetched, so each of the two fetches asked the server
    // again.
    EXPECT_EQ(server.countPath("/on-this-day/7/2/events.json"), 2);
    // The last successful day stays at 1 July midnight, the start of that day in Berlin.
    EXPECT_EQ(history.lastFetchDay(), berlin({2024, 7, 1}, {0, 0}));
}

class ISSServiceTest : public test::WebFixture {
protected:
    std::optional<ISSInfo> fetch(ISSService& service, std::optional<Coordinate> user) {
        Answer<std::optional<ISSInfo>> answer;
        service.fetch(user, answer.callback());
        EXPECT_TRUE(answer.wait());
        EXPECT_TRUE(answer.onMain);
        return answer.value;
    }
    // Replies for the station's position, using the NORAD number 25544 in the path.
    void station(const std::string& body) { server.reply("/v1/satellites/25544", 200, body); }
};

TEST_F(ISSServiceTest, NamesThePlaceBelowAndMeasuresTheDistance) {
    // The station is one degree of longitude east of a user at 0,0. On the equator that is about
    // 111.2 km along a great circle.
    station(R"({"name":"iss","latitude":0,"longitude":1,"altitude":420.5})");
    server.reply("/reverse", 200,
                 R"({"category":"boundary","address":{"town":"Port Town","state":"Region",)"
                 R"("country":"Somewhere"}})");
    ISSService iss(*web);
    const std::optional<ISSInfo> info = fetch(iss, Coordinate{0, 0});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->place, QStringLiteral("Port Town, Somewhere"));
    ASSERT_TRUE(info->distanceKm);
    EXPECT_NEAR(*info->distanceKm, 111.2, 0.1);
    // An altitude of 420.5 km is rounded to the nearest whole kilometre, 421.
    EXPECT_EQ(info->altitudeKm, 421);
    const std::string reverse = server.requests().back().target;
    // rfind with position 0 returns 0 only when the target begins with that text. This checks the
    // coordinates, with one decimal place, and the zoom parameter of the reverse-geocoding
    // request.
    EXPECT_EQ(reverse.rfind("/reverse?format=jsonv2&lat=0.0&lon=1.0&zoom=10", 0), 0u) << reverse;
}

TEST_F(ISSServiceTest, WithoutAPlaceOrALocationOnlyThoseAreMissing) {
    // An altitude that is not a number gives 0. A failed reverse lookup or an absent user location
    // leaves only the place or the distance empty, never the whole answer.
    station(R"({"latitude":-40.5,"longitude":-120.25,"altitude":"high"})");
    server.reply("/reverse", 200, R"({"error":"Unable to geocode"})");
    ISSService iss(*web);
    const std::optional<ISSInfo> info = fetch(iss, std::nullopt);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->place);
    EXPECT_FALSE(info->distanceKm);
    EXPECT_EQ(info->altitudeKm, 0);
}

TEST_F(ISSServiceTest, AHungPlaceLookupEndsAfterItsOwnTimeOut) {
    // The station answers at once; the geocoder would take far longer than
    // the place time-out, and its answer must not be waited for.
    web = std::make_unique<WebClient>(Endpoints::allAt(server.base()), HttpOptions{});
    // The geocoder handler below waits up to 30 s, far beyond the 300 ms place time-out given to
    // the service.
    station(R"({"latitude":10,"longitude":20,"altitude":410})");
    server.on("/reverse", [&](const httplib::Request&, httplib::Response& response) {
        server.waitForRelease(30s);
        response.set_content(R"({"address":{"city":"Late","country":"Never"}})",
                             "application/json");
    });
    ISSService iss(*web, 300ms);
    const std::optional<ISSInfo> info = fetch(iss, Coordinate{10, 20});
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->place);
    EXPECT_EQ(info->altitudeKm, 410);
    // The user stands exactly below the station, so the distance is 0. The station answer is still
    // complete even though the place lookup timed out.
    EXPECT_EQ(info->distanceKm, 0);
}

// The town name comes from the first field present among city, village, state and county. The
// region name is the town and the country joined by ", ", or just one of them if only one is
// present. Sea and water features without an address use their name. Errors, fields that are not
// strings, and a top-level array give no name at all.
TEST(ReverseGeocoderNames, FollowTheOrderOfTownRegionCountryOceanAndWater) {
    struct Case {
        const char* answer;
        std::optional<QString> town;
        std::optional<QString> region;
    };
    const Case cases[] = {
        {R"({"address":{"city":"Lyon","state":"Auvergne","country":"France"}})",
         QStringLiteral("Lyon"), QStringLiteral("Lyon, France")},
        {R"({"address":{"village":"Hallstatt","country":"Austria"}})", QStringLiteral("Hallstatt"),
         QStringLiteral("Hallstatt, Austria")},
        {R"({"address":{"state":"Nunavut","country":"Canada"}})", QStringLiteral("Nunavut"),
         QStringLiteral("Nunavut, Canada")},
        {R"({"address":{"county":"Outback"}})", QStringLiteral("Outback"),
         QStringLiteral("Outback")},
        {R"({"address":{"country":"Greenland"}})", std::nullopt, QStringLiteral("Greenland")},
        {R"({"category":"natural","type":"sea","name":"Tasman Sea","address":{}})", std::nullopt,
         QStringLiteral("Tasman Sea")},
        {R"({"category":"natural","type":"water","name":"Lake Baikal"})", std::nullopt,
         QStringLiteral("Lake Baikal")},
        {R"({"error":"Unable to geocode"})", std::nullopt, std::nullopt},
        {R"({"address":{"city":7,"country":["x"]}})", std::nullopt, std::nullopt},
        {R"([])", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each answer is parsed into an optional placemark first, then both names are taken from
        // that same placemark.
        const std::optional<Placemark> place =
            ReverseGeocoder::placemark(nlohmann::json::parse(c.answer));
        EXPECT_EQ(ReverseGeocoder::townName(place), c.town) << c.answer;
        EXPECT_EQ(ReverseGeocoder::regionName(place), c.region) << c.answer;
    }
}

}  // namespace
}  // namespace tesk
