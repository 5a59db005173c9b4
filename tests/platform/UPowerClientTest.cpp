#include "platform/UPowerClient.h"

#include "monitors/BatteryMonitor.h"
#include "monitors/DeviceBatteryMonitor.h"
#include "support/DbusMock.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <future>

namespace tesk {
namespace {

const QString upower = QStringLiteral("org.freedesktop.UPower");
const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString devicePath = QStringLiteral("/org/freedesktop/UPower/devices/");

class UPowerClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.isReady()) << bus.lastError().toStdString(); }

    void startUPower(bool onBattery) {
        ASSERT_TRUE(bus.startTemplate(QStringLiteral("upower"), upower,
                                      {{QStringLiteral("OnBattery"), onBattery}}))
            << bus.lastError().toStdString();
    }
    void mock(const QString& method, const QVariantList& arguments) {
        const QDBusMessage reply = bus.callMock(upower, upowerPath, method, arguments);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << bus.lastError().toStdString();
    }
    // Kind 2 (battery), present, with the given state and times in seconds.
    void displayDevice(uint state, double percentage, qint64 toEmpty, qint64 toFull) {
        mock(QStringLiteral("SetupDisplayDevice"),
             {uint(2), state, percentage, 40.0, 60.0, 9.5, toEmpty, toFull, true,
              QStringLiteral("battery-good-symbolic"), uint(1)});
    }
    void peripheral(const QString& name, const QString& model, uint kind, double percentage) {
        ASSERT_TRUE(bus.addObject(upower, upowerPath, devicePath + name,
                                  QStringLiteral("org.freedesktop.UPower.Device"),
                                  {{QStringLiteral("Type"), kind},
                                   {QStringLiteral("Model"), model},
                                   {QStringLiteral("NativePath"), name},
                                   {QStringLiteral("PowerSupply"), false},
                                   {QStringLiteral("IsPresent"), true},
                                   {QStringLiteral("Percentage"), percentage}}))
            << bus.lastError().toStdString();
    }
    // Keeps the daemon busy for a few seconds, as a hung service would be.
    void hangDaemon() {
        ASSERT_TRUE(bus.addMethod(upower, upowerPath, QStringLiteral("org.freedesktop.UPower"),
                                  {QStringLiteral("Hang"), QString(), QString(),
                                   QStringLiteral("import time; time.sleep(3)")}))
            << bus.lastError().toStdString();
        bus.connection().send(QDBusMessage::createMethodCall(
            upower, upowerPath, QStringLiteral("org.freedesktop.UPower"), QStringLiteral("Hang")));
    }

    test::DbusMock bus;
};

TEST_F(UPowerClientTest, DisplayStateCarriesTheDaemonsFigures) {
    startUPower(true);
    displayDevice(2, 42.5, 5400, 0);
    UPowerClient client(bus.connection());
    EXPECT_EQ(client.displayState(), (PowerDisplayState{true, true, 2, 2, 42.5, 5400, 0}));
}

TEST_F(UPowerClientTest, DevicesListsEveryDeviceWithItsKindAndLevel) {
    startUPower(false);
    mock(QStringLiteral("AddAC"), {QStringLiteral("ac"), QStringLiteral("Mains")});
    mock(QStringLiteral("AddChargingBattery"),
         {QStringLiteral("bat0"), QStringLiteral("Internal"), 80.0, qint64(1800)});
    peripheral(QStringLiteral("mouse_hidpp"), QStringLiteral("MX Master 3"), 5, 64.0);

    UPowerClient client(bus.connection());
    const auto devices = client.devices();
    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->size(), 3u);
    const auto find = [&](const QString& model) {
        return *std::find_if(devices->begin(), devices->end(),
                             [&](const PowerDevice& d) { return d.model == model; });
    };
    EXPECT_EQ(find(QStringLiteral("MX Master 3")),
              (PowerDevice{QStringLiteral("MX Master 3"), QStringLiteral("mouse_hidpp"), 5, false,
                           true, 64.0}));
    EXPECT_TRUE(find(QStringLiteral("Mains")).powerSupply);
    EXPECT_EQ(find(QStringLiteral("Internal")).kind, 2u);
    EXPECT_TRUE(find(QStringLiteral("Internal")).powerSupply);
}

TEST_F(UPowerClientTest, WithoutTheDaemonNothingIsKnownAndEachFailureIsLoggedOnce) {
    test::LogCapture log;
    UPowerClient client(bus.connection());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(client.displayState(), std::nullopt);
        EXPECT_EQ(client.devices(), std::nullopt);
    }
    EXPECT_EQ(log.lines().size(), 2) << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(UPowerClientTest, AHungDaemonCostsOneTimeOutAndTheBatteryKeepsItsValues) {
    startUPower(true);
    displayDevice(2, 77, 3600, 0);
    test::TempDir sys;
    UPowerClient client(bus.connection(), 200);
    BatteryMonitor monitor(&client, sys.path());
    const BatteryInfo before = monitor.sample();
    ASSERT_EQ(before.percentage, 77);
    ASSERT_EQ(before.minutesRemaining, 60);

    hangDaemon();
    EXPECT_EQ(client.displayState(), std::nullopt);
    EXPECT_EQ(monitor.sample(), before);
}

TEST_F(UPowerClientTest, BatteryMonitorReadsTheDaemonAndTheKernel) {
    startUPower(false);
    displayDevice(1, 63.4, 0, 2700);
    test::TempDir sys;
    const QString bat0 = sys.file(QStringLiteral("class/power_supply/BAT0/"));
    test::writeFile(bat0 + QStringLiteral("type"), "Battery\n");
    test::writeFile(bat0 + QStringLiteral("charge_full"), "3900000\n");
    test::writeFile(bat0 + QStringLiteral("charge_full_design"), "4000000\n");
    test::writeFile(bat0 + QStringLiteral("cycle_count"), "41\n");

    UPowerClient client(bus.connection());
    BatteryMonitor monitor(&client, sys.path());
    const BatteryInfo expected{63, true, true, 45, 98, 41, true};
    EXPECT_EQ(monitor.sample(), expected);
}

TEST_F(UPowerClientTest, DeviceBatteriesAreReadOnAWorkerThread) {
    startUPower(false);
    mock(QStringLiteral("AddAC"), {QStringLiteral("ac"), QStringLiteral("Mains")});
    mock(QStringLiteral("AddDischargingBattery"),
         {QStringLiteral("bat0"), QStringLiteral("Internal"), 55.0, qint64(3600)});
    peripheral(QStringLiteral("kbd"), QStringLiteral("Keyboard K380"), 6, 71.0);
    test::TempDir sys;
    const QString headset = sys.file(QStringLiteral("class/power_supply/hs/"));
    test::writeFile(headset + QStringLiteral("scope"), "Device\n");
    test::writeFile(headset + QStringLiteral("model_name"), "Arctis 7\n");
    test::writeFile(headset + QStringLiteral("capacity"), "35\n");

    UPowerClient client(bus.connection());
    DeviceBatteryMonitor monitor(&client, sys.path());
    auto result = std::async(std::launch::async, [&] { return monitor.sample(); });
    const std::vector<DeviceBattery> expected = {{QStringLiteral("Arctis 7"), 35},
                                                 {QStringLiteral("Keyboard K380"), 71}};
    EXPECT_EQ(result.get(), expected);
}

}  // namespace
}  // namespace tesk
