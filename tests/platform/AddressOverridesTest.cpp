/*
 * Table tests for applyAddressOverrides, which takes a JSON object and a map from service names to
 * QString pointers. It writes accepted entries through the pointers and returns one problem text
 * per rejected entry. Accepted values are http or https with a host, with surrounding spaces and
 * trailing slashes trimmed, a path and a port kept. Other schemes, a missing host, a relative
 * path, a query or a non-text value leave the default in place. An unknown name is reported
 * without stopping the valid entries beside it.
 */
#include "platform/AddressOverrides.h"
#include "storage/QtPrinters.h"

#include <gtest/gtest.h>
#include <QJsonDocument>

namespace tesk {
namespace {

// One table row: the JSON input, both expected addresses afterwards, and how many problems are
// expected.
struct Override {
    const char* what;
    const char* overrides;  // the JSON object as written in the preferences
    const char* stripe;     // the addresses after it
    const char* weather;
    int problems;
};

TEST(AddressOverrides, ReplaceNamedAddressesAndSetAsideTheRest) {
    const Override cases[] = {
        {"none", "{}", "https://api.stripe.com", "https://api.open-meteo.com", 0},
        {"one", R"({"stripe":"http://127.0.0.1:8080"})", "http://127.0.0.1:8080",
         "https://api.open-meteo.com", 0},
        {"a path and trailing slashes", R"({"weather":"https://proxy.example/meteo//"})",
         "https://api.stripe.com", "https://proxy.example/meteo", 0},
        {"surrounding spaces", R"({"stripe":"  https://stripe.example  "})",
         "https://stripe.example", "https://api.open-meteo.com", 0},
        {"both", R"({"stripe":"https://a.example","weather":"http://b.example:81"})",
         "https://a.example", "http://b.example:81", 0},
        {"another scheme", R"({"stripe":"ftp://files.example"})", "https://api.stripe.com",
         "https://api.open-meteo.com", 1},
        {"a file", R"({"stripe":"file:///etc/passwd"})", "https://api.stripe.com",
         "https://api.open-meteo.com", 1},
        {"no host", R"({"stripe":"https://"})", "https://api.stripe.com",
         "https://api.open-meteo.com", 1},
        {"a relative path", R"({"stripe":"/v1"})", "https://api.stripe.com",
         "https://api.open-meteo.com", 1},
        {"a query", R"({"stripe":"https://a.example/?key=1"})", "https://api.stripe.com",
         "https://api.open-meteo.com", 1},
        {"not a text", R"({"stripe":8080})", "https://api.stripe.com", "https://api.open-meteo.com",
         1},
        {"an unknown name beside a good one",
         R"({"strpie":"https://a.example","weather":"https://b.example"})",
         "https://api.stripe.com", "https://b.example", 1},
    };
    for (const Override& c : cases) {
        QString stripe = QStringLiteral("https://api.stripe.com");
        QString weather = QStringLiteral("https://api.open-meteo.com");
        const QJsonObject overrides = QJsonDocument::fromJson(c.overrides).object();

        // The map pairs each name with the address of a local, so the function rewrites these
        // strings in place.
        const QStringList problems = applyAddressOverrides(
            overrides,
            {{QStringLiteral("stripe"), &stripe}, {QStringLiteral("weather"), &weather}});

        EXPECT_EQ(stripe, QString::fromUtf8(c.stripe)) << c.what;
        EXPECT_EQ(weather, QString::fromUtf8(c.weather)) << c.what;
        EXPECT_EQ(problems.size(), c.problems)
            << c.what << ": " << problems.join(u'|').toStdString();
    }
}

// Each of the two bad entries yields exactly one problem quoting its key, and the stripe target
// keeps its empty value because its only override is rejected.
TEST(AddressOverrides, EachProblemNamesItsService) {
    QString stripe;
    const QStringList problems = applyAddressOverrides(
        QJsonDocument::fromJson(R"({"stripe":"gopher://x","githab":"https://x.example"})").object(),
        {{QStringLiteral("stripe"), &stripe}});
    ASSERT_EQ(problems.size(), 2);
    // The filter looks for the name wrapped in double quotes, as the problem text writes it.
    EXPECT_TRUE(problems.filter(QStringLiteral("\"stripe\"")).size() == 1)
        << problems.join(u'|').toStdString();
    EXPECT_TRUE(problems.filter(QStringLiteral("\"githab\"")).size() == 1)
        << problems.join(u'|').toStdString();
    EXPECT_TRUE(stripe.isEmpty());
}

}  // namespace
}  // namespace tesk
