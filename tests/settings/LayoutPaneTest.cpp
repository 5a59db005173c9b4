#include "settings/LayoutPane.h"
#include "settings/SegmentedControl.h"
#include "settings/WallpaperMiniature.h"
#include "settings/WidgetOrder.h"
#include "settings/WidgetOrderList.h"

#include "PaneProbe.h"
#include "SettingsFixture.h"
#include "support/Eventually.h"
#include "wallpaper/WallpaperRenderer.h"

#include "wallpaper/DisplayIdentity.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <memory>

namespace tesk::test {
namespace {

using K = WidgetKind;

const QStringList freshOrder = {QStringLiteral("appRanking"), QStringLiteral("rhythm"),
                                QStringLiteral("machine"),    QStringLiteral("progress"),
                                QStringLiteral("topApp"),     QStringLiteral("currentApp"),
                                QStringLiteral("meeting"),    QStringLiteral("sun"),
                                QStringLiteral("airQuality"), QStringLiteral("weather")};

struct LayoutPane : ::testing::Test {
    SettingsFixture fixture;
    SettingsContext context = fixture.context();
    std::unique_ptr<QWidget> pane{makeLayoutPane(context)};

    void SetUp() override {
        pane->resize(640, 1200);
        pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    }

    SegmentedControl* mode() const { return named<SegmentedControl>(pane.get(), "Layout mode"); }
    WidgetOrderList* list() const { return pane->findChild<WidgetOrderList*>(); }
    QWidget* editor() const { return pane->findChild<QWidget*>(QStringLiteral("layoutEditor")); }
    QString countText() const {
        return pane->findChild<QLabel*>(QStringLiteral("widgetCount"))->text();
    }
    QStringList listed() const { return rawValues(list()->kinds()); }
    WallpaperSources sources() const { return {fixture.state, fixture.prefs, {}, 0, {}}; }

    void chooseCustom() {
        QTest::mouseClick(mode()->segment(1), Qt::LeftButton);
        ASSERT_TRUE(editor()->isVisibleTo(pane.get()));
    }
    QPoint centreOf(int row) const { return list()->visualItemRect(list()->item(row)).center(); }
    void drag(int row, QPoint to) {
        QWidget* viewport = list()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, centreOf(row));
        const QPoint from = centreOf(row);
        // Through a few points, as a hand moves.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(viewport, from + (to - from) * step / 4);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }
};

TEST_F(LayoutPane, CustomShowsTheEditorAutoHidesItAndKeepsTheOrder) {
    EXPECT_EQ(mode()->current(), 0);
    EXPECT_FALSE(editor()->isVisibleTo(pane.get()));
    chooseCustom();
    EXPECT_EQ(fixture.prefs.layoutMode(), WidgetLayoutMode::manual);
    EXPECT_EQ(storedValue(fixture.defaults, QStringLiteral("vimo.widgets.layoutMode")),
              QJsonValue(QStringLiteral("manual")));
    EXPECT_EQ(listed(), freshOrder);
    EXPECT_EQ(countText(), QStringLiteral("10 widgets · drag to reorder"));

    fixture.prefs.setCustomOrder({QStringLiteral("sun")});
    QTest::mouseClick(mode()->segment(0), Qt::LeftButton);
    EXPECT_EQ(fixture.prefs.layoutMode(), WidgetLayoutMode::automatic);
    EXPECT_FALSE(editor()->isVisibleTo(pane.get()));
    EXPECT_EQ(fixture.prefs.customOrder(), QStringList{QStringLiteral("sun")});
}

TEST_F(LayoutPane, DraggingWeatherToTheTopStoresTheOrderAndTheWallpaperFollows) {
    chooseCustom();
    PostedNames posted(fixture.bus);
    const QRect top = list()->visualItemRect(list()->item(0));
    drag(9, QPoint(top.center().x(), top.top() + 3));

    QStringList expected = freshOrder;
    expected.move(9, 0);
    EXPECT_EQ(fixture.prefs.customOrder(), expected);
    EXPECT_EQ(storedValue(fixture.defaults, QStringLiteral("vimo.widgets.customOrder")),
              QJsonValue(QJsonArray::fromStringList(expected)));
    EXPECT_TRUE(posted.names.contains(notifications::preferencesChanged));
    EXPECT_EQ(listed(), expected);
    EXPECT_EQ(list()->currentRow(), 0);

    // Weather is drawn first; the clock stays pinned.
    const QStringList drawn = drawnIdentities(sources());
    EXPECT_EQ(drawn.first(), QStringLiteral("weather"));
    EXPECT_TRUE(drawn.contains(QStringLiteral("clock")));

    // Dropped back at the end, below the last row.
    const QRect last = list()->visualItemRect(list()->item(9));
    drag(0, QPoint(last.center().x(), last.bottom() + 8));
    EXPECT_EQ(fixture.prefs.customOrder(), freshOrder);

    // A press and release without moving orders nothing.
    const QStringList before = fixture.prefs.customOrder();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, centreOf(3));
    EXPECT_EQ(fixture.prefs.customOrder(), before);
    EXPECT_EQ(list()->currentRow(), 3);
}

TEST_F(LayoutPane, KeysAndButtonsMoveTheChosenRow) {
    chooseCustom();
    list()->setFocus();
    list()->setCurrentRow(9);
    QTest::keyClick(list(), Qt::Key_Up, Qt::AltModifier);
    QTest::keyClick(list(), Qt::Key_Up, Qt::AltModifier);
    QStringList expected = freshOrder;
    expected.move(9, 7);
    EXPECT_EQ(fixture.prefs.customOrder(), expected);
    EXPECT_EQ(list()->currentRow(), 7);

    QTest::keyClick(list(), Qt::Key_Down, Qt::AltModifier);
    expected.move(7, 8);
    EXPECT_EQ(fixture.prefs.customOrder(), expected);

    // Plain arrows only move the choice.
    QTest::keyClick(list(), Qt::Key_Up);
    EXPECT_EQ(list()->currentRow(), 7);
    EXPECT_EQ(fixture.prefs.customOrder(), expected);

    auto* up = named<QAbstractButton>(pane.get(), QStringLiteral("Move up"));
    auto* down = named<QAbstractButton>(pane.get(), QStringLiteral("Move down"));
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    QTest::mouseClick(up, Qt::LeftButton);
    expected.move(7, 6);
    EXPECT_EQ(fixture.prefs.customOrder(), expected);
    list()->setCurrentRow(0);
    EXPECT_FALSE(up->isEnabled());
    QTest::keyClick(list(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(fixture.prefs.customOrder(), expected);
    QTest::mouseClick(down, Qt::LeftButton);
    expected.move(0, 1);
    EXPECT_EQ(fixture.prefs.customOrder(), expected);
}

TEST_F(LayoutPane, ResetRestoresTheAutomaticOrderAndRemovesTheKey) {
    chooseCustom();
    list()->setCurrentRow(5);
    QTest::keyClick(list(), Qt::Key_Up, Qt::AltModifier);
    ASSERT_FALSE(fixture.prefs.customOrder().isEmpty());

    QTest::mouseClick(named<QPushButton>(pane.get(), QStringLiteral("Reset order")),
                      Qt::LeftButton);
    EXPECT_TRUE(fixture.prefs.customOrder().isEmpty());
    EXPECT_FALSE(DefaultsStore(fixture.defaults.filePath())
                     .contains(QStringLiteral("vimo.widgets.customOrder")));
    EXPECT_EQ(listed(), freshOrder);
    EXPECT_EQ(fixture.prefs.layoutMode(), WidgetLayoutMode::manual);
}

TEST_F(LayoutPane, WithNothingToArrangeTheListGivesWayToAHint) {
    chooseCustom();
    for (K kind : renderOrder())
        fixture.prefs.set(kind, kind == K::clock ? WidgetPlacement::always : WidgetPlacement::off);
    EXPECT_TRUE(list()->kinds().empty());
    EXPECT_FALSE(list()->isVisibleTo(pane.get()));
    EXPECT_EQ(countText(), QStringLiteral("0 widgets · drag to reorder"));

    // A widget turned on elsewhere shows up at once.
    fixture.prefs.set(K::weather, WidgetPlacement::always);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("weather")});
    EXPECT_EQ(countText(), QStringLiteral("1 widget · drag to reorder"));
}

TEST_F(LayoutPane, TheMiniatureIsTheWallpaperAndFollowsTheOrderAndTheSnapshot) {
    auto* miniature = pane->findChild<WallpaperMiniature*>();
    ASSERT_NE(miniature, nullptr);
    ASSERT_TRUE(eventually([&] { return miniature->redraws() > 0; }));

    // The wallpaper as it is drawn, made small.
    const auto expectedImage = [&] {
        const int pixels = qRound(miniature->drawnArea().width() * miniature->devicePixelRatioF());
        return renderWallpaper(sources(), miniature->wallpaperSize(), 1.0)
            .scaledToWidth(pixels, Qt::SmoothTransformation);
    };
    EXPECT_EQ(miniature->image(), expectedImage());

    // A new order is drawn at once.
    chooseCustom();
    list()->setCurrentRow(9);
    QTest::keyClick(list(), Qt::Key_Up, Qt::AltModifier);
    ASSERT_TRUE(eventually([&] { return miniature->image() == expectedImage(); }));

    // A burst of snapshot changes makes one drawing, a moment later.
    const int before = miniature->redraws();
    for (int minute = 0; minute < 20; ++minute)
        fixture.state.setNow(fixture.state.now().addSecs(60));
    EXPECT_EQ(miniature->redraws(), before);
    ASSERT_TRUE(eventually([&] { return miniature->redraws() > before; }));
    EXPECT_EQ(miniature->redraws(), before + 1);
    EXPECT_EQ(miniature->image(), expectedImage());
}

TEST(LayoutPaneMiniature, HasTheShapeOfTheChosenDisplay) {
    SettingsFixture fixture;
    DisplayIdentities identities(nullptr);  // without X11 a display goes by its name
    SettingsContext context = fixture.context();
    context.identities = &identities;
    std::unique_ptr<QWidget> pane{makeLayoutPane(context)};
    pane->resize(640, 1200);
    pane->show();
    auto* miniature = pane->findChild<WallpaperMiniature*>();
    ASSERT_NE(miniature, nullptr);
    // Two displays (TwoScreens.json): the main one, then the other one.
    const QSize main = QGuiApplication::primaryScreen()->size();
    QScreen* other = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            other = screen;
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->size(), main);
    EXPECT_EQ(miniature->wallpaperSize(), main);
    fixture.prefs.setDisplaySelection(DisplaySelection::screen(other->name()));
    ASSERT_TRUE(eventually([&] { return miniature->wallpaperSize() == other->size(); }));
    // A display that is not there draws as the main one.
    fixture.prefs.setDisplaySelection(DisplaySelection::screen(QStringLiteral("HDMI-9")));
    ASSERT_TRUE(eventually([&] { return miniature->wallpaperSize() == main; }));
}

}  // namespace
}  // namespace tesk::test
