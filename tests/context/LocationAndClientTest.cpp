/*
 * Tests LocationManager and WebClient against the loopback web server from test::WebFixture. The
 * manager takes fixes from a FakeLocationProvider that the test moves by hand, or from a typed
 * place kept in DefaultsStore. It looks that place up through the server's search path and keeps
 * the result for later starts. Each fix triggers a reverse lookup whose answer sets the place
 * name, so tests poll the fixture's place-change count. The WebClient tests check three things:
 * results come back on the main thread only while their receiver lives, a throwing task gives the
 * empty result, and destroying the client stops transfers.
 */
#include "context/LocationManager.h"
#include "context/WebFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <QJsonObject>
#include <thread>

namespace tesk {
namespace {

using test::Answer;
using namespace std::chrono_literals;

// An automatic source the test moves by hand.
class FakeLocationProvider : public LocationProvider {
public:
    // Start and stop only count calls, so a test can tell when the manager switches the automatic
    // source on or off.
    void start() override { ++starts; }
    void stop() override { ++stops; }
    // Delivery is synchronous, which is why tests check the recorded fixes right after move
    // without waiting.
    void move(const Coordinate& to) { deliver(to); }
    int starts = 0;
    int stops = 0;
};

class LocationManagerTest : public test::WebFixture {
protected:
    // Every test begins with a reverse answer that has both city and state, and a search answer
    // with one result; tests override either with server.reply.
    void SetUp() override {
        server.reply("/reverse", 200, R"({"address":{"city":"Leipzig","state":"Saxony"}})");
        serveDresden();
    }
    void serveDresden() {
        server.reply("/v1/search", 200,
                     R"({"results":[{"name":"Dresden","latitude":51.05,"longitude":13.74,)"
                     R"("country":"Germany"}],"generationtime_ms":0.5})");
    }
    // Every manager shares the fixture's DefaultsStore, so a second manager in the same test sees
    // what the first one stored; the place callback ignores the name and only counts calls.
    std::unique_ptr<LocationManager> makeManager() {
        auto manager = std::make_unique<LocationManager>(*web, defaults, &automatic);
        manager->setOnUpdate([this](const Coordinate& fix) { fixes.push_back(fix); });
        manager->setOnPlaceName([this](const std::optional<QString>&) { ++placeChanges; });
        return manager;
    }
    // Reverse lookups answer asynchronously, so this polls and returns false if the count is never
    // reached.
    bool waitForPlaceChanges(int count) {
        return test::eventually([&] { return placeChanges >= count; });
    }

    test::TempDir dir;
    // The defaults file lives in the per-test temporary directory, which is why dir must be
    // declared before defaults.
    DefaultsStore defaults{dir.file(QStringLiteral("defaults.json"))};
    FakeLocationProvider automatic;
    std::vector<Coordinate> fixes;
    int placeChanges = 0;
};

// Accepted: surrounding spaces, a leading sign, and the bounds 90 and 180 themselves. Rejected:
// latitude 91, longitude 181, extra commas, a semicolon separator, a name, exponent notation and
// empty text.
TEST(LocationCoordinates, ReadLatitudeCommaLongitude) {
    const std::pair<const char*, std::optional<Coordinate>> cases[] = {
        {"52.52,13.405", Coordinate{52.52, 13.405}},
        {" -33.87 , 151.21 ", Coordinate{-33.87, 151.21}},
        {"+1,-2", Coordinate{1, -2}},
        {"90,180", Coordinate{90, 180}},
        {"91,0", std::nullopt},
        {"0,181", std::nullopt},
        {"52,52,13,4", std::nullopt},
        {"52.52;13.4", std::nullopt},
        {"Berlin", std::nullopt},
        {"1e2,3", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(LocationManager::parseCoordinates(QString::fromUtf8(text)), expected) << text;
}

TEST_F(LocationManagerTest, FollowsTheAutomaticSourceAndNamesTheTown) {
    const auto manager = makeManager();
    manager->start();
    EXPECT_EQ(automatic.starts, 1);
    automatic.move({51.34, 12.37});
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(manager->coordinate(), (Coordinate{51.34, 12.37}));
    // The fix arrived synchronously above, but the name waits for the reverse lookup; it is taken
    // from the city field.
    ASSERT_TRUE(waitForPlaceChanges(1));
    EXPECT_EQ(manager->placeName(), QStringLiteral("Leipzig"));

    // No locality: the region names the place; no answer at all clears it.
    server.reply("/reverse", 200, R"({"address":{"state":"Saxony"}})");
    automatic.move({51.5, 12.9});
    ASSERT_TRUE(waitForPlaceChanges(2));
    EXPECT_EQ(manager->placeName(), QStringLiteral("Saxony"));
    server.reply("/reverse", 200, R"({"error":"Unable to geocode"})");
    automatic.move({0, -30});
    ASSERT_TRUE(waitForPlaceChanges(3));
    EXPECT_FALSE(manager->placeName());
}

// The handler holds back only the first move's answer, recognised by a lat parameter of "10.0", so
// the second move's answer is delivered first.
TEST_F(LocationManagerTest, AnOlderPlaceAnswerNeverReplacesANewerOne) {
    server.on("/reverse", [&](const httplib::Request& request, httplib::Response& response) {
        const bool old = request.get_param_value("lat") == "10.0";
        if (old)
            server.waitForRelease(10s);
        response.set_content(
            old ? R"({"address":{"city":"Old"}})" : R"({"address":{"city":"New"}})",
            "application/json");
    });
    const auto manager = makeManager();
    manager->start();
    automatic.move({10, 10});
    automatic.move({20, 20});
    ASSERT_TRUE(waitForPlaceChanges(1));
    // After release the old answer completes, and processEvents flushes anything queued;
    // placeChanges staying at 1 shows the stale answer was dropped without a callback.
    server.release();
    ASSERT_TRUE(web->waitForDone(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(manager->placeName(), QStringLiteral("New"));
    EXPECT_EQ(placeChanges, 1);
}

TEST_F(LocationManagerTest, ATypedPlaceWinsAndIsLookedUpAsOneQueryValue) {
    // The text mixes &, /, + and = with non-ASCII letters, so it only survives if it is sent as
    // one encoded query value.
    const QString typed = QStringLiteral("São Paulo & Co/1+2=3");
    defaults.setString(locationKeys::manual, typed);
    const auto manager = makeManager();
    manager->start();
    // With a manual location stored before start, the automatic source is never started.
    EXPECT_EQ(automatic.starts, 0);
    ASSERT_TRUE(waitForPlaceChanges(1));
    EXPECT_EQ(manager->coordinate(), (Coordinate{51.05, 13.74}));
    EXPECT_EQ(manager->placeName(), QStringLiteral("Dresden"));
    EXPECT_FALSE(manager->manualProblem());

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/v1/search");
    // Finding the raw "&Co" or "/1+2=3" in the target would mean the characters went unencoded and
    // split the query.
    EXPECT_EQ(seen[0].target.find("&Co"), std::string::npos);
    EXPECT_EQ(seen[0].target.find("/1+2=3"), std::string::npos);
    const std::string search = seen[0].target;
    const httplib::Params params = [&] {
        httplib::Params p;
        // This decodes the query the way the server does, so the name parameter must round-trip to
        // exactly the typed text.
        httplib::detail::parse_query_text(search.substr(search.find('?') + 1), p);
        return p;
    }();
    EXPECT_EQ(params.find("name")->second, typed.toStdString());

    // The automatic source no longer moves the location.
    automatic.move({1, 1});
    EXPECT_EQ(manager->coordinate(), (Coordinate{51.05, 13.74}));
    EXPECT_EQ(fixes.size(), 1u);
}

TEST_F(LocationManagerTest, ALookedUpPlaceIsKnownAtTheNextStartWithoutNetwork) {
    const auto first = makeManager();
    first->start();
    first->setManualLocation(QStringLiteral("Dresden"));
    ASSERT_TRUE(waitForPlaceChanges(1));

    // The restarted manager has to take both coordinate and name from defaults: no handler can
    // answer, and the search count stays at the first lookup's 1.
    server.clearHandlers();  // offline from here
    const auto restarted = makeManager();
    restarted->start();
    EXPECT_EQ(restarted->coordinate(), (Coordinate{51.05, 13.74}));
    EXPECT_EQ(restarted->placeName(), QStringLiteral("Dresden"));
    EXPECT_EQ(server.countPath("/v1/search"), 1);
}

TEST_F(LocationManagerTest, AnUnknownPlaceIsReportedAndCoordinatesNeedNoLookup) {
    // A search answer without results means the place is unknown.
    server.reply("/v1/search", 200, R"({"generationtime_ms":0.2})");
    const auto manager = makeManager();
    manager->start();
    test::LogCapture log;
    manager->setManualLocation(QStringLiteral("Atlantis"));
    ASSERT_TRUE(test::eventually([&] { return manager->manualProblem().has_value(); }));
    EXPECT_EQ(manager->manualProblem(), QStringLiteral("No place called “Atlantis” was found."));
    EXPECT_FALSE(manager->coordinate());
    // The problem text names the place, but the log must not.
    EXPECT_FALSE(log.contains(QStringLiteral("Atlantis")));
    // Choosing a manual location stops the automatic source.
    EXPECT_GE(automatic.stops, 1);

    // Coordinate text needs no search (the count stays at Atlantis's 1), yet it still gets a
    // reverse lookup for its name.
    manager->setManualLocation(QStringLiteral("51.34,12.37"));
    EXPECT_FALSE(manager->manualProblem());
    EXPECT_EQ(manager->coordinate(), (Coordinate{51.34, 12.37}));
    ASSERT_TRUE(waitForPlaceChanges(1));
    EXPECT_EQ(manager->placeName(), QStringLiteral("Leipzig"));
    EXPECT_EQ(server.countPath("/v1/search"), 1);

    // Blank returns to the automatic source.
    const int startsBefore = automatic.starts;
    // Whitespace-only text counts as blank: the stored key is removed and the automatic source
    // starts exactly once more.
    manager->setManualLocation(QStringLiteral("  "));
    EXPECT_FALSE(defaults.contains(locationKeys::manual));
    EXPECT_EQ(automatic.starts, startsBefore + 1);
}

TEST_F(LocationManagerTest, AFailedLookupIsRetriedWhenAFixIsRequested) {
    test::LogCapture log;
    // The problem message carries the status, here 503; requestFix after the server recovers
    // triggers a fresh search.
    server.reply("/v1/search", 503, R"({"reason":"busy"})");
    defaults.setString(locationKeys::manual, QStringLiteral("Dresden"));
    const auto manager = makeManager();
    manager->start();
    ASSERT_TRUE(test::eventually([&] { return manager->manualProblem().has_value(); }));
    EXPECT_EQ(manager->manualProblem(),
              QStringLiteral("The place could not be looked up: HTTP 503"));

    serveDresden();
    manager->requestFix();
    ASSERT_TRUE(waitForPlaceChanges(1));
    EXPECT_EQ(manager->coordinate(), (Coordinate{51.05, 13.74}));
}

class WebClientTest : public test::WebFixture {};

TEST_F(WebClientTest, ResultsReachTheMainThreadOnlyWhileTheReceiverLives) {
    auto receiver = std::make_unique<QObject>();
    int delivered = 0;
    bool onMain = false;
    // run<T> calls the work away from the main thread and the result callback on it; the callback
    // records which thread it ran on.
    web->run<int>(
        receiver.get(), [] { return 7; },
        [&](int value) {
            delivered += value;
            onMain = test::onMainThread();
        });
    ASSERT_TRUE(test::eventually([&] { return delivered > 0; }));
    EXPECT_EQ(delivered, 7);
    EXPECT_TRUE(onMain);

    // The receiver goes while the work still runs.
    std::atomic<bool> receiverGone{false};
    // The work spins until the receiver is destroyed, so its result can only arrive afterwards;
    // delivered staying at 7 shows that callback was dropped.
    web->run<int>(
        receiver.get(),
        [&] {
            while (!receiverGone.load())
                std::this_thread::yield();
            return 1;
        },
        [&](int value) { delivered += value; });
    receiver.reset();
    receiverGone = true;
    // waitForDone and then processEvents flush any queued delivery before the count is checked.
    ASSERT_TRUE(web->waitForDone(30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 7);
}

TEST_F(WebClientTest, AThrowingTaskGivesTheEmptyResult) {
    test::LogCapture log;
    Answer<std::optional<int>> answer;
    // Presetting 5 means an empty value afterwards proves the callback ran and delivered
    // std::nullopt.
    answer.value = 5;
    web->run<std::optional<int>>(
        this->web.get(), []() -> std::optional<int> { throw std::runtime_error("bad shape"); },
        answer.callback());
    ASSERT_TRUE(answer.wait());
    EXPECT_FALSE(answer.value);
    EXPECT_TRUE(log.contains(QStringLiteral("bad shape")));
}

TEST_F(WebClientTest, EndingTheClientCancelsRunningTransfers) {
    // This replaces the fixture's client with one whose endpoints all point at the loopback server
    // and which uses default options.
    web = std::make_unique<WebClient>(Endpoints::allAt(server.base()), HttpOptions{});
    std::atomic<bool> arrived{false};
    server.on("/slow", [&](const httplib::Request&, httplib::Response& response) {
        arrived = true;
        server.waitForRelease(30s);
        response.set_content("{}", "application/json");
    });
    QObject receiver;
    bool delivered = false;
    const QString url = server.base() + QStringLiteral("/slow");
    // The work copies the url and options by value because it runs on another thread and must not
    // touch web, which is reset below.
    const HttpOptions options = web->options();
    web->run<std::optional<WebError>>(
        &receiver, [url, options] { return ProviderHTTP::json(url, {}, options).error; },
        [&](std::optional<WebError>) { delivered = true; });
    ASSERT_TRUE(test::eventually([&] { return arrived.load(); }));
    web.reset();  // returns once the transfer has stopped, long before the server answers
    QCoreApplication::processEvents();
    // A cancelled transfer never reaches its callback.
    EXPECT_FALSE(delivered);
}

}  // namespace
}  // namespace tesk
