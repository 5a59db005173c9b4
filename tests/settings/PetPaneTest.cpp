/*
 * Checks that the pet settings pane's switch, kind cards, size choice and display card each write
 * the pet's own preferences and defaults keys. PetPaneFixture builds the pane from the shared
 * settings context, shows it, and collects the names posted on the notification bus. Controls are
 * found by accessible name and clicked as a user would click them.
 */
#include "pet/PetPortraitView.h"
#include "settings/PetPane.h"
#include "settings/SelectionCards.h"
#include "settings/SettingsControls.h"

#include "SettingsFixture.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCheckBox>
#include <QTest>

#include <memory>

namespace tesk::test {
namespace {

// Returns the first descendant of type T with that accessible name, or null after recording a
// non-fatal failure, so callers still have to check the result.
template <typename T>
T* named(QWidget* root, const QString& name) {
    for (T* widget : root->findChildren<T*>())
        if (widget->accessibleName() == name)
            return widget;
    ADD_FAILURE() << "no control named " << name.toStdString();
    return nullptr;
}

// The assertion returns only from click, not from the calling test. The press lands 6 pixels in
// from the left edge, at mid-height.
void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

struct PetPaneFixture : SettingsFixture {
    // ctx is set before the body runs, so makePetPane receives a complete context; receiver ends
    // the bus connection when the fixture is destroyed.
    PetPaneFixture() : ctx(context()) {
        QObject::connect(&bus, &NotificationBus::posted, &receiver,
                         [this](const QString& name) { posted << name; });
        pane.reset(makePetPane(ctx));
        pane->resize(640, 1400);
        pane->show();
    }
    SettingsContext ctx;
    QObject receiver;
    QStringList posted;
    std::unique_ptr<QWidget> pane;
};

TEST(PetPane, TheSwitchTurnsThePetOnAndCountsIt) {
    PetPaneFixture f;
    auto* toggle = named<QCheckBox>(f.pane.get(), QStringLiteral("Show a pet on the wallpaper"));
    click(toggle);
    EXPECT_TRUE(f.prefs.petEnabled());
    EXPECT_EQ(f.defaults.boolValue(QStringLiteral("vimo.pet.enabled")), true);
    click(toggle);
    EXPECT_FALSE(f.prefs.petEnabled());
    using Event = std::pair<QString, QMap<QString, QString>>;
    // Each click records one pet_toggled event carrying the new state.
    EXPECT_EQ(f.events, (std::vector<Event>{
                            {QStringLiteral("pet_toggled"), {{"enabled", "yes"}}},
                            {QStringLiteral("pet_toggled"), {{"enabled", "no"}}},
                        }));
}

TEST(PetPane, ChoosingAKindMovesTheAnimationToItsCard) {
    PetPaneFixture f;
    auto* cat = named<PetChoiceCard>(f.pane.get(), QStringLiteral("Cat"));
    auto* dog = named<PetChoiceCard>(f.pane.get(), QStringLiteral("Dog"));
    ASSERT_TRUE(cat && dog);
    // Cat is the kind chosen at first, and only the chosen card's portrait animates.
    EXPECT_TRUE(cat->isChecked());
    EXPECT_TRUE(cat->portrait()->isAnimated());
    EXPECT_FALSE(dog->portrait()->isAnimated());
    click(dog);
    EXPECT_EQ(f.prefs.petKind(), PetKind::dog);
    EXPECT_EQ(f.defaults.stringValue(QStringLiteral("vimo.pet.kind")), QStringLiteral("dog"));
    EXPECT_TRUE(dog->isChecked());
    EXPECT_TRUE(dog->portrait()->isAnimated());
    EXPECT_FALSE(cat->isChecked());
    EXPECT_FALSE(cat->portrait()->isAnimated());
}

TEST(PetPane, SizeAndDisplaysWriteThePetsOwnChoices) {
    PetPaneFixture f;
    click(named<QAbstractButton>(f.pane.get(), QStringLiteral("large")));
    EXPECT_EQ(f.prefs.petSize(), PetSize::large);
    EXPECT_EQ(f.defaults.stringValue(QStringLiteral("vimo.pet.size")), QStringLiteral("large"));

    auto* displays = f.pane->findChild<DisplaysCard*>();
    ASSERT_NE(displays, nullptr);
    ASSERT_FALSE(displays->rows().empty());
    // Cleared so that only the notifications from the choice below are compared.
    f.posted.clear();
    displays->choose(displays->rows().front().id);
    EXPECT_EQ(f.prefs.petDisplaySelection(), DisplaySelection::screen(displays->rows().front().id));
    // Choosing a screen for the pet leaves the general display selection at all and posts only the
    // pet's notification.
    EXPECT_TRUE(f.prefs.displaySelection().isAll());
    EXPECT_EQ(f.posted, QStringList{notifications::petDisplaySelectionChanged});
    // Without desktops published the desktops card stays out of the way.
    EXPECT_TRUE(f.pane->findChild<DesktopsCard*>()->isHidden());
}

}  // namespace
}  // namespace tesk::test
