// Every web client of the day's context against broken and hostile answers:
// none of them throws, every answer arrives once on the main thread, and a
// failure keeps the previous good value (or gives none, for the station).

#include "context/AirQualityService.h"
#include "context/ISSService.h"
#include "context/OnThisDayService.h"
#include "context/QuoteService.h"
#include "context/WeatherService.h"
#include "context/WebFixture.h"
#include "support/TempDir.h"

namespace tesk {
namespace {

using test::LoopbackServer;
using namespace std::chrono_literals;

// These are references to objects the fixture owns; probes keep the Env by reference, so the
// fixture must outlive each probe.
struct Env {
    LoopbackServer& server;
    ManualClock& clock;
    WebClient& web;
    DefaultsStore& defaults;
};

// One service behind a uniform face: fetch once and describe the result
// ("" when none), and let its cache expire.
class Probe {
public:
    virtual ~Probe() = default;
    virtual QString fetch() = 0;
    virtual void expire() = 0;

protected:
    // Starts a request with the Answer's callback, blocks until it fires, checks that it ran on
    // the main thread, and returns the delivered value.
    template <typename T>
    static T await(const std::function<void(std::function<void(T)>)>& start) {
        test::Answer<T> answer;
        start(answer.callback());
        EXPECT_TRUE(answer.wait());
        EXPECT_TRUE(answer.onMain);
        // A second delivery would show up here.
        QCoreApplication::processEvents();
        // A value delivered twice, for example once from the cache and once from the network,
        // would make this count 2.
        EXPECT_EQ(answer.calls, 1);
        return answer.value;
    }
};

class WeatherProbe : public Probe {
public:
    explicit WeatherProbe(Env& env) : env_(env), service_(env.web, env.clock) {}
    // Every field is joined into one string, so a failure that changes any single field fails the
    // comparison; absent optional fields print a fixed fallback so the text still compares.
    QString fetch() override {
        const auto weather = await<std::optional<WeatherInfo>>([&](auto done) {
            service_.fetch({52.52, 13.405}, QStringLiteral("Berlin"), true, done);
        });
        if (!weather)
            return {};
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(weather->temperatureC)
            .arg(weather->apparentC.value_or(-999))
            .arg(weather->code)
            .arg(weather->isDay)
            .arg(weather->locationName.value_or(QString()))
            .arg(weather->updated.toMSecsSinceEpoch());
    }
    void expire() override { env_.clock.advance(60); }

private:
    Env& env_;
    WeatherService service_;
};

class AirQualityProbe : public Probe {
public:
    explicit AirQualityProbe(Env& env) : env_(env), service_(env.web, env.clock) {}
    QString fetch() override {
        const auto air = await<std::optional<AirQualityInfo>>([&](auto done) {
            service_.fetch({52.52, 13.405}, done);
        });
        return air ? QStringLiteral("%1 %2").arg(air->aqi).arg(air->updated.toMSecsSinceEpoch())
                   : QString();
    }
    void expire() override { env_.clock.advance(1801); }

private:
    Env& env_;
    AirQualityService service_;
};

class QuoteProbe : public Probe {
public:
    explicit QuoteProbe(Env& env) : env_(env), service_(env.web, env.clock, env.defaults) {}
    QString fetch() override {
        const auto quote =
            await<std::optional<QuoteInfo>>([&](auto done) { service_.fetch(done); });
        return quote ? quote->text + QStringLiteral(" / ") + quote->author : QString();
    }
    void expire() override { env_.clock.advance(6 * 3600); }

private:
    Env& env_;
    QuoteService service_;
};

class OnThisDayProbe : public Probe {
public:
    explicit OnThisDayProbe(Env& env) : env_(env), service_(env.web, env.clock) {}
    QString fetch() override {
        const auto event =
            await<std::optional<OnThisDayInfo>>([&](auto done) { service_.fetch(done); });
        return event ? event->year + QStringLiteral(": ") + event->text : QString();
    }
    void expire() override { env_.clock.advance(86400); }

private:
    Env& env_;
    OnThisDayService service_;
};

class ISSProbe : public Probe {
public:
    // The station probe keeps no Env: its service takes only the web client, and there is nothing
    // to expire.
    explicit ISSProbe(Env& env) : service_(env.web) {}
    QString fetch() override {
        const auto station = await<std::optional<ISSInfo>>([&](auto done) {
            service_.fetch(Coordinate{52.52, 13.405}, done);
        });
        return station ? QStringLiteral("%1 %2 %3")
                             .arg(station->place.value_or(QString()))
                             .arg(station->distanceKm.value_or(-1))
                             .arg(station->altitudeKm)
                       : QString();
    }
    // With no cache, every fetch reaches the server; this case expects an empty result after each
    // failure.
    void expire() override {}

private:
    ISSService service_;
};

// One row per service: how to build its probe, how to serve a valid answer, bodies that parse but
// must be rejected, and whether a failure returns the last good value (true) or nothing (false).
struct ServiceCase {
    const char* name;
    std::function<std::unique_ptr<Probe>(Env&)> make;
    std::function<void(LoopbackServer&)> serveGood;
    // Answers with the right syntax and the wrong content.
    std::vector<std::string> hostileBodies;
    bool keepsPrevious;
};

// gtest calls PrintTo to show a parameter in failure output; printing the name keeps messages
// readable.
void PrintTo(const ServiceCase& service, std::ostream* out) {
    *out << service.name;
}

void serveJson(LoopbackServer& server, const std::string& path, const std::string& body) {
    server.reply(path, 200, body);
}

// The hostile bodies cover wrong types (strings, booleans or arrays for numbers), missing or null
// fields, out-of-range numbers such as latitude 95, longitude -181 or a negative index, and the
// wrong top-level shape.
const ServiceCase serviceCases[] = {
    {"weather",
     [](Env& env) { return std::make_unique<WeatherProbe>(env); },
     [](LoopbackServer& s) {
         // The good answer sets the apparent temperature and the day flag, so the probe's string
         // covers those fields too.
         serveJson(s, "/v1/forecast",
                   R"({"current":{"temperature_2m":21.5,"apparent_temperature":20.25,)"
                   R"("weather_code":3,"is_day":1}})");
     },
     {R"({"current":{"temperature_2m":"21.5"}})", R"({"current":{}})",
      R"({"current":{"temperature_2m":1e300}})", R"({"current":{"temperature_2m":-500}})",
      R"({"current":[21.5]})", R"({"temperature_2m":21.5})", R"([])", R"(21.5)",
      R"({"current":{"temperature_2m":null}})"},
     true},
    {"air quality",
     [](Env& env) { return std::make_unique<AirQualityProbe>(env); },
     [](LoopbackServer& s) { serveJson(s, "/v1/air-quality", R"({"current":{"us_aqi":42}})"); },
     {R"({"current":{"us_aqi":"42"}})", R"({"current":{"us_aqi":42.5}})",
      R"({"current":{"us_aqi":-3}})", R"({"current":{"us_aqi":99999999999}})",
      R"({"current":{"us_aqi":true}})", R"({"current":null})", R"({"us_aqi":42})", R"("42")"},
     true},
    {"quote",
     [](Env& env) { return std::make_unique<QuoteProbe>(env); },
     [](LoopbackServer& s) {
         // The quote has two paths with valid answers, so a good result can come from either one.
         serveJson(s, "/api/random", R"([{"q":"Stay curious.","a":"A. Person","h":"x"}])");
         serveJson(s, "/random", R"({"content":"Other.","author":"B. Person"})");
     },
     {R"([])", R"([{"q":5,"a":"x"}])", R"({"q":"text","a":"author"})", R"([{"q":"text"}])",
      R"([{"content":"text","author":"x"}])", R"([null])", R"({"content":["t"],"author":"x"})"},
     true},
    {"history fact",
     [](Env& env) { return std::make_unique<OnThisDayProbe>(env); },
     [](LoopbackServer& s) {
         // This catch-all handler accepts any path that starts with the prefix (rfind with
         // position 0 tests just that); every other path gets 404.
         s.onAnyOtherPath([](const httplib::Request& request, httplib::Response& response) {
             if (request.path.rfind("/on-this-day/", 0) != 0) {
                 response.status = 404;
                 return;
             }
             response.set_content(R"({"events":[{"year":"1879","description":"Born."}]})",
                                  "application/json");
         });
     },
     {R"({"events":[]})", R"({"events":[{"year":1879,"description":"Born."}]})",
      R"({"events":[{"year":"1879"}]})", R"({"events":"none"})", R"({"events":[7]})",
      R"({"events":[{"year":"1879","description":{"text":"x"}}]})"},
     true},
    {"space station",
     [](Env& env) { return std::make_unique<ISSProbe>(env); },
     [](LoopbackServer& s) {
         // The station needs a position answer and a reverse lookup for its place; this case gives
         // no value after a failure.
         serveJson(s, "/v1/satellites/25544",
                   R"({"latitude":50.1,"longitude":14.4,"altitude":421.4})");
         serveJson(s, "/reverse", R"({"address":{"city":"Prague","country":"Czechia"}})");
     },
     {R"({"latitude":"50.1","longitude":14.4})", R"({"latitude":95,"longitude":14.4})",
      R"({"latitude":50.1,"longitude":-181})", R"({"longitude":14.4})",
      R"({"latitude":null,"longitude":null})", R"([50.1,14.4])"},
     false},
};

struct Misbehaviour {
    const char* name;
    // The handler is installed on every path, and the name labels the failing expectation.
    LoopbackServer::Handler answer;
};

// The list is rebuilt on each call so the slow case can capture this server for waitForRelease;
// the large body is static and built once across all cases.
std::vector<Misbehaviour> misbehaviours(LoopbackServer& server) {
    // The body is a JSON array holding one number of 10 × 1024 × 1024 = 10,485,760 digits.
    static const std::string tenMegabytes = "[" + std::string(10 * 1024 * 1024, '1') + "]";
    return {
        {"HTTP 500 with a JSON message",
         [](auto&, httplib::Response& r) {
             r.status = 500;
             r.set_content(R"({"message":"boom"})", "application/json");
         }},
        {"HTTP 404 with HTML",
         [](auto&, httplib::Response& r) {
             r.status = 404;
             r.set_content("<html>gone</html>", "text/html");
         }},
        {"HTML instead of JSON",
         [](auto&, httplib::Response& r) { r.set_content("<html>hi</html>", "text/html"); }},
        {"empty body", [](auto&, httplib::Response& r) { r.set_content("", "application/json"); }},
        {"truncated body",
         [](auto&, httplib::Response& r) {
             // The provider declares 500 bytes, writes only the 16-byte fragment, then returns
             // false to abort, so the client gets a body cut off mid-token.
             r.set_content_provider(500, "application/json",
                                    [](size_t, size_t, httplib::DataSink& sink) {
                                        sink.write(R"({"current":{"tem)", 16);
                                        return false;
                                    });
         }},
        {"slower than the time-out",
         [&server](auto&, httplib::Response& r) {
             // The answer is held back for up to 10 s unless the server is released.
             server.waitForRelease(10s);
             r.set_content("{}", "application/json");
         }},
        {"ten megabytes",
         [](auto&, httplib::Response& r) {
             r.set_content(tenMegabytes, "application/octet-stream");
         }},
        {"deeply nested",
         [](auto&, httplib::Response& r) {
             r.set_content(test::deeplyNested(200000), "application/json");
         }},
    };
}

// Members initialise after the WebFixture base and then in declaration order, so env must come
// after defaults, and *web must already be set by the base.
class ServiceFailures : public test::WebFixture, public ::testing::WithParamInterface<ServiceCase> {
protected:
    test::TempDir dir;
    DefaultsStore defaults{dir.file(QStringLiteral("defaults.json"))};
    Env env{server, clock, *web, defaults};
};

TEST_P(ServiceFailures, KeepThePreviousValueOrGiveNone) {
    const ServiceCase& service = GetParam();
    const std::unique_ptr<Probe> probe = service.make(env);
    service.serveGood(server);
    // While the server answers, the main thread keeps running its loop.
    test::MainThreadHeartbeat heartbeat;
    std::atomic<int> blockedRequests{0};
    // The gate runs for each request; a request handled while the heartbeat sees no main-loop
    // activity is counted, which would mean fetch waited by blocking the main thread.
    server.setGate([&] {
        if (!heartbeat.mainThreadRuns())
            ++blockedRequests;
    });
    const QString good = probe->fetch();
    ASSERT_FALSE(good.isEmpty());
    EXPECT_EQ(blockedRequests, 0);
    // Only the good fetch is checked for blocking; the failure cases run without the gate.
    server.setGate(nullptr);
    // For example, the weather case must keep returning its first string after each failure, while
    // the station case must return "".
    const QString afterFailure = service.keepsPrevious ? good : QString();

    for (const Misbehaviour& broken : misbehaviours(server)) {
        // Clearing first stops the good handlers from answering, so the misbehaving handler takes
        // every path.
        server.clearHandlers();
        server.onAnyOtherPath(broken.answer);
        // Expiring before each fetch sends it to the server instead of the cache; because
        // keepsPrevious cases must still return the first good string, several failures in a row
        // must never erase it.
        probe->expire();
        EXPECT_EQ(probe->fetch(), afterFailure) << broken.name;
    }
    for (const std::string& body : service.hostileBodies) {
        server.clearHandlers();
        server.onAnyOtherPath([body](auto&, httplib::Response& response) {
            response.set_content(body, "application/json");
        });
        probe->expire();
        EXPECT_EQ(probe->fetch(), afterFailure) << body;
    }
}

INSTANTIATE_TEST_SUITE_P(Services, ServiceFailures, ::testing::ValuesIn(serviceCases),
                         [](const auto& info) {
                             // gtest names allow only letters, digits and underscores, so "air
                             // quality" becomes "air_quality".
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
}  // namespace tesk
