/*
 * Exercises the Permissions pane of the settings window through its widgets, with a
 * PermissionsManager fed by a fake probe and a recording launcher. PaneFixture wires that manager
 * into a SettingsController, opens the window on the Permissions tab and waits until no check is
 * pending, so each card already shows its answer. Cards are found by accessible name and buttons
 * by their text, then clicked to check what gets launched or which tab is shown. Each showing of
 * the pane and each Refresh click asks the probe again, and the tests follow this through the
 * question counter.
 */
#include "settings/PermissionsManager.h"
#include "settings/PermissionsPane.h"
#include "settings/SettingsController.h"
#include "settings/SettingsWindow.h"
#include "support/Eventually.h"

#include "PermissionsTestSupport.h"
#include "SettingsFixture.h"
#include "WidgetFinders.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace tesk::test {
namespace {

using Status = AccessAnswer::Status;

struct PaneFixture : SettingsFixture {
    std::shared_ptr<FakeAccessProbe> probe = std::make_shared<FakeAccessProbe>();
    Launches launches;
    // Declared before the controller, so it exists when the controller's context takes its
    // address. It gets no calendar sources, and the calendars card below shows Not set up.
    PermissionsManager manager{
        probe, defaults, nullptr,
        desktopWith(QStringLiteral("GNOME"),
                    {QStringLiteral("gnome-control-center"), QStringLiteral("seahorse")}),
        launches.launcher()};
    // Starts from the shared settings context and only adds the permissions manager.
    SettingsController controller{[this] {
        SettingsContext c = context();
        c.permissions = &manager;
        return c;
    }()};

    // Set before the window opens, so the first refresh already sees them; kinds left unset answer
    // granted.
    PaneFixture() {
        probe->set(PermissionKind::location,
                   {Status::denied,
                    QStringLiteral("Location services are turned off in your system settings.")});
        probe->set(PermissionKind::keyring,
                   {Status::locked, QStringLiteral("The system keyring is locked.")});
    }
    // Opens the window on the Permissions pane and waits for every answer.
    SettingsWindow* open() {
        controller.open();
        SettingsWindow* window = controller.window();
        // A plain label fills the General tab, giving Add a Calendar a tab to switch to.
        window->addPane(SettingsTab::general, new QLabel(QStringLiteral("general")));
        window->showTab(SettingsTab::permissions);
        EXPECT_TRUE(eventually([&] { return manager.pending() == 0; }));
        // Delivers the updates queued by the last answers before the caller reads the cards.
        QApplication::processEvents();
        return window;
    }
};

// Returns the first descendant whose accessible name matches and whose class is tesk::Card or
// derives from it, or null when none matches.
QWidget* cardTitled(QWidget* root, const QString& title) {
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (widget->accessibleName() == title && widget->inherits("tesk::Card"))
            return widget;
    return nullptr;
}

TEST(PermissionsPane, ShowsEachCheckWithItsStateReasonAndAction) {
    PaneFixture f;
    SettingsWindow* window = f.open();
    EXPECT_EQ(window->currentTab(), SettingsTab::permissions);

    QWidget* input = cardTitled(window, QStringLiteral("Input Monitoring"));
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(textsIn(input).contains(QStringLiteral("On")));
    // Granted cards carry no action button.
    EXPECT_TRUE(input->findChildren<QPushButton*>().isEmpty());

    QWidget* keyring = cardTitled(window, QStringLiteral("System Keyring"));
    ASSERT_NE(keyring, nullptr);
    EXPECT_TRUE(textsIn(keyring).contains(QStringLiteral("Locked")));
    EXPECT_TRUE(textsIn(keyring).contains(QStringLiteral("The system keyring is locked.")));
    QPushButton* manager = buttonIn(keyring, QStringLiteral("Open Keyring Manager"));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->accessibleName(), QStringLiteral("Open Keyring Manager"));
    // The keyring action launches the keyring manager the desktop lookup found.
    QTest::mouseClick(manager, Qt::LeftButton);
    ASSERT_EQ(f.launches.started.size(), 1u);
    EXPECT_EQ(f.launches.started.front().first, QStringLiteral("/usr/bin/seahorse"));

    // No calendar: the way to add one is the General pane.
    QWidget* calendars = cardTitled(window, QStringLiteral("Calendars and Reminders"));
    ASSERT_NE(calendars, nullptr);
    EXPECT_TRUE(textsIn(calendars).contains(QStringLiteral("Not set up")));
    QPushButton* add = buttonIn(calendars, QStringLiteral("Add a Calendar"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(window->currentTab(), SettingsTab::general);
    // Switching tabs launches nothing, so the count stays at one.
    EXPECT_EQ(f.launches.started.size(), 1u);

    // The desktop's privacy page from the link under the cards.
    window->showTab(SettingsTab::permissions);
    // The link is searched for across the whole window, not within a card; on this desktop it
    // passes the privacy argument.
    QPushButton* privacy = buttonIn(window, QStringLiteral("Open System Settings \u2192 Privacy"));
    ASSERT_NE(privacy, nullptr);
    QTest::mouseClick(privacy, Qt::LeftButton);
    ASSERT_EQ(f.launches.started.size(), 2u);
    EXPECT_EQ(f.launches.started.back().second, QStringList{QStringLiteral("privacy")});
}

TEST(PermissionsPane, FollowsTheChecksWhenRefreshedOrShownAgain) {
    PaneFixture f;
    SettingsWindow* window = f.open();
    // The first showing asked one question per probed kind.
    EXPECT_EQ(f.probe->questions(), 3);

    // "Refresh" asks again, and the card follows the new answer.
    f.probe->set(PermissionKind::keyring, {Status::granted, {}});
    QPushButton* refresh = buttonIn(window, QStringLiteral("Refresh"));
    ASSERT_NE(refresh, nullptr);
    QTest::mouseClick(refresh, Qt::LeftButton);
    QWidget* keyring = cardTitled(window, QStringLiteral("System Keyring"));
    ASSERT_TRUE(eventually([&] { return textsIn(keyring).contains(QStringLiteral("On")); }));
    // Once granted, the card drops its action button.
    EXPECT_EQ(buttonIn(keyring, QStringLiteral("Open Keyring Manager")), nullptr);
    // The checks are answered one by one: the count is whole once none waits.
    ASSERT_TRUE(eventually([&] { return f.manager.pending() == 0; }));
    // Three more questions for the refresh.
    EXPECT_EQ(f.probe->questions(), 6);

    // Closing and opening again asks once more.
    window->close();
    f.probe->set(PermissionKind::inputMonitoring,
                 {Status::limited, QStringLiteral("This is a Wayland session.")});
    // Reopening keeps the Permissions tab that was shown before closing and triggers another
    // refresh.
    f.controller.open();
    window = f.controller.window();
    ASSERT_EQ(window->currentTab(), SettingsTab::permissions);
    QWidget* input = cardTitled(window, QStringLiteral("Input Monitoring"));
    // A label added to a shown card shows from the next turn of the event
    // loop: wait for the state and its reason together.
    ASSERT_TRUE(eventually([&] {
        const QStringList texts = textsIn(input);
        return texts.contains(QStringLiteral("Partly on")) &&
               texts.contains(QStringLiteral("This is a Wayland session."));
    }));
    ASSERT_TRUE(eventually([&] { return f.manager.pending() == 0; }));
    // Three more again for the reopening.
    EXPECT_EQ(f.probe->questions(), 9);
}

TEST(PermissionsPane, EveryButtonIsNamedAndReachedByTab) {
    PaneFixture f;
    SettingsWindow* window = f.open();
    // Covers every button in the window, not only the pane's; the button text in the message names
    // the one that fails.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->accessibleName().isEmpty()) << button->text().toStdString();
        EXPECT_NE(button->focusPolicy() & Qt::TabFocus, 0) << button->text().toStdString();
    }
}

// Saves the pane in a light and a dark palette into $TESK_SHOTS_DIR (at the
// scale QT_SCALE_FACTOR gives), and checks that its text follows the palette.
TEST(PermissionsPane, DrawsInTheLightAndTheDarkPalette) {
    // The application palette applies to the whole process, so it is kept here and restored after
    // both runs.
    const QPalette original = QApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x1F, 0x20, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xF0));
    dark.setColor(QPalette::Base, QColor(0x26, 0x27, 0x2B));
    dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xF0));
    dark.setColor(QPalette::Button, QColor(0x33, 0x34, 0x39));
    dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xF0));
    dark.setColor(QPalette::Highlight, QColor(0x4C, 0x7D, 0xD9));
    dark.setColor(QPalette::Link, QColor(0x7A, 0xA7, 0xFF));
    // In the light palette Text and Link keep their default values.
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xF6, 0xF6, 0xF7));
    light.setColor(QPalette::WindowText, QColor(0x1C, 0x1C, 0x1E));
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Button, QColor(0xEC, 0xEC, 0xEE));
    light.setColor(QPalette::ButtonText, QColor(0x1C, 0x1C, 0x1E));
    light.setColor(QPalette::Highlight, QColor(0x2F, 0x6F, 0xE0));

    std::vector<double> brightness;
    // The palette is set before the fixture is built, so every widget is created under it.
    for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", dark}}) {
        QApplication::setPalette(palette);
        PaneFixture f;
        SettingsWindow* window = f.open();
        window->resize(SettingsWindow::kSize);
        runEventsFor(50);  // the layouts settle on the new texts
        const QImage image = window->grab().toImage();
        const QString dir = qEnvironmentVariable("TESK_SHOTS_DIR");
        // Screenshots are written only when the directory variable is set; the file names carry
        // the palette name and the device pixel ratio.
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            image.save(QStringLiteral("%1/permissions-%2-x%3.png")
                           .arg(dir, QLatin1String(name))
                           .arg(image.devicePixelRatio()));
            // The whole pane, below the window's fold too.
            QWidget* pane = cardTitled(window, QStringLiteral("Location"))->parentWidget();
            pane->grab().save(QStringLiteral("%1/permissions-pane-%2-x%3.png")
                                  .arg(dir, QLatin1String(name))
                                  .arg(image.devicePixelRatio()));
        }
        // Sums the grey level of every seventh pixel in both directions; both palettes use the
        // same grid, so the two sums compare overall brightness.
        double sum = 0;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                sum += qGray(image.pixel(x, y));
        brightness.push_back(sum);
    }
    QApplication::setPalette(original);
    // The light grab must be more than twice as bright as the dark one.
    EXPECT_GT(brightness[0], brightness[1] * 2) << "the dark window is not darker";
}

}  // namespace
}  // namespace tesk::test
