#include "wallpaper/Palette.h"

#include "model/AppState.h"
#include "preferences/PreferencesStore.h"
#include "support/TempDir.h"
#include "wallpaper/Color.h"

#include <gtest/gtest.h>
#include <limits>

namespace tesk {
namespace {

// QColor keeps 16 bits a channel.
void expectColor(const QColor& c, double r, double g, double b, double a = 1) {
    EXPECT_NEAR(c.redF(), r, 1e-4);
    EXPECT_NEAR(c.greenF(), g, 1e-4);
    EXPECT_NEAR(c.blueF(), b, 1e-4);
    EXPECT_NEAR(c.alphaF(), a, 1e-4);
}

TEST(Palette, MoodRunsFromCoolNightToWarmMidday) {
    const Palette night = Palette::forMood(0, FocusState::off);
    expectColor(night.top, 0.05, 0.06, 0.12);
    expectColor(night.bottom, 0.02, 0.02, 0.05);
    expectColor(night.accent, 0.45, 0.55, 0.95);
    expectColor(night.text, 1, 1, 1, 0.95);
    expectColor(night.cardFill, 1, 1, 1, 0.06);

    const Palette midday = Palette::forMood(1, FocusState::unknown);
    expectColor(midday.top, 0.10, 0.13, 0.22);
    expectColor(midday.bottom, 0.04, 0.05, 0.09);
    expectColor(midday.accent, 0.95, 0.72, 0.45);

    expectColor(Palette::forMood(0.5, FocusState::off).accent, 0.70, 0.635, 0.70);
    expectColor(Palette::forMood(0, FocusState::on).accent, 0.525, 0.50, 0.925);
    // Out of range and not-a-number fractions are clamped.
    EXPECT_EQ(Palette::forMood(7, FocusState::off), midday);
    EXPECT_EQ(Palette::forMood(std::numeric_limits<double>::quiet_NaN(), FocusState::off), night);
}

TEST(Palette, CustomDerivesFromTheBase) {
    const QColor midnight = *colorFromHex(QStringLiteral("#0D0F1F"));
    const Palette dark = Palette::custom(midnight, FocusState::off);
    expectColor(dark.text, 1, 1, 1, 0.93);
    expectColor(dark.bottom, 13 / 255.0 * 0.65, 15 / 255.0 * 0.65, 31 / 255.0 * 0.65);
    expectColor(dark.top, 13 / 255.0 * 0.95 + 0.05, 15 / 255.0 * 0.95 + 0.05,
                31 / 255.0 * 0.95 + 0.05);
    expectColor(dark.cardFill, 1, 1, 1, 0.06);

    const Palette light = Palette::custom(Qt::white, FocusState::off);
    expectColor(light.text, 0, 0, 0, 0.82);
    expectColor(light.top, 1, 1, 1);
    expectColor(light.bottom, 0.65, 0.65, 0.65);
    EXPECT_NEAR(light.accent.hsvHueF(), 0, 1e-4);
    EXPECT_NEAR(light.accent.hsvSaturationF(), 0.35, 1e-4);
    EXPECT_NEAR(light.accent.valueF(), 1, 1e-4);

    const QColor plain = Palette::custom(Qt::white, FocusState::off).accent;
    const QColor tinted = Palette::custom(Qt::white, FocusState::on).accent;
    expectColor(tinted, (plain.redF() + 0.60) / 2, (plain.greenF() + 0.45) / 2,
                (plain.blueF() + 0.90) / 2);
}

class PaletteResolve : public ::testing::Test {
protected:
    test::TempDir dir;
    DefaultsStore defaults{dir.file(QStringLiteral("defaults.json"))};
    NotificationBus bus;
    PreferencesStore prefs{defaults, bus, UnitSystem::metric};
    AppState state{QDateTime(QDate(2024, 5, 10), QTime(12, 0))};
};

TEST_F(PaletteResolve, ModesChooseTheConstruction) {
    const QColor midnight = *colorFromHex(QStringLiteral("#0D0F1F"));
    EXPECT_EQ(Palette::resolve(prefs, state), Palette::custom(midnight, FocusState::unknown));

    prefs.setBackgroundHex(QStringLiteral("#FFFFFF"));
    state.setFocus(FocusState::on);
    EXPECT_EQ(Palette::resolve(prefs, state), Palette::custom(Qt::white, FocusState::on));

    prefs.setBackgroundHex(QStringLiteral("#12345G"));  // unreadable
    expectColor(Palette::resolve(prefs, state).bottom, 0.05 * 0.65, 0.06 * 0.65, 0.12 * 0.65);
    prefs.setBackgroundHex(std::nullopt);
    EXPECT_EQ(Palette::resolve(prefs, state), Palette::custom(midnight, FocusState::on));

    SolarInfo solar;
    solar.sunrise = state.now().addSecs(-6 * 3600);
    solar.daylightFraction = 1;
    state.setSolar(solar);
    prefs.setBackgroundMode(BackgroundMode::automatic);
    EXPECT_EQ(Palette::resolve(prefs, state), Palette::forMood(1, FocusState::on));
}

TEST_F(PaletteResolve, TransparentModeDarkensOnlyTheCards) {
    prefs.setBackgroundHex(QStringLiteral("#FFFFFF"));
    prefs.setBackgroundMode(BackgroundMode::transparent);
    const Palette palette = Palette::resolve(prefs, state);
    const Palette solid = Palette::custom(Qt::white, FocusState::unknown);
    expectColor(palette.cardFill, 0, 0, 0, 0.35);
    EXPECT_EQ(palette.text, solid.text);
    EXPECT_EQ(palette.accent, solid.accent);

    prefs.setTransparentDim(4);
    expectColor(Palette::resolve(prefs, state).cardFill, 0, 0, 0, 1);
}

TEST(Palette, GlowsOfTheStillWallpaper) {
    const QColor accent = QColor::fromRgbF(0.45f, 0.55f, 0.95f);
    const double w = 1000;
    const double h = 500;
    const auto glows = ambientGlows(QSizeF(w, h), wallpaperGlowTime, wallpaperGlowEnergy, accent);
    struct Expected {
        double x, y, radius;
    };
    const Expected expected[] = {
        {0.28 * w, 0.37 * h, 0.50875 * h},
        {0.7718 * w, 0.3748 * h, 0.4157 * h},
        {0.4650 * w, 0.6800 * h, 0.4110 * h},
    };
    for (std::size_t i = 0; i < glows.size(); ++i) {
        EXPECT_NEAR(glows[i].centre.x(), expected[i].x, 0.0001 * w) << i;
        EXPECT_NEAR(glows[i].centre.y(), expected[i].y, 0.0001 * h) << i;
        EXPECT_NEAR(glows[i].radius, expected[i].radius, 0.0001 * h) << i;
        expectColor(glows[i].color, 0.45, 0.55, 0.95, 0.256);
    }
    // Time moves the glows.
    const auto later = ambientGlows(QSizeF(w, h), 10, wallpaperGlowEnergy, accent);
    EXPECT_NE(later[0].centre, glows[0].centre);
}

TEST(Palette, PresetsStartWithTheDefaultAndAllParse) {
    const auto& presets = backgroundPresets();
    ASSERT_EQ(presets.size(), 10u);
    EXPECT_EQ(presets.front().name, QStringLiteral("Midnight"));
    EXPECT_EQ(presets.front().hex, defaultBackgroundHex);
    EXPECT_EQ(presets.back().name, QStringLiteral("Teal Dusk"));
    for (const BackgroundPreset& preset : presets) {
        const auto color = colorFromHex(preset.hex);
        ASSERT_TRUE(color) << preset.hex.toStdString();
        EXPECT_EQ(hexString(*color), preset.hex);
    }
}

}  // namespace
}  // namespace tesk
