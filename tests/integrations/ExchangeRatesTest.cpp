#include "integrations/ExchangeRates.h"
#include "integrations/IntegrationFixture.h"
#include "model/Money.h"

namespace tesk {
namespace {

using json = nlohmann::json;

TEST(ConvertedMinorUnits, EachCurrencyCountsItsOwnDecimals) {
    const ExchangeRates perDollar{{"USD", 1}, {"EUR", 0.9}, {"JPY", 150}, {"KWD", 0.3}};
    const ExchangeRates perYen{{"JPY", 1}, {"USD", 0.0067}};
    struct Case {
        qint64 amount;
        const char* from;
        const char* to;
        const ExchangeRates& rates;
        std::optional<qint64> expected;
    } cases[] = {
        {1000, "eur", "usd", perDollar, 1111},
        {1000, "JPY", "usd", perDollar, 667},
        {1000, "kwd", "usd", perDollar, 333},
        {1000, "usd", "jpy", perYen, 1493},
        {-1000, "eur", "usd", perDollar, -1111},
        {1234, "usd", "USD", perDollar, 1234},
        {1000, "gbp", "usd", perDollar, std::nullopt},
        {1000, "e/r", "usd", perDollar, std::nullopt},
        {std::numeric_limits<qint64>::max(), "jpy", "usd", perYen, std::nullopt},
        {std::numeric_limits<qint64>::max(), "usd", "jpy", perYen, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convertedMinorUnits(c.amount, QString::fromLatin1(c.from),
                                      QString::fromLatin1(c.to), c.rates),
                  c.expected)
            << c.amount << ' ' << c.from << " to " << c.to;
    }
}

TEST(MinorUnitDigits, FollowTheCurrencyStandard) {
    EXPECT_EQ(minorUnitDigits(QStringLiteral("usd")), 2);
    EXPECT_EQ(minorUnitDigits(QStringLiteral("JPY")), 0);
    EXPECT_EQ(minorUnitDigits(QStringLiteral("krw")), 0);
    EXPECT_EQ(minorUnitDigits(QStringLiteral("KWD")), 3);
    EXPECT_EQ(minorUnitDigits(QStringLiteral("tnd")), 3);
    EXPECT_EQ(minorUnitDigits(QStringLiteral("XYZ")), 2);
}

class ExchangeRatesTest : public test::IntegrationFixture {
protected:
    ExchangeRates fetch(const QString& currency) {
        return offMainThread(
            [&] { return fetchExchangeRates(endpoints.exchangeRates, currency, quickOptions()); });
    }
};

TEST_F(ExchangeRatesTest, ReadsTheRatesOfTheUpperCaseCode) {
    serve("/v6/latest/EUR", json{{"result", "success"},
                                 {"base_code", "EUR"},
                                 {"rates", {{"EUR", 1}, {"USD", 1.08}, {"JPY", 162}}}});
    EXPECT_EQ(fetch(QStringLiteral("eur")),
              (ExchangeRates{{"EUR", 1}, {"USD", 1.08}, {"JPY", 162}}));
}

TEST_F(ExchangeRatesTest, AnythingButPositiveNumbersGivesNoRates) {
    const std::string bodies[] = {
        R"({"rates":{"USD":1,"EUR":"0.9"}})",
        R"({"rates":{"USD":1,"EUR":0}})",
        R"({"rates":{"USD":1,"EUR":-0.9}})",
        R"({"result":"error","error-type":"unsupported-code"})",
        R"({"rates":{"USD":1,)",
        "<html></html>",
    };
    for (const std::string& body : bodies) {
        server.reply("/v6/latest/USD", 200, body);
        EXPECT_TRUE(fetch(QStringLiteral("usd")).empty()) << body;
    }
    server.reply("/v6/latest/USD", 500, R"({"rates":{"USD":1}})");
    EXPECT_TRUE(fetch(QStringLiteral("usd")).empty());

    server.clearRequests();
    EXPECT_TRUE(fetch(QStringLiteral("../x")).empty());
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace tesk
