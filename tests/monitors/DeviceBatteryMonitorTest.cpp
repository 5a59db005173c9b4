#include "monitors/DeviceBatteryMonitor.h"

#include "monitors/FakePowerService.h"
#include "monitors/KernelTree.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

constexpr auto mouseKind = std::uint32_t(5);
constexpr auto keyboardKind = std::uint32_t(6);

PowerDevice peripheral(const char* model, double percentage, std::uint32_t kind = mouseKind,
                       bool present = true) {
    return {QString::fromUtf8(model), QString(), kind, false, present, percentage};
}

std::vector<QString> names(const std::vector<DeviceBattery>& devices) {
    std::vector<QString> result;
    for (const DeviceBattery& device : devices)
        result.push_back(device.name);
    return result;
}

class DeviceBatteryMonitorTest : public ::testing::Test {
protected:
    test::KernelTree tree;
    test::FakePowerService power;
    DeviceBatteryMonitor monitor{&power, tree.root()};
};

TEST_F(DeviceBatteryMonitorTest, NoDevicesGiveAnEmptyList) {
    tree.powerSupply(QStringLiteral("AC"), {{"type", "Mains"}, {"online", "1"}});
    EXPECT_TRUE(monitor.sample().empty());
}

TEST_F(DeviceBatteryMonitorTest, MergesDaemonThenKernelAndLeavesOutWhatIsNotAPeripheral) {
    power.deviceList = std::vector<PowerDevice>{
        {QStringLiteral("AC adapter"), QString(), 1, true, true, 0},
        {QStringLiteral("Internal"), QString(), 2, true, true, 80},
        {QStringLiteral("Rack UPS"), QString(), 3, true, true, 100},
        peripheral("Magic Mouse", 84.6),
        peripheral("Dead Pen", 0),
        peripheral("Odd Gadget", 130),
        peripheral("Unplugged Pad", 50, mouseKind, false),
        peripheral("", 40, keyboardKind),
    };
    tree.powerSupply(QStringLiteral("BAT0"), {{"type", "Battery"}, {"capacity", "77"}});
    tree.powerSupply(QStringLiteral("hid-mouse"), {{"type", "Battery"},
                                                   {"scope", "Device"},
                                                   {"model_name", "Magic Mouse"},
                                                   {"capacity", "84"}});
    tree.powerSupply(
        QStringLiteral("hid-pen"),
        {{"type", "Battery"}, {"scope", "Device"}, {"model_name", "pencil"}, {"capacity", "12"}});
    tree.powerSupply(QStringLiteral("hid-levels"),
                     {{"type", "Battery"}, {"scope", "Device"}, {"capacity_level", "Normal"}});

    const std::vector<DeviceBattery> expected = {
        {QStringLiteral("Device"), 40},
        {QStringLiteral("Magic Mouse"), 85},
        {QStringLiteral("pencil"), 12},
    };
    EXPECT_EQ(monitor.sample(), expected);
}

TEST_F(DeviceBatteryMonitorTest, SortsByNameWithUpperCaseFirst) {
    power.deviceList =
        std::vector<PowerDevice>{peripheral("keyboard K380", 50), peripheral("Magic Trackpad", 60),
                                 peripheral("AirPods Pro", 70)};
    EXPECT_EQ(names(monitor.sample()),
              (std::vector<QString>{QStringLiteral("AirPods Pro"), QStringLiteral("Magic Trackpad"),
                                    QStringLiteral("keyboard K380")}));
}

TEST_F(DeviceBatteryMonitorTest, ASourceThatCannotBeReadKeepsItsLastList) {
    power.deviceList = std::vector<PowerDevice>{peripheral("MX Master 3", 64)};
    tree.powerSupply(
        QStringLiteral("ps-controller"),
        {{"scope", "Device"}, {"model_name", "Wireless Controller"}, {"capacity", "30"}});
    ASSERT_EQ(monitor.sample().size(), 2u);

    // The daemon does not answer: its devices stay; the kernel's list is read
    // afresh and the controller is gone.
    power.deviceList.reset();
    tree.remove(QStringLiteral("class/power_supply/ps-controller"));
    EXPECT_EQ(monitor.sample(), (std::vector<DeviceBattery>{{QStringLiteral("MX Master 3"), 64}}));

    // The daemon answers without the mouse; the kernel folder is gone.
    power.deviceList = std::vector<PowerDevice>{};
    tree.powerSupply(
        QStringLiteral("ps-controller"),
        {{"scope", "Device"}, {"model_name", "Wireless Controller"}, {"capacity", "29"}});
    ASSERT_EQ(monitor.sample().size(), 1u);
    tree.remove(QStringLiteral("class/power_supply"));
    EXPECT_EQ(monitor.sample(),
              (std::vector<DeviceBattery>{{QStringLiteral("Wireless Controller"), 29}}));
}

TEST(DeviceBatterySymbolTest, FirstMatchingRowOfTheNameWins) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"AirPods Pro", "airpodspro"},
        {"Sony WH-1000XM4 Headphones", "airpodspro"},
        {"Galaxy Buds2", "airpodspro"},
        {"Wireless Mouse", "airpodspro"},
        {"MX Master Mouse", "magicmouse"},
        {"keyboard K380", "keyboard"},
        {"Magic Trackpad", "rectangle.and.hand.point.up.left"},
        {"Apple Pencil", "pencil"},
        {"Xbox Controller", "battery.75"},
    };
    for (const auto& [name, symbol] : cases)
        EXPECT_EQ(deviceBatterySymbol(QString::fromUtf8(name)), QLatin1String(symbol)) << name;
}

}  // namespace
}  // namespace tesk
