/*
 * Pins the string forms of DesktopCategory and FocusState. rawValue must give each case's name,
 * and the FromRaw functions must map that name back, returning nullopt for any other spelling.
 */
#include "model/MonitorRecords.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

TEST(MonitorRecordsTest, DesktopCategoryRawValuesAreTheCaseNames) {
    // The loop indexes this array in step with allDesktopCategories, so its order must follow that
    // list.
    const char* names[] = {"screenshots", "images",  "documents", "archives",
                           "media",       "folders", "other"};
    for (std::size_t i = 0; i < allDesktopCategories.size(); ++i) {
        const QString raw = QString::fromLatin1(names[i]);
        EXPECT_EQ(rawValue(allDesktopCategories[i]), raw);
        EXPECT_EQ(desktopCategoryFromRaw(raw), allDesktopCategories[i]);
    }
    // Matching is case-sensitive, and an empty string decodes to no category.
    EXPECT_EQ(desktopCategoryFromRaw(QStringLiteral("Images")), std::nullopt);
    EXPECT_EQ(desktopCategoryFromRaw(QString()), std::nullopt);
}

TEST(MonitorRecordsTest, FocusStateRawValuesAreExact) {
    const std::pair<const char*, FocusState> cases[] = {
        {"off", FocusState::off}, {"on", FocusState::on}, {"unknown", FocusState::unknown}};
    for (const auto& [raw, state] : cases) {
        EXPECT_EQ(rawValue(state), QString::fromLatin1(raw));
        EXPECT_EQ(focusStateFromRaw(QString::fromLatin1(raw)), state);
    }
    // Case variants, a leading space and the empty string are all rejected, so decoding neither
    // trims nor folds case.
    for (const char* raw : {"On", "ON", " on", ""}) {
        EXPECT_EQ(focusStateFromRaw(QString::fromLatin1(raw)), std::nullopt) << raw;
    }
}

}  // namespace
}  // namespace tesk
