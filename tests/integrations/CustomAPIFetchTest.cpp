#include "integrations/CustomAPIService.h"
#include "storage/QtPrinters.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>
#include <future>

namespace tesk {
namespace {

using test::LoopbackServer;
using namespace std::chrono_literals;

HttpOptions quickOptions() {
    HttpOptions options;
    options.connectTimeout = 2s;
    options.timeout = 20s;
    return options;
}

HTTPHeaderEntry headerEntry(const char* name, const QString& value) {
    return {QUuid::createUuid(), QString::fromUtf8(name), value};
}

CustomAPIField field(const char* label, const char* path) {
    return {QUuid::createUuid(), QString::fromUtf8(label), QString::fromUtf8(path)};
}

class CustomAPIFetchTest : public ::testing::Test {
protected:
    CustomAPIConfig endpoint(const char* path, std::vector<CustomAPIField> fields) const {
        return {QUuid::createUuid(),
                QStringLiteral("Stats"),
                server.base() + path,
                {},
                std::move(fields)};
    }
    // Calls block, so they run on a thread of their own.
    static CustomAPIResult fetch(const CustomAPIConfig& config,
                                 HttpOptions options = quickOptions()) {
        return std::async(std::launch::async,
                          [&] { return CustomAPIService::fetch(config, options); })
            .get();
    }

    LoopbackServer server;
};

TEST_F(CustomAPIFetchTest, ShowsTheFoundValuesInFieldOrder) {
    server.reply("/stats", 200,
                 R"({"data":{"signups":1234,"revenue":99.999,"plan":"Pro","items":[{"price":9.5}],
                     "big":123456789012345678901234567890}})");
    const CustomAPIConfig config =
        endpoint("/stats", {field("Revenue", "data.revenue"), field("Missing", "data.nope"),
                            field("Signups", "data.signups"), field("Price", "data.items.0.price"),
                            field("Plan", "data.plan"), field("Big", "data.big")});
    const CustomAPIResult result = fetch(config);
    EXPECT_EQ(result.id, config.id);
    EXPECT_EQ(result.name, QStringLiteral("Stats"));
    EXPECT_EQ(result.error, std::nullopt);
    const std::vector<CustomAPIValue> expected{
        {config.fields[0].id, QStringLiteral("Revenue"), QStringLiteral("100.00")},
        {config.fields[2].id, QStringLiteral("Signups"), QStringLiteral("1234")},
        {config.fields[3].id, QStringLiteral("Price"), QStringLiteral("9.50")},
        {config.fields[4].id, QStringLiteral("Plan"), QStringLiteral("Pro")},
        {config.fields[5].id, QStringLiteral("Big"),
         QStringLiteral("123456789012345677877719597056")}};
    EXPECT_EQ(result.values, expected);
}

TEST_F(CustomAPIFetchTest, SendsTheHeadersAsStoredAfterTheDefaultAccept) {
    server.reply("/stats", 200, "1");
    CustomAPIConfig config = endpoint("/stats", {field("All", "")});
    config.headers = {headerEntry("  Authorization ", QStringLiteral("Bearer  k ")),
                      headerEntry("   ", QStringLiteral("dropped")),
                      headerEntry("X-Key", QStringLiteral("first")),
                      headerEntry("x-key", QStringLiteral("second"))};
    EXPECT_EQ(fetch(config).values.at(0).value, QStringLiteral("1"));
    const LoopbackServer::Seen seen = server.requests().at(0);
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.headers.find("Accept")->second, "application/json");
    EXPECT_EQ(seen.headers.find("Authorization")->second, "Bearer  k");
    EXPECT_EQ(seen.headers.count("X-Key"), 1u);
    EXPECT_EQ(seen.headers.find("X-Key")->second, "second");

    config.headers = {headerEntry("accept", QStringLiteral("application/vnd.api+json"))};
    fetch(config);
    EXPECT_EQ(server.requests().at(1).headers.count("Accept"), 1u);
    EXPECT_EQ(server.requests().at(1).headers.find("Accept")->second, "application/vnd.api+json");
}

TEST_F(CustomAPIFetchTest, ReportsAnswersWithoutTheChosenValues) {
    server.reply("/stats", 200, R"({"data":{"items":[1,2],"nested":{"a":1},"n":null}})");
    EXPECT_EQ(fetch(endpoint("/stats", {field("Items", "data.items"),
                                        field("Nested", "data.nested"), field("Nope", "x.y")}))
                  .error,
              QStringLiteral("selected paths not found in response"));

    const CustomAPIResult withoutFields = fetch(endpoint("/stats", {}));
    EXPECT_EQ(withoutFields.error, std::nullopt);
    EXPECT_TRUE(withoutFields.values.empty());
}

TEST_F(CustomAPIFetchTest, ATestCallListsTheLeavesToPickFrom) {
    server.reply("/stats", 200, R"({"data":[{"total_revenue":10.5,"plan":"Pro"}],"ok":true})");
    CustomAPIConfig config = endpoint("/stats", {});
    const auto call = [&] {
        return std::async(std::launch::async,
                          [&] { return CustomAPIService::testCall(config, quickOptions()); })
            .get();
    };
    const TestCallResult listed = call();
    EXPECT_EQ(listed.error, std::nullopt);
    EXPECT_EQ(listed.leaves,
              (std::vector<JsonLeaf>{
                  {"data.0.plan", "Pro"}, {"data.0.total_revenue", "10.50"}, {"ok", "1"}}));

    server.reply("/stats", 401, R"({"error":"bad key"})");
    const TestCallResult refused = call();
    EXPECT_EQ(refused.error, QStringLiteral("HTTP 401"));
    EXPECT_TRUE(refused.leaves.empty());
}

TEST_F(CustomAPIFetchTest, RefusesHeadersThatWouldAddHeaderLinesAndSendsNothing) {
    server.reply("/stats", 200, "{}");
    const std::pair<const char*, QString> cases[] = {
        {"X-Key", QStringLiteral("abc\r\nX-Injected: 1")},
        {"X-Key", QStringLiteral("abc\ndef")},
        {"X-Key", QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
        {"Bad Name", QStringLiteral("v")},
    };
    for (const auto& [name, value] : cases) {
        CustomAPIConfig config = endpoint("/stats", {field("A", "a")});
        config.headers = {headerEntry(name, value)};
        const CustomAPIResult result = fetch(config);
        ASSERT_TRUE(result.error) << name;
        EXPECT_EQ(*result.error, CustomAPIService::headerProblem(QString::fromUtf8(name), value));
    }
    EXPECT_TRUE(server.requests().empty());
}

struct Hostile {
    const char* name;
    std::function<void(LoopbackServer&, httplib::Response&)> answer;
    QString error;
    std::chrono::milliseconds timeout = 20s;
};

TEST_F(CustomAPIFetchTest, HostileOrBrokenAnswersGiveAnErrorText) {
    static const std::string tenMegabytes = "[" + std::string(10 * 1024 * 1024, ' ') + "]";
    const QString notJson =
        QStringLiteral("The data couldn't be read because it isn't in the correct format.");
    const auto content = [](std::string body, std::string type = "application/json") {
        return [=](LoopbackServer&, httplib::Response& r) { r.set_content(body, type.c_str()); };
    };
    const Hostile cases[] = {
        {"not found",
         [](LoopbackServer&, httplib::Response& r) {
             r.status = 404;
             r.set_content(R"({"message":"no such thing"})", "application/json");
         },
         QStringLiteral("HTTP 404")},
        {"server error", [](LoopbackServer&, httplib::Response& r) { r.status = 503; },
         QStringLiteral("HTTP 503")},
        {"html instead of json", content("<!doctype html><h1>Login</h1>", "text/html"), notJson},
        {"empty body", content("", "application/json"), notJson},
        {"cut short", content(R"({"data":{"signups":12)"), notJson},
        {"a number beyond any double", content(R"({"data":1e400})"), notJson},
        {"deeply nested", content(test::deeplyNested(100000)), notJson},
        {"ten megabytes", content(tenMegabytes),
         QStringLiteral("The server's answer is too large.")},
        {"never ending",
         [](LoopbackServer&, httplib::Response& r) {
             r.set_chunked_content_provider("application/json",
                                            [](size_t, httplib::DataSink& sink) {
                                                static const std::string chunk(65536, ' ');
                                                return sink.write(chunk.data(), chunk.size());
                                            });
         },
         QStringLiteral("The server's answer is too large.")},
        {"connection closed early",
         [](LoopbackServer&, httplib::Response& r) {
             r.set_content_provider(100, "application/json",
                                    [](size_t, size_t, httplib::DataSink& sink) {
                                        sink.write(R"({"data":)", 8);
                                        return false;
                                    });
         },
         QStringLiteral("The network connection was lost.")},
        {"redirect loop", [](LoopbackServer&, httplib::Response& r) { r.set_redirect("/stats"); },
         QStringLiteral("Too many HTTP redirects.")},
        {"trickling slower than the time-out",
         [](LoopbackServer& s, httplib::Response& r) {
             s.waitForRelease(10s);
             r.set_content("{}", "application/json");
         },
         QStringLiteral("The request timed out."), 400ms},
    };
    for (const Hostile& c : cases) {
        server.on("/stats",
                  [this, answer = c.answer](const httplib::Request&, httplib::Response& response) {
                      answer(server, response);
                  });
        HttpOptions options = quickOptions();
        options.timeout = c.timeout;
        const CustomAPIResult result = fetch(endpoint("/stats", {field("A", "data")}), options);
        EXPECT_EQ(result.error, c.error) << c.name;
        EXPECT_TRUE(result.values.empty()) << c.name;
    }
}

TEST_F(CustomAPIFetchTest, AnAddressThatCannotBeCalledIsAnInvalidURL) {
    for (const char* address : {"", "not a url", "ftp://127.0.0.1/x", "https://", "/stats"}) {
        CustomAPIConfig config = endpoint("", {field("A", "a")});
        config.urlString = QString::fromUtf8(address);
        EXPECT_EQ(fetch(config).error, QStringLiteral("Invalid URL")) << address;
        EXPECT_FALSE(CustomAPIService::isCallableAddress(config.urlString)) << address;
    }
    EXPECT_TRUE(CustomAPIService::isCallableAddress(server.base() + "/stats?x=1"));
}

}  // namespace
}  // namespace tesk
