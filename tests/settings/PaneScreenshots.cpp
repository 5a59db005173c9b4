// Saves pictures of the panes for people to look at: set TESK_SHOTS_DIR (and
// QT_SCALE_FACTOR=2 for the doubled scale) and run this case.

#include "settings/GeneralPane.h"
#include "settings/PetPane.h"
#include "wallpaper/SpacesManager.h"

#include "SettingsFixture.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

namespace tesk::test {
namespace {

class ThreeDesktops final : public WorkspaceSource {
public:
    std::optional<WorkspaceInfo> workspaces() const override { return WorkspaceInfo{3, 0}; }
};

QPalette darkPalette() {
    QPalette p;
    const QColor window(0x1E, 0x1F, 0x24), text(0xE6, 0xE6, 0xEA), base(0x27, 0x28, 0x2E);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x30, 0x31, 0x38));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x4C, 0x8D, 0xFF));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x45, 0x46, 0x4E));
    p.setColor(QPalette::Midlight, QColor(0x3A, 0x3B, 0x42));
    p.setColor(QPalette::Mid, QColor(0x50, 0x51, 0x5A));
    p.setColor(QPalette::Dark, QColor(0x14, 0x14, 0x18));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x8B, 0x94));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x70, 0x71, 0x78));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x71, 0x78));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x70, 0x71, 0x78));
    return p;
}

TEST(PaneScreenshots, GeneralAndPet) {
    const QString dir = qEnvironmentVariable("TESK_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set TESK_SHOTS_DIR to save the pictures";
    QDir().mkpath(dir);
    const QString scale = QStringLiteral("%1x").arg(qApp->devicePixelRatio());
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : qApp->style()->standardPalette());
        SettingsFixture f;
        ThreeDesktops workspaces;
        SpacesManager spaces(workspaces);
        SettingsContext context = f.context();
        context.spaces = &spaces;
        context.services.launchAtLogin = [] { return true; };
        context.services.readDesktopIcons = [] { return DesktopIconsState{true, false, {}}; };
        context.services.locationStatus = [] {
            return LocationStatus{QStringLiteral("Lisbon, Portugal"), std::nullopt};
        };
        f.prefs.setCountdowns({{QUuid::createUuid(), QStringLiteral("Launch"),
                                f.state.now().addDays(12), CountdownRecurrence::none},
                               {QUuid::createUuid(), QStringLiteral("Mum's birthday"),
                                f.state.now().addDays(40), CountdownRecurrence::yearly}});
        f.prefs.setDesktopSelection(DesktopSelection::of({1, 3}));
        const std::pair<const char*, QWidget*> panes[] = {
            {"general", makeGeneralPane(context)},
            {"pet", makePetPane(context)},
        };
        for (const auto& [name, pane] : panes) {
            QWidget frame;
            auto* layout = new QVBoxLayout(&frame);
            layout->setContentsMargins(22, 22, 22, 22);
            layout->addWidget(pane);
            // As wide as the settings window's pane area, as tall as it needs.
            const int width = 880 - 190 - 1;
            frame.resize(width, layout->heightForWidth(width));
            frame.show();
            eventually([&] { return frame.isVisible(); }, 1000);
            runEventsFor(100);
            const QPixmap shot = frame.grab();
            ASSERT_FALSE(shot.isNull());
            const QString file =
                QStringLiteral("%1/%2-%3-%4.png")
                    .arg(dir, QLatin1String(name),
                         dark ? QStringLiteral("dark") : QStringLiteral("light"), scale);
            EXPECT_TRUE(shot.save(file)) << file.toStdString();
        }
    }
}

}  // namespace
}  // namespace tesk::test
