#include "integrations/CustomAPIDraft.h"
#include "integrations/CustomAPIService.h"
#include "storage/QtPrinters.h"

#include <gtest/gtest.h>

namespace tesk {

inline void PrintTo(const JsonLeaf& leaf, std::ostream* out) {
    *out << leaf.path.toStdString() << " = " << leaf.preview.toStdString();
}

namespace {

using nlohmann::json;
namespace service = CustomAPIService;

std::optional<QString> found(const json& answer, const char* path) {
    const json* value = service::extract(answer, QString::fromUtf8(path));
    return value ? std::optional(service::format(*value)) : std::nullopt;
}

TEST(CustomAPIPaths, FollowKeysThenIndexesToScalarsOnly) {
    const json answer = json::parse(R"({
        "data": {"items": [{"price": 9.5, "name": "Pro"}, {"price": 3}], "total": 12,
                 "1": "key one", "flag": false, "none": null, "Case": "upper"},
        "list": ["a", "b", "c"]})");
    struct Case {
        const char* path;
        std::optional<const char*> value;
    };
    const Case cases[] = {
        {"data.items.0.price", "9.50"},
        {"data..items.0.price", "9.50"},
        {".data.items.0.price.", "9.50"},
        {"data.items.-1.price", std::nullopt},
        {"data.items.2.price", std::nullopt},
        {"data.items.+1.price", "3"},
        {"data.items.-0.name", "Pro"},
        {"data.items.01.price", "3"},
        {"data.items.99999999999999999999999.price", std::nullopt},
        {"data.items.1x.price", std::nullopt},
        {"data.items", std::nullopt},
        {"data", std::nullopt},
        {"", std::nullopt},
        {"data.total.more", std::nullopt},
        {"data.flag", "0"},
        {"data.none", "null"},
        {"data.case", std::nullopt},
        {"data.Case", "upper"},
        {"list.2", "c"},
        {"list.one", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QString> expected =
            c.value ? std::optional(QString::fromUtf8(*c.value)) : std::nullopt;
        EXPECT_EQ(found(answer, c.path), expected) << c.path;
    }
    // A key that looks like an index wins over the index.
    EXPECT_EQ(found(json::parse(R"({"1":"key","0":"zero"})"), "1"), QStringLiteral("key"));
    EXPECT_EQ(found(json::parse(R"({"data":{"1":"key"}})"), "data.1"), QStringLiteral("key"));
    // The empty path finds an answer that is a single value.
    EXPECT_EQ(found(json(42), ""), QStringLiteral("42"));
    EXPECT_EQ(found(json("ok"), "..."), QStringLiteral("ok"));
}

TEST(CustomAPIFormat, WritesEachKindOfValueAsOneLine) {
    struct Case {
        const char* json;
        QString text;
    };
    const Case cases[] = {
        {"3.14159", "3.14"},
        {"0.5", "0.50"},
        {"-2.005", "-2.00"},
        {"42.0", "42"},
        {"42", "42"},
        {"-7", "-7"},
        {"0", "0"},
        {"9007199254740993", "9007199254740993"},
        {"18446744073709551615", "18446744073709551615"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"1e20", "100000000000000000000"},
        {"123456789012345678901234567890", "123456789012345677877719597056"},
        {"-1e19", "-10000000000000000000"},
        {"true", "1"},
        {"false", "0"},
        {"null", "null"},
        {R"("a string")", "a string"},
        {R"("two\nlines\u001b[31m")", "two lines [31m"},
        {"[1,2]", "[1,2]"},
        {R"({"a":1})", R"({"a":1})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(service::format(json::parse(c.json)), c.text) << c.json;

    const QString longText = service::format(json(std::string(100000, 'x')));
    EXPECT_EQ(longText.size(), service::maxTextLength);
    EXPECT_TRUE(longText.endsWith(QChar(0x2026)));
}

std::vector<JsonLeaf> leaves(const char* answer, int maxLeaves = 250, int maxArrayItems = 5) {
    return service::flatten(json::parse(answer), maxLeaves, maxArrayItems);
}

TEST(CustomAPIFlatten, ListsEveryScalarWithItsPathInKeyOrder) {
    EXPECT_EQ(
        leaves(R"({"b":{"y":true,"x":null},"a":[1.5,"two",{"c":3}],"B":"upper","e":{},"f":[]})"),
        (std::vector<JsonLeaf>{{"B", "upper"},
                               {"a.0", "1.50"},
                               {"a.1", "two"},
                               {"a.2.c", "3"},
                               {"b.x", "null"},
                               {"b.y", "1"}}));
    EXPECT_EQ(leaves("7"), (std::vector<JsonLeaf>{{"", "7"}}));
    EXPECT_EQ(service::displayPath(QString()), QStringLiteral("(response)"));
    EXPECT_EQ(service::displayPath(QStringLiteral("a.0")), QStringLiteral("a.0"));
    EXPECT_EQ(service::displayPath(QStringLiteral("a.\u001b[2Jkey\n")),
              QStringLiteral("a. [2Jkey "));
    EXPECT_EQ(leaves("[0,1,2,3,4,5,6,7]", 250, 3),
              (std::vector<JsonLeaf>{{"0", "0"}, {"1", "1"}, {"2", "2"}}));
    EXPECT_EQ(leaves(R"({"a":[1,2,3],"b":4})", 2, 5),
              (std::vector<JsonLeaf>{{"a.0", "1"}, {"a.1", "2"}}));
    EXPECT_TRUE(leaves("{}").empty());
    EXPECT_TRUE(leaves("[[],{}]").empty());
}

TEST(CustomAPIFlatten, ATestCallListsAtMost250Leaves) {
    json wide = json::object();
    for (int i = 0; i < 1000; ++i)
        wide[QStringLiteral("k%1").arg(i, 4, 10, QLatin1Char('0')).toStdString()] = {i, i, i};
    const std::vector<JsonLeaf> listed = service::flatten(wide);
    ASSERT_EQ(listed.size(), 250u);
    EXPECT_EQ(listed.back().path, QStringLiteral("k0083.0"));
}

TEST(CustomAPIHeaders, ParseNameColonValue) {
    struct Case {
        const char* line;
        std::optional<std::pair<const char*, const char*>> header;
    };
    const Case cases[] = {
        {"Authorization: Bearer abc", std::pair{"Authorization", "Bearer abc"}},
        {"  X-Key :  a:b:c  ", std::pair{"X-Key", "a:b:c"}},
        {"no colon", std::nullopt},
        {": value", std::nullopt},
        {"Name:   ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<HeaderField> parsed = service::parseHeader(QString::fromUtf8(c.line));
        ASSERT_EQ(parsed.has_value(), c.header.has_value()) << c.line;
        if (parsed) {
            EXPECT_EQ(parsed->name, QString::fromUtf8(c.header->first)) << c.line;
            EXPECT_EQ(parsed->value, QString::fromUtf8(c.header->second)) << c.line;
        }
    }
}

TEST(CustomAPIHeaders, OnlyTokensAsNamesAndNoLineBreaksInValues) {
    const QString nul(QChar(0));
    EXPECT_EQ(service::headerProblem(QStringLiteral("X-Api_Key.v2!"), QStringLiteral("any value")),
              std::nullopt);
    EXPECT_EQ(service::headerProblem(QStringLiteral("Accept"), QString()), std::nullopt);
    for (const QString& name : {QStringLiteral("X Key"), QStringLiteral("X:Key"),
                                QStringLiteral("K\u00e9y"), QStringLiteral("X\r\nY")})
        EXPECT_TRUE(service::headerProblem(name, QStringLiteral("v"))) << name.toStdString();
    for (const QString& value : {QStringLiteral("a\r\nX-Injected: 1"), QStringLiteral("a\nb"),
                                 QStringLiteral("a\rb"), QStringLiteral("a") + nul}) {
        const std::optional<QString> problem =
            service::headerProblem(QStringLiteral("X-Key"), value);
        ASSERT_TRUE(problem);
        EXPECT_FALSE(problem->contains(value)) << "the message shows no value";
    }
}

TEST(CustomAPIFieldLabel, ComesFromTheLastKeyThatIsNoIndex) {
    const std::pair<const char*, const char*> cases[] = {
        {"data.0.total_revenue", "Total Revenue"},
        {"stats.activeUsers", "Activeusers"},
        {"items.3", "Items"},
        {"mrr__USD_", "Mrr Usd"},
        {"0.1", "Value"},
        {"", "Value"},
    };
    for (const auto& [path, label] : cases)
        EXPECT_EQ(fieldLabel(QString::fromUtf8(path)), QString::fromUtf8(label)) << path;
}

TEST(CustomAPIDraft, BuildsAnEndpointFromAnAddressOrACommand) {
    EndpointArguments byHand;
    byHand.name = QStringLiteral(" Signups ");
    byHand.url = QStringLiteral("https://api.example.com/stats");
    byHand.headers = {QStringLiteral("Authorization: Bearer k")};
    byHand.fields = {QStringLiteral("Today=data.today"), QStringLiteral("data.0.total_revenue")};
    const EndpointBuild built = buildEndpoint(byHand);
    ASSERT_TRUE(built.config) << built.error->toStdString();
    EXPECT_FALSE(built.config->id.isNull());
    EXPECT_EQ(built.config->name, QStringLiteral("Signups"));
    ASSERT_EQ(built.config->headers.size(), 1u);
    EXPECT_EQ(built.config->headers[0].value, QStringLiteral("Bearer k"));
    ASSERT_EQ(built.config->fields.size(), 2u);
    EXPECT_EQ(built.config->fields[0].label, QStringLiteral("Today"));
    EXPECT_EQ(built.config->fields[1].label, QStringLiteral("Total Revenue"));
    EXPECT_EQ(built.config->fields[1].jsonPath, QStringLiteral("data.0.total_revenue"));
    EXPECT_EQ(saveProblem(*built.config), std::nullopt);

    EndpointArguments pasted;
    pasted.name = QStringLiteral("Issues");
    pasted.curl = QStringLiteral("curl -H 'Accept: application/json' https://h.example/x");
    pasted.headers = {QStringLiteral("X-Extra: 1")};
    const EndpointBuild fromCurl = buildEndpoint(pasted);
    ASSERT_TRUE(fromCurl.config);
    EXPECT_EQ(fromCurl.config->urlString, QStringLiteral("https://h.example/x"));
    ASSERT_EQ(fromCurl.config->headers.size(), 2u);
    EXPECT_EQ(fromCurl.config->headers[1].name, QStringLiteral("X-Extra"));
    EXPECT_EQ(saveProblem(*fromCurl.config),
              QStringLiteral("The endpoint needs at least one value to show."));
}

TEST(CustomAPIDraft, SaysWhyAnEndpointCannotBeBuilt) {
    struct Case {
        std::optional<const char*> curl;
        std::optional<const char*> url;
        QStringList headers;
        const char* error;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {}, "An endpoint needs an address or a curl command."},
        {"curl https://a.example/",
         "https://a.example/",
         {},
         "Give either a curl command or an address, not both."},
        {"curl -X POST https://a.example/",
         std::nullopt,
         {},
         "Tesk calls endpoints with GET; this command uses POST."},
        {std::nullopt,
         "a.example/stats",
         {},
         "\u201ca.example/stats\u201d is not an http:// or https:// address with a host."},
        {std::nullopt,
         "https://a.example/",
         {"Bearer abc"},
         "The header \u201cBearer abc\u201d is not written as \u201cName: value\u201d."},
        {std::nullopt,
         "https://a.example/",
         {"Bad Name: v"},
         "The header name \u201cBad Name\u201d may hold only letters, digits and "
         "!#$%&'*+-.^_`|~."},
    };
    for (const Case& c : cases) {
        EndpointArguments arguments;
        arguments.name = QStringLiteral("N");
        if (c.curl)
            arguments.curl = QString::fromUtf8(*c.curl);
        if (c.url)
            arguments.url = QString::fromUtf8(*c.url);
        arguments.headers = c.headers;
        const EndpointBuild built = buildEndpoint(arguments);
        EXPECT_FALSE(built.config) << c.error;
        EXPECT_EQ(built.error, QString::fromUtf8(c.error));
    }
}

TEST(CustomAPIDraft, AnImportKeepsTheOldHeadersWhenItFoundNone) {
    CustomAPIConfig config;
    config.urlString = QStringLiteral("https://old.example/");
    config.headers = {{QUuid::createUuid(), QStringLiteral("X-Old"), QStringLiteral("1")}};

    applyCurlImport(config, service::parseCurl(QStringLiteral("curl https://new.example/a")));
    EXPECT_EQ(config.urlString, QStringLiteral("https://new.example/a"));
    ASSERT_EQ(config.headers.size(), 1u);
    EXPECT_EQ(config.headers[0].name, QStringLiteral("X-Old"));

    applyCurlImport(config, service::parseCurl(QStringLiteral("curl -X PUT https://x.example/")));
    EXPECT_EQ(config.urlString, QStringLiteral("https://new.example/a"));

    applyCurlImport(config,
                    service::parseCurl(QStringLiteral("curl https://new.example/b -H 'X-New: 2'")));
    ASSERT_EQ(config.headers.size(), 1u);
    EXPECT_EQ(config.headers[0].name, QStringLiteral("X-New"));
    EXPECT_FALSE(config.headers[0].id.isNull());
}

}  // namespace
}  // namespace tesk
