#include "app/ServiceAddresses.h"
#include "platform/DefaultsStore.h"
#include "storage/QtPrinters.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QJsonDocument>

namespace tesk {
namespace {

class ServiceAddressesTest : public ::testing::Test {
protected:
    ServiceAddresses read(const char* value) {
        defaults.setData(serviceAddressesKey, QJsonDocument::fromJson(value).object());
        return withUserAddresses(defaults, {});
    }

    test::TempDir dir;
    DefaultsStore defaults{dir.file(QStringLiteral("defaults.json"))};
};

TEST_F(ServiceAddressesTest, OneKeyReplacesAddressesOfBothTables) {
    test::LogCapture log;
    const ServiceAddresses addresses = read(R"json({
        "stripe": "http://127.0.0.1:12111/",
        "openMeteoForecast": "https://meteo.example",
        "gitHub": "https://github.example/api/v3",
        "nosuch": "https://x.example",
        "exchangeRates": "javascript:alert(1)"
    })json");

    EXPECT_EQ(addresses.integrations.stripe, QStringLiteral("http://127.0.0.1:12111"));
    EXPECT_EQ(addresses.integrations.gitHub, QStringLiteral("https://github.example/api/v3"));
    EXPECT_EQ(addresses.integrations.exchangeRates, IntegrationEndpoints{}.exchangeRates);
    EXPECT_EQ(addresses.context.openMeteoForecast, QStringLiteral("https://meteo.example"));
    EXPECT_EQ(addresses.context.quotable, Endpoints{}.quotable);
    ASSERT_EQ(log.lines().size(), 2) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\"nosuch\"")));
    EXPECT_TRUE(log.contains(QStringLiteral("\"exchangeRates\"")));
}

TEST_F(ServiceAddressesTest, AValueThatIsNoObjectKeepsTheBuiltInAddresses) {
    test::LogCapture log;
    defaults.setString(serviceAddressesKey, QStringLiteral("http://127.0.0.1"));
    const ServiceAddresses addresses = withUserAddresses(defaults, {});
    EXPECT_EQ(addresses.integrations.stripe, IntegrationEndpoints{}.stripe);
    EXPECT_EQ(log.lines().size(), 1);

    defaults.remove(serviceAddressesKey);
    EXPECT_EQ(withUserAddresses(defaults, {}).context.zenQuotes, Endpoints{}.zenQuotes);
    EXPECT_EQ(log.lines().size(), 1);
}

}  // namespace
}  // namespace tesk
