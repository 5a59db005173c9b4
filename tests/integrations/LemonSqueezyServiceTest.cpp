/*
 * Tests LemonSqueezyService's revenue fetch against a loopback server that answers the store,
 * subscription and price requests. From the requests the tests make and check, a fetch reads the
 * store's revenue and currency, counts active and trial subscriptions with one-item pages, and
 * walks pages of 100 active subscriptions. It asks for each price once per service object and sums
 * each subscription's monthly share. The fixture's handlers read counts and pages through this, so
 * a test can change them after construction and the next fetch sees the new answers. A last test
 * checks RevenueService::monthlyCents directly.
 */
#include "integrations/IntegrationFixture.h"
#include "integrations/LemonSqueezyService.h"
#include "integrations/RevenueService.h"
#include "support/Eventually.h"

#include <atomic>

namespace tesk {
namespace {

using test::FailedAnswer;
using Kind = WebError::Kind;
using json = nlohmann::json;

// Quantity is left out of the item when null, so a subscription can be built with no quantity at
// all.
json subscription(json priceId, json quantity = nullptr) {
    json item = {{"price_id", std::move(priceId)}};
    if (!quantity.is_null())
        item["quantity"] = std::move(quantity);
    return {{"type", "subscriptions"},
            {"attributes", {{"status", "active"}, {"first_subscription_item", item}}}};
}

// Default interval is one month, so price(1900) stands for 1900 cents a month.
json price(json unitPrice, const char* unit = "month", int count = 1) {
    return {{"data",
             {{"type", "prices"},
              {"attributes",
               {{"unit_price", std::move(unitPrice)},
                {"renewal_interval_unit", unit},
                {"renewal_interval_quantity", count}}}}}};
}

class LemonSqueezyServiceTest : public test::IntegrationFixture {
protected:
    // Baseline: revenue 123456 EUR, 3 active and 2 on trial, and one page whose monthly total is 2
    // × 1900 + 12000 / 12 = 3800 + 1000.
    LemonSqueezyServiceTest() {
        serve("/v1/stores",
              json{{"data",
                    {{{"type", "stores"},
                      {"attributes", {{"total_revenue", 123456}, {"currency", "EUR"}}}}}}});
        counts = {{"active", 3}, {"on_trial", 2}};
        pages = {{subscription(7, 2), subscription(8)}};
        serveSubscriptions();
        serve("/v1/prices/7", price("1900"));
        serve("/v1/prices/8", price(12000, "year"));
    }

    // Counts by status for pages of one; `pages` of active subscriptions,
    // the first numbered 1.
    void serveSubscriptions() {
        server.on("/v1/subscriptions", [this](const httplib::Request& request,
                                              httplib::Response& response) {
            // Requests with page size 1 are count requests and are answered from counts by status,
            // with 0 for an unknown status; any other request is a page of subscriptions.
            const std::string status = request.get_param_value("filter[status]");
            if (request.get_param_value("page[size]") == "1") {
                const json total = counts.count(status) ? counts[status] : json(0);
                response.set_content(json{{"meta", {{"page", {{"total", total}}}}}}.dump(),
                                     "application/json");
                return;
            }
            const std::size_t page = std::stoul(request.get_param_value("page[number]"));
            // Page numbers start at 1; a number past the end gets an empty list, which ends the
            // walk.
            const json data = page <= pages.size() ? pages[page - 1] : json::array();
            response.set_content(json{{"data", data}}.dump(), "application/json");
        });
    }

    RevenueStats fetch(LemonSqueezyService& client) {
        // The same key is used every time; the call runs off the main thread because the client
        // blocks.
        return offMainThread([&] {
            return client.fetch(endpoints, QStringLiteral("ls_key_0123456789"), quickOptions(),
                                clock);
        });
    }
    // Uses the fixture's service, so prices learned in one fetch are reused by later fetches in
    // the same test.
    RevenueStats fetch() { return fetch(service); }

    std::vector<test::LoopbackServer::Seen> pageRequests() const {
        std::vector<test::LoopbackServer::Seen> seen;
        for (const auto& request : requestsTo("/v1/subscriptions")) {
            // Keeps only page requests; the count requests use page size 1.
            if (queryOf(request)["page[size]"] == "100")
                seen.push_back(request);
        }
        return seen;
    }

    std::map<std::string, json> counts;
    std::vector<json> pages;
    LemonSqueezyService service;
};

TEST_F(LemonSqueezyServiceTest, ReadsTheStoreTheCountsAndTheMonthlyRevenue) {
    pages = {{subscription(7, 2),
              subscription(8),
              subscription(nullptr),
              {{"attributes", {{"status", "active"}}}},
              subscription(9),
              subscription(7, "2")}};
    // A price that returns 404 is expected to be skipped without turning into the fetch's error.
    serve("/v1/prices/9", FailedAnswer{"gone",
                                       404,
                                       R"({"errors":[{"detail":"Not found"}]})",
                                       "application/json",
                                       nullptr,
                                       {}});

    const RevenueStats stats = fetch();

    RevenueStats expected;
    expected.id = stats.id;
    expected.provider = QStringLiteral("lemonsqueezy");
    expected.providerName = QStringLiteral("Lemon Squeezy");
    expected.currency = QStringLiteral("EUR");
    expected.totalRevenueCents = 123456;
    expected.paidCustomers = 3;
    expected.trialUsers = 2;
    // 2 × 1900 a month, 12000 a year, and a quantity that is no number as 1
    // × 1900; no price id, and a price that cannot be found, count nothing.
    expected.mrrCents = 3800 + 1000 + 1900;
    expected.arrCents = 12 * (3800 + 1000 + 1900);
    expected.updated = clock.now();
    EXPECT_EQ(stats, expected);

    const auto stores = requestsTo("/v1/stores");
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(header(stores[0], "Authorization"), "Bearer ls_key_0123456789");
    EXPECT_EQ(header(stores[0], "Accept"), "application/vnd.api+json");
    const auto seen = pageRequests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(queryOf(seen[0]),
              (std::map<std::string, std::string>{
                  {"filter[status]", "active"}, {"page[size]", "100"}, {"page[number]", "1"}}));
    // Each price is asked for once.
    EXPECT_EQ(server.countPath("/v1/prices/7"), 1);
}

TEST_F(LemonSqueezyServiceTest, PricesAreReadTheWayTheServiceWritesThem) {
    const struct {
        const char* what;
        json price;
        std::optional<qint64> mrr;
    } cases[] = {
        {"a text of digits", price("1900"), 1900},
        {"a text with a decimal point", price("19.00"), 0},
        {"a number", price(1900), 1900},
        {"no unit", {{"data", {{"attributes", {{"unit_price", 500}}}}}}, 500},
        {"every two weeks", price(1000, "week", 2), 2172},
        {"daily", price(10, "day", 0), 304},
        {"a quarter", price(1000, "quarter", 3), 333},
        {"digits beyond 64 bits", price("99999999999999999999"), std::nullopt},
        {"a number beyond 64 bits", price(1e30), std::nullopt},
        {"no attributes", {{"data", {{"type", "prices"}}}}, 0},
    };
    pages = {json::array({subscription(42)})};
    for (const auto& c : cases) {
        // A fresh service per case, so the price of 42 learned in one case is not reused in the
        // next; serve replaces the handler for the path.
        LemonSqueezyService fresh;
        serve("/v1/prices/42", c.price);
        const RevenueStats stats = fetch(fresh);
        EXPECT_EQ(stats.mrrCents, c.mrr) << c.what;
        EXPECT_EQ(stats.error, std::nullopt) << c.what;
    }
}

TEST_F(LemonSqueezyServiceTest, FullPagesLeadToTheNextUpToThree) {
    // Each subscription on these pages is 12000 a year, which is 1000 a month.
    const auto full = [](std::size_t n) { return json(std::vector<json>(n, subscription(8))); };
    const struct {
        std::vector<json> pages;
        std::size_t requested;
        qint64 mrr;
    } cases[] = {
        {{full(100), full(100), full(40)}, 3, 240 * 1000},
        {{full(100), full(100), full(100), full(100)}, 3, 300 * 1000},
        {{full(99), full(100)}, 1, 99 * 1000},
        {{json::object()}, 1, 0},
    };
    for (const auto& c : cases) {
        pages = c.pages;
        // Clears the log so that each case counts only its own page requests.
        server.clearRequests();
        const RevenueStats stats = fetch();
        EXPECT_EQ(pageRequests().size(), c.requested);
        EXPECT_EQ(stats.mrrCents, c.mrr);
    }
}

TEST_F(LemonSqueezyServiceTest, AFailureKeepsWhatWasReadBeforeIt) {
    const FailedAnswer unauthorized{
        "401",
        401,
        R"({"errors":[{"status":"401","title":"Unauthenticated."}],"error":"Unauthenticated."})",
        "application/json",
        nullptr,
        {Kind::httpStatus, 401, QStringLiteral("Unauthenticated.")}};
    serve("/v1/stores", unauthorized);
    RevenueStats stats = fetch();
    EXPECT_EQ(stats.error, unauthorized.expected.text());
    EXPECT_EQ(stats.updated, std::nullopt);
    // A failed store read stops the fetch before any subscription request is made.
    EXPECT_EQ(server.countPath("/v1/subscriptions"), 0);

    // The store is read, the subscriptions are rate-limited.
    serve("/v1/stores", json{{"data", {{{"attributes", {{"total_revenue", 500}}}}}}});
    server.on("/v1/subscriptions", [](const httplib::Request&, httplib::Response& response) {
        response.status = 429;
        response.set_header("Retry-After", "60");
        response.set_content(R"({"error":"Too Many Attempts."})", "application/json");
    });
    stats = fetch();
    // The Retry-After seconds are appended to the service's error text.
    EXPECT_EQ(stats.error, QStringLiteral("Too Many Attempts. (try again in 60 s)"));
    EXPECT_EQ(stats.totalRevenueCents, 500);
    // The store answer has no currency, so USD is used; the counts failed and stay unknown, while
    // the revenue read first is kept.
    EXPECT_EQ(stats.currency, QStringLiteral("USD"));
    EXPECT_EQ(stats.paidCustomers, std::nullopt);

    // The counts are read, a page of subscriptions is a web page.
    serveSubscriptions();
    server.on("/v1/subscriptions",
              [](const httplib::Request& request, httplib::Response& response) {
                  // This handler ignores the status filter, so both the active and the trial
                  // counts read 5.
                  if (request.get_param_value("page[size]") == "1") {
                      response.set_content(R"({"meta":{"page":{"total":5}}})", "application/json");
                      return;
                  }
                  response.set_content("<!doctype html><title>Sign in</title>", "text/html");
              });
    stats = fetch();
    EXPECT_EQ(stats.error, WebError{Kind::notJson}.text());
    EXPECT_EQ(stats.paidCustomers, 5);
    EXPECT_EQ(stats.trialUsers, 5);
    // The counts are kept, but the page that is not JSON leaves the monthly revenue unknown.
    EXPECT_EQ(stats.mrrCents, std::nullopt);
}

TEST_F(LemonSqueezyServiceTest, AnswersOfAnotherShapeReadAsNothing) {
    serve("/v1/stores",
          json{{"data", {{{"attributes", {{"total_revenue", "lots"}, {"currency", "E/R"}}}}}}});
    // A count given as text reads as 0, while a number beyond 64 bits reads as unknown.
    counts = {{"active", "3"}, {"on_trial", 18446744073709551616.0}};
    const RevenueStats stats = fetch();
    EXPECT_EQ(stats.error, std::nullopt);
    EXPECT_EQ(stats.totalRevenueCents, std::nullopt);
    EXPECT_EQ(stats.currency, QStringLiteral("USD"));
    EXPECT_EQ(stats.paidCustomers, 0);
    EXPECT_EQ(stats.trialUsers, std::nullopt);
    // The baseline pages still give 3800 + 1000, with no error set.
    EXPECT_EQ(stats.mrrCents, 3800 + 1000);

    // With no store in the data, the revenue is unknown; the empty counts and pages give zeros
    // rather than unknowns.
    serve("/v1/stores", json{{"data", json::array()}});
    counts.clear();
    pages.clear();
    const RevenueStats empty = fetch();
    EXPECT_EQ(empty.error, std::nullopt);
    EXPECT_EQ(empty.paidCustomers, 0);
    EXPECT_EQ(empty.trialUsers, 0);
    EXPECT_EQ(empty.mrrCents, 0);
    EXPECT_EQ(empty.totalRevenueCents, std::nullopt);
}

// Two accounts fetched at once through one service: both ask for the price
// they do not know yet, neither waits on the other, and afterwards it is known.
TEST_F(LemonSqueezyServiceTest, OverlappingFetchesShareThePricesTheyLearn) {
    // Three of price 7 make 3 × 1900 = 5700 for each fetch.
    pages = {json::array({subscription(7, 3)})};
    std::atomic<int> asked{0};
    server.on("/v1/prices/7", [&](const httplib::Request&, httplib::Response& response) {
        ++asked;
        // Holds each price request until release(), so both fetches must be inside their price
        // requests at the same moment to reach two.
        server.waitForRelease(std::chrono::seconds(20));
        response.set_content(price("1900").dump(), "application/json");
    });
    auto first = std::async(std::launch::async, [&] {
        return service.fetch(endpoints, QStringLiteral("key_a"), quickOptions(), clock);
    });
    auto second = std::async(std::launch::async, [&] {
        return service.fetch(endpoints, QStringLiteral("key_b"), quickOptions(), clock);
    });
    // Both fetches wait for the price at the same time: no lock is held
    // across the request.
    ASSERT_TRUE(test::eventually([&] { return asked == 2; }));
    server.release();
    EXPECT_EQ(first.get().mrrCents, 5700);
    EXPECT_EQ(second.get().mrrCents, 5700);

    server.clearRequests();
    EXPECT_EQ(fetch().mrrCents, 5700);
    // The price is now known, so the next fetch on the same service makes no price request.
    EXPECT_EQ(server.countPath("/v1/prices/7"), 0);
    // Another service object keeps its own prices.
    LemonSqueezyService other;
    EXPECT_EQ(fetch(other).mrrCents, 5700);
    EXPECT_EQ(server.countPath("/v1/prices/7"), 1);
}

// Year and week shares come from these cases: 1000 a year is 83 a month, and 1000 a week is 4345 a
// month.
TEST(RevenueMonthlyCents, EachIntervalIsAMonthsShare) {
    const struct {
        qint64 cents;
        const char* unit;
        qint64 count;
        std::optional<qint64> expected;
    } cases[] = {
        {1000, "Year", 1, 83},     {1000, "week", 1, 4345},
        {10, "day", 0, 304},       {1000, "quarter", 3, 333},
        {3000, "Month", 3, 1000},  {999, "month", -4, 999},
        {-1000, "week", 1, -4345}, {std::numeric_limits<qint64>::max(), "day", 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RevenueService::monthlyCents(c.cents, QString::fromLatin1(c.unit), c.count),
                  c.expected)
            << c.cents << " per " << c.count << " " << c.unit;
}

}  // namespace
}  // namespace tesk
