#include "settings/SegmentedControl.h"
#include "settings/WidgetsPane.h"

#include "PaneProbe.h"
#include "SettingsFixture.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QTest>
#include <memory>

namespace tesk::test {
namespace {

struct WidgetsPane : ::testing::Test {
    SettingsFixture fixture;
    SettingsContext context = fixture.context();
    IntegrationFacts facts;
    std::unique_ptr<QWidget> pane;

    void SetUp() override {
        context.services.integrationFacts = [this] { return facts; };
        pane.reset(makeWidgetsPane(context));
        pane->resize(640, 900);
        pane->show();
    }

    QWidget* row(WidgetKind kind) const {
        return pane->findChild<QWidget*>(QStringLiteral("widgetRow.") + rawValue(kind));
    }
    SegmentedControl* placement(WidgetKind kind) const {
        return named<SegmentedControl>(row(kind), title(kind));
    }
    SegmentedControl* size(WidgetKind kind) const {
        return named<SegmentedControl>(row(kind), title(kind) + QStringLiteral(" size"));
    }
    bool noteShown(WidgetKind kind) const {
        const auto* note = row(kind)->findChild<QLabel*>(QStringLiteral("connectionNote"));
        return note && note->isVisibleTo(pane.get());
    }
    WallpaperSources sources() const { return {fixture.state, fixture.prefs, facts, 0, {}}; }
};

TEST_F(WidgetsPane, ListsEverySectionsWidgetsInTheCatalogsOrder) {
    std::vector<QString> expected;
    for (const WidgetSection& section : settingsSections())
        for (WidgetKind kind : section.kinds)
            expected.push_back(QStringLiteral("widgetRow.") + rawValue(kind));
    std::vector<QString> rows;
    for (const QWidget* child : pane->findChildren<QWidget*>())
        if (child->objectName().startsWith(QStringLiteral("widgetRow.")))
            rows.push_back(child->objectName());
    EXPECT_EQ(rows, expected);
    QStringList texts;
    for (const QLabel* label : pane->findChildren<QLabel*>())
        texts << label->text();
    for (const WidgetSection& section : settingsSections()) {
        EXPECT_TRUE(texts.contains(section.title)) << section.title.toStdString();
        EXPECT_TRUE(texts.contains(section.subtitle)) << section.subtitle.toStdString();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Your computer and connected devices")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Reminders")));
    EXPECT_EQ(row(WidgetKind::githubGraph), nullptr);
    EXPECT_EQ(row(WidgetKind::nasa), nullptr);
}

TEST_F(WidgetsPane, HidingAWidgetStoresItAnnouncesItAndTakesItOffTheWallpaper) {
    ASSERT_TRUE(drawnIdentities(sources()).contains(QStringLiteral("weather")));
    PostedNames posted(fixture.bus);

    SegmentedControl* weather = placement(WidgetKind::weather);
    ASSERT_NE(weather, nullptr);
    EXPECT_EQ(weather->current(), 1);
    QTest::mouseClick(weather->segment(0), Qt::LeftButton);

    EXPECT_EQ(fixture.prefs.placement(WidgetKind::weather), WidgetPlacement::off);
    EXPECT_EQ(storedValue(fixture.defaults, QStringLiteral("vimo.widgets.placements"))
                  .toObject()
                  .value(QStringLiteral("weather")),
              QJsonValue(QStringLiteral("off")));
    EXPECT_TRUE(posted.names.contains(notifications::preferencesChanged));
    EXPECT_FALSE(drawnIdentities(sources()).contains(QStringLiteral("weather")));
    EXPECT_EQ(weather->current(), 0);

    // And back on, by keyboard: Tab to the segment, Space chooses it.
    weather->segment(1)->setFocus();
    QTest::keyClick(weather->segment(1), Qt::Key_Space);
    EXPECT_EQ(fixture.prefs.placement(WidgetKind::weather), WidgetPlacement::always);
    EXPECT_TRUE(drawnIdentities(sources()).contains(QStringLiteral("weather")));
}

TEST_F(WidgetsPane, TheSizePickerShowsOnlyWhileShownAndKeepsTheStoredSize) {
    SegmentedControl* rhythmSize = size(WidgetKind::rhythm);
    ASSERT_NE(rhythmSize, nullptr);
    EXPECT_EQ(rhythmSize->current(), int(WidgetSizeOption::small));
    EXPECT_EQ(rhythmSize->segment(2)->accessibleName(), QStringLiteral("Large"));
    EXPECT_EQ(rhythmSize->toolTip(), QStringLiteral("Display size: Small, Medium or Large"));
    QTest::mouseClick(rhythmSize->segment(2), Qt::LeftButton);
    EXPECT_EQ(fixture.prefs.size(WidgetKind::rhythm), WidgetSizeOption::large);

    QTest::mouseClick(placement(WidgetKind::rhythm)->segment(0), Qt::LeftButton);
    EXPECT_FALSE(rhythmSize->isVisibleTo(pane.get()));
    QTest::mouseClick(placement(WidgetKind::rhythm)->segment(1), Qt::LeftButton);
    EXPECT_TRUE(rhythmSize->isVisibleTo(pane.get()));
    EXPECT_EQ(rhythmSize->current(), int(WidgetSizeOption::large));

    // Compact cards have no size at all.
    for (WidgetKind kind : {WidgetKind::trustmrr, WidgetKind::ahrefs, WidgetKind::polar})
        EXPECT_EQ(size(kind), nullptr) << rawValue(kind).toStdString();
}

TEST_F(WidgetsPane, ConnectionNotesFollowThePlacementAndTheIntegrations) {
    // Shown with no ready GitHub connection: the note; hidden: none.
    EXPECT_TRUE(noteShown(WidgetKind::github));
    EXPECT_TRUE(noteShown(WidgetKind::revenue));
    EXPECT_FALSE(noteShown(WidgetKind::weather));
    QTest::mouseClick(placement(WidgetKind::github)->segment(0), Qt::LeftButton);
    EXPECT_FALSE(noteShown(WidgetKind::github));
    QTest::mouseClick(placement(WidgetKind::github)->segment(1), Qt::LeftButton);
    EXPECT_TRUE(noteShown(WidgetKind::github));

    // A connection made ready elsewhere is seen as soon as it is announced.
    facts.readyProviders = {QStringLiteral("github"), QStringLiteral("stripe")};
    fixture.bus.post(notifications::integrationsChanged);
    EXPECT_FALSE(noteShown(WidgetKind::github));
    EXPECT_FALSE(noteShown(WidgetKind::revenue));
    EXPECT_TRUE(noteShown(WidgetKind::rss));

    // The quote's note follows the quote switch.
    EXPECT_FALSE(noteShown(WidgetKind::quote));
    facts.quoteEnabled = false;
    fixture.bus.post(notifications::integrationsChanged);
    EXPECT_TRUE(noteShown(WidgetKind::quote));
}

}  // namespace
}  // namespace tesk::test
