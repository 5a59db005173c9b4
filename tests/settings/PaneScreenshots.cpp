// Saves the Widgets, Visual Layout and About panes as PNG files, in a light
// and a dark palette, to look at: settings_pane_screenshots <folder>. The
// scale comes from QT_SCALE_FACTOR; the file names carry it. The miniature
// follows the primary screen, so give the offscreen platform a real one
// (offscreen:configfile=<json> with a "screens" list).

#include "settings/SettingsController.h"
#include "settings/SettingsWindow.h"

#include "SettingsFixture.h"
#include "wallpaper/WallpaperFixture.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QScrollArea>
#include <QStyle>
#include <QStyleFactory>
#include <QTextStream>

namespace {

QPalette darkPalette() {
    QPalette p;
    const QColor window(0x2b, 0x2d, 0x33), base(0x1f, 0x21, 0x26), text(0xe8, 0xe8, 0xec);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x36, 0x38, 0x3f));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Mid, QColor(0x55, 0x58, 0x60));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x8b, 0xe0));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: settings_pane_screenshots <folder>\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));

    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        tesk::test::WallpaperFixture day;
        for (tesk::WidgetKind kind :
             {tesk::WidgetKind::desktop, tesk::WidgetKind::reminders, tesk::WidgetKind::countdowns,
              tesk::WidgetKind::quote, tesk::WidgetKind::onThisDay, tesk::WidgetKind::iss})
            day.prefs.set(kind, tesk::WidgetPlacement::off);
        day.prefs.setLayoutMode(tesk::WidgetLayoutMode::manual);
        tesk::SettingsContext context{day.prefs, day.defaults, day.state, day.bus, {}};
        context.services.describeWeather = day.describe;
        context.services.usualActiveSeconds = [] { return 4.5 * 3600; };
        tesk::SettingsController controller(context);
        controller.open();
        tesk::SettingsWindow* window = controller.window();
        for (tesk::SettingsTab tab :
             {tesk::SettingsTab::display, tesk::SettingsTab::layout, tesk::SettingsTab::about}) {
            window->showTab(tab);
            for (int i = 0; i < 20; ++i)
                QApplication::processEvents();
            const QString name =
                QStringLiteral("%1/%2-%3-x%4")
                    .arg(folder, tesk::rawValue(tab),
                         dark ? QStringLiteral("dark") : QStringLiteral("light"), scale);
            window->grab().save(name + QStringLiteral("-window.png"));
            // The whole pane, as far as it scrolls.
            for (QScrollArea* scroll : window->findChildren<QScrollArea*>()) {
                if (!scroll->isVisible())
                    continue;
                QWidget* content = scroll->widget();
                const QSize full(content->width(), content->sizeHint().height());
                content->resize(full);
                for (int i = 0; i < 20; ++i)
                    QApplication::processEvents();
                content->grab().save(name + QStringLiteral("-pane.png"));
            }
        }
    }
    return 0;
}
