#include "platform/NetworkManagerWifi.h"

#include "support/DbusMock.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace tesk {
namespace {

const QString nm = QStringLiteral("org.freedesktop.NetworkManager");
const QString mockPath = QStringLiteral("/org/freedesktop");
const QString wireless = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
constexpr int activated = 100;

QVariant variantOfPath(const QString& path) {
    return QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(path))));
}

class NetworkManagerWifiTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.isReady()) << bus.lastError().toStdString(); }

    void startNetworkManager(const QString& logFile = {}) {
        ASSERT_TRUE(bus.startTemplate(QStringLiteral("networkmanager"), nm, {}, logFile))
            << bus.lastError().toStdString();
    }
    QString mock(const QString& method, const QVariantList& arguments, const QString& path = {}) {
        const QDBusMessage reply =
            bus.callMock(nm, path.isEmpty() ? mockPath : path, method, arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << bus.lastError().toStdString();
        return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
    }
    // An Ethernet device, then a Wi-Fi device in range of "Home Net ☕" and
    // "Office", associated with the first.
    void homeNetwork() {
        mock(QStringLiteral("AddEthernetDevice"),
             {QStringLiteral("eth"), QStringLiteral("eth0"), activated});
        wifiDevice = mock(QStringLiteral("AddWiFiDevice"),
                          {QStringLiteral("wifi"), QStringLiteral("wlan0"), activated});
        home = accessPoint(QStringLiteral("home"), QStringLiteral("Home Net ☕"));
        office = accessPoint(QStringLiteral("office"), QStringLiteral("Office"));
        mock(QStringLiteral("AddProperty"),
             {wireless, QStringLiteral("ActiveAccessPoint"), variantOfPath(home)}, wifiDevice);
    }
    QString accessPoint(const QString& name, const QString& ssid) {
        return mock(QStringLiteral("AddAccessPoint"),
                    {wifiDevice, name, ssid, QStringLiteral("00:11:22:33:44:55"), uint(2),
                     uint(2437), uint(54000), uchar(80), uint(0)});
    }
    void associate(const QString& accessPointPath) {
        mock(QStringLiteral("SetProperty"),
             {wifiDevice, wireless, QStringLiteral("ActiveAccessPoint"),
              variantOfPath(accessPointPath)});
    }

    test::DbusMock bus;
    QString wifiDevice;
    QString home;
    QString office;
};

TEST_F(NetworkManagerWifiTest, NamesTheActiveAccessPointOfTheWifiDevice) {
    startNetworkManager();
    homeNetwork();
    NetworkManagerWifi wifi(bus.connection());
    EXPECT_EQ(wifi.currentSsid(), QStringLiteral("Home Net ☕"));
}

TEST_F(NetworkManagerWifiTest, ReadsFromItsCacheUntilNetworkManagerReportsAChange) {
    test::TempDir dir;
    const QString log = dir.file(QStringLiteral("nm.log"));
    startNetworkManager(log);
    homeNetwork();
    NetworkManagerWifi wifi(bus.connection());
    ASSERT_EQ(wifi.currentSsid(), QStringLiteral("Home Net ☕"));

    const auto propertyReads = [&] { return test::readFile(log).count(" Get "); };
    const auto readsAfterFirstLookup = propertyReads();
    ASSERT_GT(readsAfterFirstLookup, 0) << "the mock logs property reads";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(wifi.currentSsid(), QStringLiteral("Home Net ☕"));
    EXPECT_EQ(propertyReads(), readsAfterFirstLookup) << "a cached read asks nothing";

    associate(office);
    EXPECT_TRUE(test::eventually([&] { return wifi.currentSsid() == QStringLiteral("Office"); }));

    associate(QStringLiteral("/"));
    EXPECT_TRUE(test::eventually([&] { return !wifi.currentSsid(); }));
}

TEST_F(NetworkManagerWifiTest, WithoutNetworkManagerThereIsNoNameUntilItAppears) {
    NetworkManagerWifi wifi(bus.connection());
    {
        test::LogCapture log;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(wifi.currentSsid(), std::nullopt);
        EXPECT_EQ(log.lines().size(), 1);
    }

    startNetworkManager();
    homeNetwork();
    EXPECT_TRUE(
        test::eventually([&] { return wifi.currentSsid() == QStringLiteral("Home Net ☕"); }));
}

TEST_F(NetworkManagerWifiTest, AFailedLookupKeepsTheLastName) {
    startNetworkManager();
    homeNetwork();
    NetworkManagerWifi wifi(bus.connection(), 200);
    ASSERT_EQ(wifi.currentSsid(), QStringLiteral("Home Net ☕"));

    // A change is announced, then NetworkManager stops answering.
    ASSERT_TRUE(bus.addMethod(nm, mockPath, QStringLiteral("org.freedesktop.DBus.Mock"),
                              {QStringLiteral("Hang"), QString(), QString(),
                               QStringLiteral("import time; time.sleep(3)")}))
        << bus.lastError().toStdString();
    test::LogCapture log;
    associate(office);
    bus.connection().send(QDBusMessage::createMethodCall(
        nm, mockPath, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("Hang")));
    std::optional<QString> ssid;
    EXPECT_TRUE(test::eventually([&] {
        ssid = wifi.currentSsid();
        return !log.lines().isEmpty();
    }));
    EXPECT_TRUE(log.contains(QStringLiteral("NetworkManager")))
        << log.lines().join(' ').toStdString();
    EXPECT_EQ(ssid, QStringLiteral("Home Net ☕"));
}

}  // namespace
}  // namespace tesk
