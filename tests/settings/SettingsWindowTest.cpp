#include "settings/SettingsController.h"
#include "settings/SettingsWindow.h"

#include "SettingsFixture.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QListWidget>
#include <QTest>

namespace tesk::test {
namespace {

TEST(SettingsWindowPosition, RightEdgeInsideAndCentredNeverBelowTheArea) {
    const QRect available(0, 30, 1920, 1050);
    EXPECT_EQ(settingsWindowPosition(QSize(880, 580), available),
              QPoint(1920 - 24 - 880, 30 + 235));
    // A window taller than the area sits at its top, never above or below.
    EXPECT_EQ(settingsWindowPosition(QSize(880, 1200), available), QPoint(1016, 30));
}

TEST(SettingsTab, RawValuesRoundTripAndLabelTheSidebar) {
    for (SettingsTab tab : allSettingsTabs)
        EXPECT_EQ(settingsTabFromRaw(rawValue(tab)), tab);
    EXPECT_EQ(rawValue(SettingsTab::display), QStringLiteral("display"));
    EXPECT_EQ(sidebarLabel(SettingsTab::display), QStringLiteral("Widgets"));
    EXPECT_EQ(settingsTabFromRaw(QStringLiteral("Display")), std::nullopt);
}

QListWidget* sidebarOf(SettingsWindow& window) {
    return window.findChild<QListWidget*>();
}

TEST(SettingsWindow, ListsItsPanesInTabOrderAndCountsOnlyTheUsersChoices) {
    SettingsFixture fixture;
    SettingsController controller(fixture.context());
    controller.open();
    SettingsWindow* window = controller.window();
    ASSERT_NE(window, nullptr);
    window->addPane(SettingsTab::about, new QLabel(QStringLiteral("about")));
    window->addPane(SettingsTab::general, new QLabel(QStringLiteral("general")));
    window->addPane(SettingsTab::display, new QLabel(QStringLiteral("widgets")));
    // Permissions came with the window.
    QListWidget* sidebar = sidebarOf(*window);
    ASSERT_EQ(sidebar->count(), 4);
    EXPECT_EQ(sidebar->item(0)->text(), QStringLiteral("General"));
    EXPECT_EQ(sidebar->item(1)->text(), QStringLiteral("Widgets"));
    EXPECT_EQ(sidebar->item(2)->text(), QStringLiteral("Permissions"));
    EXPECT_EQ(sidebar->item(3)->text(), QStringLiteral("About"));
    EXPECT_EQ(window->currentTab(), SettingsTab::general);

    // Opening sent one count; General -> Widgets -> General sends two more.
    window->showTab(SettingsTab::display);
    window->showTab(SettingsTab::general);
    using Event = std::pair<QString, QMap<QString, QString>>;
    EXPECT_EQ(fixture.events,
              (std::vector<Event>{{QStringLiteral("settings_opened"), {}},
                                  {QStringLiteral("settings_tab_viewed"),
                                   {{QStringLiteral("tab"), QStringLiteral("display")}}},
                                  {QStringLiteral("settings_tab_viewed"),
                                   {{QStringLiteral("tab"), QStringLiteral("general")}}}}));
}

TEST(SettingsWindow, OpeningAgainBringsBackTheSameWindowOnTheLastPane) {
    SettingsFixture fixture;
    SettingsController controller(fixture.context());
    controller.open();
    SettingsWindow* first = controller.window();
    first->addPane(SettingsTab::general, new QLabel(QStringLiteral("general")));
    first->addPane(SettingsTab::about, new QLabel(QStringLiteral("about")));
    first->showTab(SettingsTab::about);
    first->close();
    EXPECT_FALSE(first->isVisible());

    controller.open();
    EXPECT_EQ(controller.window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->currentTab(), SettingsTab::about);
}

}  // namespace
}  // namespace tesk::test
