/*
 * Tests BatteryMonitor::sample against a fake power daemon and a fake kernel tree of power_supply
 * attribute files. Charge, charging state, plug state and time left come from the
 * PowerDisplayState the fake returns, while health and cycle count come from the kernel files.
 * When the daemon returns nothing, the kernel's figures stand in. Figures that cannot be read keep
 * their previous values, and the failure is logged once.
 */
#include "monitors/BatteryMonitor.h"

#include "monitors/FakePowerService.h"
#include "monitors/KernelTree.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

// The enum values are cast to the raw uint32 that a PowerDisplayState carries.
constexpr auto battery = std::uint32_t(PowerDeviceKind::battery);
constexpr auto charging = std::uint32_t(PowerChargeState::charging);
constexpr auto discharging = std::uint32_t(PowerChargeState::discharging);
constexpr auto fullyCharged = std::uint32_t(PowerChargeState::fullyCharged);

// Builds a present battery-type device. Time to empty and time to full are in seconds, and 0 means
// no estimate.
PowerDisplayState display(double percentage, std::uint32_t state, bool onBattery,
                          std::int64_t toEmpty = 0, std::int64_t toFull = 0) {
    return {onBattery, true, battery, state, percentage, toEmpty, toFull};
}

class BatteryMonitorTest : public ::testing::Test {
protected:
    // Every test starts with the mains supply online unless laptopBattery replaces it.
    void SetUp() override {
        tree.powerSupply(QStringLiteral("AC"), {{"type", "Mains"}, {"online", "1"}});
    }
    // Takes the mains supply offline and adds a system-scope battery that is discharging, with
    // energy and cycle figures.
    void laptopBattery() {
        tree.powerSupply(QStringLiteral("AC"), {{"type", "Mains"}, {"online", "0"}});
        tree.powerSupply(QStringLiteral("BAT0"), {{"type", "Battery"},
                                                  {"scope", "System"},
                                                  {"status", "Discharging"},
                                                  {"capacity", "57"},
                                                  {"energy_full", "5130000"},
                                                  {"energy_full_design", "6000000"},
                                                  {"cycle_count", "312"}});
    }

    test::KernelTree tree;
    test::FakePowerService power;
    BatteryMonitor monitor{&power, tree.root()};
};

struct DisplayCase {
    const char* name;
    PowerDisplayState state;
    int percentage;
    bool isCharging;
    bool isPluggedIn;
    std::optional<int> minutes;
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class DisplayStateTest : public BatteryMonitorTest,
                         public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayStateTest, GivesChargeStateAndTimeLeft) {
    const DisplayCase& c = GetParam();
    power.display = c.state;
    const BatteryInfo info = monitor.sample();
    EXPECT_TRUE(info.isPresent);
    EXPECT_EQ(info.percentage, c.percentage);
    EXPECT_EQ(info.isCharging, c.isCharging);
    EXPECT_EQ(info.isPluggedIn, c.isPluggedIn);
    EXPECT_EQ(info.minutesRemaining, c.minutes);
}

// Seconds become whole minutes rounded down, so 5400 gives 90, 3629 gives 60 and 2100 gives 35. A
// percentage of 88.2 gives 88, while 88.5 rounds up to 89. A zero estimate leaves the minutes
// empty, and isPluggedIn is the opposite of onBattery.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayStateTest,
    ::testing::Values(
        DisplayCase{"Discharging", display(45, discharging, true, 5400), 45, false, false, 90},
        DisplayCase{"RoundsDown", display(88.2, discharging, true, 3629), 88, false, false, 60},
        DisplayCase{"HalfGoesUp", display(88.5, discharging, true), 89, false, false, {}},
        DisplayCase{"ChargingToFull", display(60, charging, false, 0, 2100), 60, true, true, 35},
        // While the daemon is still estimating it reports 0 for both.
        DisplayCase{"ChargingNoEstimate", display(60, charging, false), 60, true, true, {}},
        DisplayCase{"FullOnMains", display(100, fullyCharged, false), 100, false, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatteryMonitorTest, NoBatteryMarksItAbsentAndKeepsTheRest) {
    // With every field zero the battery is absent, and neither health nor cycle count is filled
    // in.
    power.display = PowerDisplayState{false, false, 0, 0, 0, 0, 0};
    const BatteryInfo info = monitor.sample();
    EXPECT_FALSE(info.isPresent);
    EXPECT_EQ(info.percentage, 0);
    EXPECT_EQ(info.health, std::nullopt);
    EXPECT_EQ(info.cycleCount, std::nullopt);
}

TEST_F(BatteryMonitorTest, HealthAndCyclesComeFromTheKernel) {
    laptopBattery();
    power.display = display(57, discharging, true, 7200);
    const BatteryInfo info = monitor.sample();
    // Health is full energy over design energy as a rounded percentage: 5130000 / 6000000 = 85.5%,
    // which rounds to 86.
    EXPECT_EQ(info.health, 86) << "5130 of 6000 is 85.5";
    EXPECT_EQ(info.cycleCount, 312);
}

struct HealthCase {
    const char* name;
    std::vector<std::vector<std::pair<const char*, const char*>>> batteries;
    std::optional<int> health;
};

void PrintTo(const HealthCase& c, std::ostream* os) {
    *os << c.name;
}

class HealthTest : public BatteryMonitorTest, public ::testing::WithParamInterface<HealthCase> {};

TEST_P(HealthTest, IsFullChargeOverDesignCapacity) {
    int index = 0;
    for (const auto& attributes : GetParam().batteries) {
        // Each battery gets its own folder, BAT0, BAT1 and so on, with a type file of Battery and
        // one file per attribute.
        const QString folder = QStringLiteral("class/power_supply/BAT%1/").arg(index++);
        tree.write(folder + QStringLiteral("type"), "Battery\n");
        for (const auto& [file, value] : attributes)
            tree.write(folder + QLatin1String(file), QByteArray(value) + '\n');
    }
    power.display = display(50, discharging, true);
    EXPECT_EQ(monitor.sample().health, GetParam().health);
}

// Charge gives 4.2 / 5.0 = 84%. When energy figures exist they take precedence, so 45 / 50 = 90%
// wins over a charge of 1. Two batteries sum to (23 + 45) / (24 + 76) = 68%. A zero design
// capacity, or no capacity figures at all, leaves health empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, HealthTest,
    ::testing::Values(
        HealthCase{"Charge", {{{"charge_full", "4200000"}, {"charge_full_design", "5000000"}}}, 84},
        HealthCase{"EnergyBeforeCharge",
                   {{{"energy_full", "45000000"},
                     {"energy_full_design", "50000000"},
                     {"charge_full", "1"},
                     {"charge_full_design", "5000000"}}},
                   90},
        // Two batteries weigh by their design capacity: 23 + 45 of 24 + 76.
        HealthCase{"TwoBatteries",
                   {{{"energy_full", "23000000"}, {"energy_full_design", "24000000"}},
                    {{"energy_full", "45000000"}, {"energy_full_design", "76000000"}}},
                   68},
        HealthCase{"ZeroDesign", {{{"energy_full", "100"}, {"energy_full_design", "0"}}}, {}},
        HealthCase{"NoFigures", {{{"capacity", "50"}}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatteryMonitorTest, FiguresThatCannotBeReadKeepTheirValues) {
    laptopBattery();
    power.display = display(57, discharging, true, 7200);
    // A baseline taken while both kernel figures can still be read.
    const BatteryInfo before = monitor.sample();

    // Captures log output from here on, so the count below covers every failure that follows.
    test::LogCapture log;
    tree.remove(QStringLiteral("class/power_supply/BAT0/energy_full"));
    tree.remove(QStringLiteral("class/power_supply/BAT0/cycle_count"));
    // With energy_full and cycle_count removed, the sample stays equal to the baseline, health and
    // cycle count included.
    EXPECT_EQ(monitor.sample(), before);

    // A daemon that stops answering leaves the kernel's charge figures; the
    // time estimate is unknown then.
    power.display.reset();
    // Without the daemon the kernel stands in: capacity gives 57, Discharging means not charging,
    // an offline mains supply means not plugged in, and there is no time estimate.
    const BatteryInfo fallback = monitor.sample();
    EXPECT_TRUE(fallback.isPresent);
    EXPECT_EQ(fallback.percentage, 57);
    EXPECT_FALSE(fallback.isCharging);
    EXPECT_FALSE(fallback.isPluggedIn) << "the mains supply is offline";
    EXPECT_EQ(fallback.minutesRemaining, std::nullopt);
    EXPECT_EQ(fallback.health, 86);

    // With neither the daemon nor the kernel folder, nothing changes.
    tree.remove(QStringLiteral("class/power_supply"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(monitor.sample(), fallback);
    // All the failures in this test together produce one log line, not one per sample.
    EXPECT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(BatteryMonitorTest, WithoutTheDaemonAMachineWithoutBatteryHasNone) {
    tree.powerSupply(QStringLiteral("AC"), {{"type", "Mains"}, {"online", "1"}});
    tree.powerSupply(QStringLiteral("hidpp_battery_0"),
                     {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "70"}});
    // With no power service only the kernel tree is read, and a battery whose scope is Device is
    // not counted as the machine's.
    BatteryMonitor noBus(nullptr, tree.root());
    EXPECT_FALSE(noBus.sample().isPresent) << "a mouse battery is not the machine's";
}

}  // namespace
}  // namespace tesk
