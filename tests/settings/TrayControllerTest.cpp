#include "settings/TrayController.h"
#include "settings/TrayIcon.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QSystemTrayIcon>

namespace tesk::test {
namespace {

TEST(TrayController, TheMenuReadsAsOnTheDesktopWithItsShortcuts) {
    TrayController tray({});
    struct Row {
        QString text;  // empty: a separator
        bool enabled;
        QString shortcut;
    };
    const Row expected[] = {
        {QStringLiteral("Tesk"), false, {}},
        {{}, false, {}},
        {QStringLiteral("Settings & Permissions\u2026"), true, QStringLiteral("Ctrl+,")},
        {QStringLiteral("Check for Updates\u2026"), true, {}},
        {{}, false, {}},
        {QStringLiteral("Everything stays on your computer"), false, {}},
        {{}, false, {}},
        {QStringLiteral("Quit Tesk"), true, QStringLiteral("Ctrl+Q")},
    };
    const QList<QAction*> actions = tray.menu()->actions();
    ASSERT_EQ(actions.size(), std::size(expected));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        const Row& row = expected[i];
        EXPECT_EQ(actions[i]->isSeparator(), row.text.isEmpty());
        if (row.text.isEmpty())
            continue;
        EXPECT_EQ(actions[i]->text(), row.text);
        EXPECT_EQ(actions[i]->isEnabled(), row.enabled);
        EXPECT_EQ(actions[i]->shortcut().toString(QKeySequence::PortableText), row.shortcut);
        if (!row.shortcut.isEmpty()) {
            EXPECT_TRUE(actions[i]->isShortcutVisibleInContextMenu());
        }
    }
    EXPECT_EQ(tray.icon()->contextMenu(), tray.menu());
    EXPECT_EQ(tray.icon()->toolTip(), QStringLiteral("Tesk"));
}

TEST(TrayController, ItemsAndALeftClickRunTheirCommands) {
    QStringList ran;
    TrayController tray({[&] { ran << QStringLiteral("settings"); },
                         [&] { ran << QStringLiteral("updates"); },
                         [&] { ran << QStringLiteral("quit"); }});
    tray.settingsAction()->trigger();
    tray.updatesAction()->trigger();
    tray.quitAction()->trigger();
    // The left click opens the settings; the right click only shows the menu.
    emit tray.icon()->activated(QSystemTrayIcon::Trigger);
    emit tray.icon()->activated(QSystemTrayIcon::Context);
    emit tray.icon()->activated(QSystemTrayIcon::MiddleClick);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("settings"), QStringLiteral("updates"),
                                QStringLiteral("quit"), QStringLiteral("settings")}));
}

// The share of a pixel's coverage that is neither empty nor full: the blur.
double blurOf(const QImage& image) {
    int partial = 0;
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            if (alpha > 0)
                ++inked;
            if (alpha > 40 && alpha < 215)
                ++partial;
        }
    return inked ? double(partial) / inked : 1.0;
}

TEST(TrayIcon, DrawnCrispInOneInkThatFollowsThePanel) {
    for (int side : {16, 22, 24, 32, 48}) {
        SCOPED_TRACE(side);
        const QImage onDark = drawTrayImage(side, true);
        const QImage onLight = drawTrayImage(side, false);
        ASSERT_EQ(onDark.size(), QSize(side, side));
        // Inked, with room at the edges, and mostly solid pixels.
        int inked = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                inked += qAlpha(onDark.pixel(x, y)) > 0;
        EXPECT_GT(inked, side * side / 10);
        EXPECT_LT(blurOf(onDark), 0.6);
        EXPECT_EQ(qAlpha(onDark.pixel(0, 0)), 0);
        // Light ink on a dark panel, dark ink on a light one.
        const QPoint centreTop(side / 2, int(side * 0.11 + 0.5));
        const QColor light = onDark.pixelColor(centreTop);
        const QColor dark = onLight.pixelColor(centreTop);
        ASSERT_GT(light.alpha(), 0);
        EXPECT_GT(light.lightness(), 200);
        EXPECT_LT(dark.lightness(), 60);
    }
    // $TESK_SHOTS_DIR gets every size on a dark and a light panel, 8 times enlarged.
    const QString dir = qEnvironmentVariable("TESK_SHOTS_DIR");
    if (!dir.isEmpty()) {
        QImage strip(8 * (16 + 22 + 24 + 32 + 48 + 5 * 8), 8 * 2 * 56, QImage::Format_RGB32);
        QPainter painter(&strip);
        for (int row : {0, 1}) {
            const bool dark = row == 0;
            painter.fillRect(0, row * 8 * 56, strip.width(), 8 * 56,
                             dark ? QColor(0x2B, 0x2D, 0x33) : QColor(0xE8, 0xE8, 0xEA));
            int x = 8;
            for (int side : {16, 22, 24, 32, 48}) {
                painter.drawImage(QRect(x * 8, (row * 56 + 4) * 8, side * 8, side * 8),
                                  drawTrayImage(side, dark));
                x += side + 8;
            }
        }
        painter.end();
        strip.save(dir + QStringLiteral("/tray-icon-sizes.png"));
    }
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    EXPECT_TRUE(isDarkPalette(palette));
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    EXPECT_FALSE(isDarkPalette(palette));
    EXPECT_FALSE(trayIcon(true).isNull());
}

}  // namespace
}  // namespace tesk::test
