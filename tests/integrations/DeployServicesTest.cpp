#include "integrations/DeployServices.h"
#include "integrations/IntegrationFixture.h"

namespace tesk {
namespace {

using json = nlohmann::json;
using Chips = std::vector<IntegrationChip>;

IntegrationChip chip(const char* icon, const char* text) {
    return {QString::fromUtf8(icon), QString::fromUtf8(text)};
}

// What a card shows of one answer: its headline and chips, or its error.
struct Shown {
    QString headline;
    Chips chips;
    std::optional<QString> error;
    friend bool operator==(const Shown&, const Shown&) = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << shown.headline.toStdString() << " [";
    for (const IntegrationChip& c : shown.chips)
        *out << c.icon.toStdString() << ": " << c.text.toStdString() << "; ";
    *out << "] " << shown.error.value_or(QStringLiteral("-")).toStdString();
}

Shown shown(const char* headline, Chips chips) {
    return {QString::fromUtf8(headline), std::move(chips), std::nullopt};
}

Shown failed(const char* error) {
    return {{}, {}, QString::fromUtf8(error)};
}

struct AnswerCase {
    const char* what;
    json answer;
    Shown expected;
};

class DeployServicesTest : public test::IntegrationFixture {
protected:
    // Each answer served in turn to `fetch`; the record must match and be
    // updated exactly when it holds no error.
    template <typename Fetch>
    void expectEach(const char* path, const std::vector<AnswerCase>& cases, Fetch fetch) {
        for (const AnswerCase& c : cases) {
            serve(path, c.answer);
            const SimpleIntegrationStats stats = offMainThread(fetch);
            EXPECT_EQ((Shown{stats.headline, stats.chips, stats.error}), c.expected) << c.what;
            EXPECT_EQ(stats.updated, c.expected.error ? std::nullopt : std::optional(clock.now()))
                << c.what;
        }
    }

    SimpleIntegrationStats vercel(const QString& token) {
        return offMainThread(
            [&] { return VercelService::fetch(endpoints, token, quickOptions(), clock); });
    }

    const QString token = QStringLiteral("vc_tok_8f2a91c4d7e3");
};

TEST_F(DeployServicesTest, TheStateOfADeploymentReadsAsOneChip) {
    const struct {
        const char* state;
        IntegrationChip expected;
    } cases[] = {
        {"READY", chip("checkmark.circle", "Deployed")},
        {"ERROR", chip("xmark.circle", "Build failed")},
        {"FAILED", chip("xmark.circle", "Build failed")},
        {"CANCELED", chip("slash.circle", "Canceled")},
        {"CANCELLED", chip("slash.circle", "Canceled")},
        {"BUILDING", chip("clock", "Building\u2026")},
        {"PROCESSING", chip("clock", "Building\u2026")},
        {"QUEUED", chip("clock", "Queued")},
        {"NEW", chip("clock", "Queued")},
        {"INITIALIZING", chip("clock", "Queued")},
        {"ENQUEUED", chip("clock", "Queued")},
        {"", chip("circle", "Unknown")},
        {"DELETED", chip("circle", "Deleted")},
        {"ready", chip("circle", "Ready")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeployStatus::chip(QString::fromUtf8(c.state)), c.expected) << c.state;
}

TEST_F(DeployServicesTest, VercelShowsTheLatestDeploymentOfAnyAnswer) {
    const auto deployments = [](json list) { return json{{"deployments", std::move(list)}}; };
    expectEach(
        "/v6/deployments",
        {
            {"ready",
             deployments({{{"name", "shop-web"}, {"state", "READY"}, {"readyState", "ERROR"}}}),
             shown("shop-web", {chip("checkmark.circle", "Deployed")})},
            {"only a readyState", deployments({{{"name", "docs"}, {"readyState", "ERROR"}}}),
             shown("docs", {chip("xmark.circle", "Build failed")})},
            {"lower-case state", deployments({{{"name", "docs"}, {"state", "canceled"}}}),
             shown("docs", {chip("slash.circle", "Canceled")})},
            {"an unlisted state", deployments({{{"name", "docs"}, {"state", "DELETED"}}}),
             shown("docs", {chip("circle", "Deleted")})},
            {"a state of the wrong type",
             deployments({{{"name", "docs"}, {"state", 3}, {"readyState", "BUILDING"}}}),
             shown("docs", {chip("clock", "Building\u2026")})},
            {"no name nor state", deployments(json::array({json::object()})),
             shown("Vercel", {chip("circle", "Unknown")})},
            {"a name of the wrong type", deployments({{{"name", 42}, {"state", "READY"}}}),
             shown("Vercel", {chip("checkmark.circle", "Deployed")})},
            {"no deployments", deployments(json::array()), failed("No deployments yet")},
            {"deployments no list", json{{"deployments", {{"name", "x"}}}},
             failed("No deployments yet")},
            {"a deployment that is no object", deployments({"dpl_1"}),
             failed("No deployments yet")},
            {"a list instead of an object", json::array({{{"name", "x"}}}),
             failed("No deployments yet")},
        },
        [&] { return VercelService::fetch(endpoints, token, quickOptions(), clock); });

    const auto seen = requestsTo("/v6/deployments");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().target, "/v6/deployments?limit=1");
    EXPECT_EQ(header(seen.front(), "Authorization"), "Bearer vc_tok_8f2a91c4d7e3");
    EXPECT_EQ(header(seen.front(), "Accept"), "application/json");
}

TEST_F(DeployServicesTest, NetlifyShowsTheLastUpdatedSiteOfAnyAnswer) {
    expectEach(
        "/api/v1/sites",
        {
            {"published and ready",
             json::array({{{"name", "blog"}, {"published_deploy", {{"state", "ready"}}}}}),
             shown("blog", {chip("checkmark.circle", "Deployed")})},
            {"building",
             json::array({{{"name", "blog"}, {"published_deploy", {{"state", "building"}}}}}),
             shown("blog", {chip("clock", "Building\u2026")})},
            {"never published", json::array({{{"name", "blog"}, {"published_deploy", nullptr}}}),
             shown("blog", {chip("circle", "Unknown")})},
            {"a state of the wrong type",
             json::array({{{"name", "blog"}, {"published_deploy", {{"state", true}}}}}),
             shown("blog", {chip("circle", "Unknown")})},
            {"no name", json::array({{{"published_deploy", {{"state", "error"}}}}}),
             shown("Netlify", {chip("xmark.circle", "Build failed")})},
            {"no sites", json::array(), failed("No sites found")},
            {"a site that is no object", json::array({"blog"}), failed("No sites found")},
            {"an object instead of a list", json{{"name", "blog"}}, failed("No sites found")},
        },
        [&] { return NetlifyService::fetch(endpoints, token, quickOptions(), clock); });

    const auto seen = requestsTo("/api/v1/sites");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().target, "/api/v1/sites?per_page=1&sort_by=updated_at");
    EXPECT_EQ(header(seen.front(), "Authorization"), "Bearer vc_tok_8f2a91c4d7e3");
}

TEST_F(DeployServicesTest, WithoutATokenNothingIsAsked) {
    const SimpleIntegrationStats stats = vercel({});
    EXPECT_EQ(stats.error, QStringLiteral("Add a Vercel token."));
    EXPECT_EQ(stats.provider, QStringLiteral("vercel"));
    const SimpleIntegrationStats netlify =
        offMainThread([&] { return NetlifyService::fetch(endpoints, {}, quickOptions(), clock); });
    EXPECT_EQ(netlify.error, QStringLiteral("Add a Netlify token."));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DeployServicesTest, EachFetchIsANewRecordOfItsProvider) {
    serve("/v6/deployments", json{{"deployments", {{{"name", "web"}, {"state", "READY"}}}}});
    const SimpleIntegrationStats first = vercel(token);
    const SimpleIntegrationStats second = vercel(token);
    EXPECT_EQ(first.provider, QStringLiteral("vercel"));
    EXPECT_TRUE(first.label.isEmpty());
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
}

}  // namespace
}  // namespace tesk
