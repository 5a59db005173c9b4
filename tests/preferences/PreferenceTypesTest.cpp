/*
 * Checks the small preference value types and how they are stored as text. A desktop selection is
 * stored as "all" or as comma-separated numbers in ascending order; on reading, anything that is
 * not an integer is dropped, and a set left empty means all. A display selection is "all" or any
 * other text taken verbatim as a screen id. The enum conversions match raw text exactly, and the
 * unit system is imperial only for the US locale.
 */
#include "preferences/PreferenceTypes.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

TEST(DesktopSelection, ReadsNumbersAndDropsEverythingElse) {
    // Duplicates collapse, "1.5" is not an integer and is dropped, and "all" yields no numbers
    // just as junk does.
    const std::pair<const char*, std::set<int>> cases[] = {
        {"3,1,,word", {1, 3}}, {"word", {}},   {"", {}}, {"all", {}}, {"2", {2}}, {",,", {}},
        {"7,7", {7}},          {"1.5,4", {4}},
    };
    for (const auto& [stored, numbers] : cases) {
        SCOPED_TRACE(stored);
        const DesktopSelection selection =
            DesktopSelection::fromStorage(QString::fromLatin1(stored));
        EXPECT_EQ(selection.desktops, numbers);
        // No number left means all desktops, so an unreadable value widens the selection rather
        // than emptying it.
        EXPECT_EQ(selection.isAll(), numbers.empty());
    }
}

TEST(DesktopSelection, StoresAllOrTheNumbersAscending) {
    EXPECT_EQ(DesktopSelection::all().storageValue(), QStringLiteral("all"));
    // Numbers are written sorted whatever order they were given in.
    EXPECT_EQ(DesktopSelection::of({3, 1}).storageValue(), QStringLiteral("1,3"));
    EXPECT_EQ(DesktopSelection::of({12}).storageValue(), QStringLiteral("12"));
}

TEST(DisplaySelection, AllOrAnyOtherTextAsTheDisplayId) {
    EXPECT_TRUE(DisplaySelection::fromStorage(QStringLiteral("all")).isAll());
    const DisplaySelection screen =
        DisplaySelection::fromStorage(QStringLiteral("5A1F2C3D-0000-4000-8000-00000000ABCD"));
    EXPECT_FALSE(screen.isAll());
    EXPECT_EQ(screen.screenId, QStringLiteral("5A1F2C3D-0000-4000-8000-00000000ABCD"));
    EXPECT_EQ(screen.storageValue(), QStringLiteral("5A1F2C3D-0000-4000-8000-00000000ABCD"));
    EXPECT_EQ(DisplaySelection::all().storageValue(), QStringLiteral("all"));
}

TEST(PreferenceTypes, RawValuesRoundTripAndUnknownTextsGiveNothing) {
    // Both "automatic" members are stored as "auto", not under their enum names.
    EXPECT_EQ(rawValue(WidgetLayoutMode::automatic), QStringLiteral("auto"));
    EXPECT_EQ(rawValue(BackgroundMode::automatic), QStringLiteral("auto"));
    for (PetKind kind :
         {PetKind::cat, PetKind::dog, PetKind::monkey, PetKind::turtle, PetKind::rabbit}) {
        EXPECT_EQ(petKindFromRaw(rawValue(kind)), kind);
    }
    for (BackgroundMode mode :
         {BackgroundMode::solid, BackgroundMode::automatic, BackgroundMode::transparent}) {
        EXPECT_EQ(backgroundModeFromRaw(rawValue(mode)), mode);
    }
    // Matching is exact: a capital letter, or the enum's own name "automatic", gives nothing.
    EXPECT_EQ(petKindFromRaw(QStringLiteral("Cat")), std::nullopt);
    EXPECT_EQ(widgetSizeOptionFromRaw(QStringLiteral("huge")), std::nullopt);
    EXPECT_EQ(backgroundModeFromRaw(QStringLiteral("automatic")), std::nullopt);
}

TEST(PreferenceTypes, OnlyTheUsMeasurementSystemIsImperial) {
    // Only the US measurement system gives imperial; English in the UK is still metric.
    EXPECT_EQ(unitSystemForLocale(QLocale(QLocale::English, QLocale::UnitedStates)),
              UnitSystem::imperial);
    EXPECT_EQ(unitSystemForLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)),
              UnitSystem::metric);
    EXPECT_EQ(unitSystemForLocale(QLocale(QLocale::German, QLocale::Germany)), UnitSystem::metric);
}

}  // namespace
}  // namespace tesk
