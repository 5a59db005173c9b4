// The picture of desktops whose programs are not run here: pcmanfm's
// options and settings files, and the scripts Plasma is given.

#include "PlasmaShellStandIn.h"
#include "platform/PcmanfmPicture.h"
#include "platform/PlasmaPicture.h"

#include "support/Files.h"
#include "support/SessionBus.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <future>

namespace tesk {
namespace {

class RecordingTools : public ToolRunner {
public:
    ToolRun run(const QString& program, const QStringList& arguments) override {
        calls << (QStringList{program} + arguments);
        return {true, exitCode, {}};
    }
    QList<QStringList> calls;
    int exitCode = 0;
};

TEST(PcmanfmPictureTest, SetsThePictureThroughTheRunningProgramsOptions) {
    const struct {
        PcmanfmPicture::Program program;
        const char* name;
    } cases[] = {{PcmanfmPicture::Program::pcmanfm, "pcmanfm"},
                 {PcmanfmPicture::Program::pcmanfmQt, "pcmanfm-qt"}};
    for (const auto& c : cases) {
        RecordingTools tools;
        test::TempDir config;
        PcmanfmPicture picture(tools, config.path(), c.program);
        const QString path = QStringLiteral("/tmp/it's a \"picture\" é.png");

        EXPECT_TRUE(picture.set(QStringLiteral("eDP-1"), path).done());
        ASSERT_EQ(tools.calls.size(), 1);
        EXPECT_EQ(tools.calls[0], (QStringList{QString::fromLatin1(c.name),
                                               QStringLiteral("--set-wallpaper=") + path,
                                               QStringLiteral("--wallpaper-mode=stretch")}));

        tools.exitCode = 1;
        const PictureChange refused = picture.set(QStringLiteral("eDP-1"), path);
        EXPECT_EQ(refused.outcome, PictureChange::Outcome::failed);
        EXPECT_FALSE(refused.message.isEmpty());
    }
}

TEST(PcmanfmPictureTest, ReadsThePictureFromTheProfilesSettings) {
    const struct {
        PcmanfmPicture::Program program;
        const char* file;
        QByteArray contents;
        std::optional<QString> picture;
    } cases[] = {
        {PcmanfmPicture::Program::pcmanfm, "pcmanfm/LXDE/desktop-items-0.conf",
         "[*]\nwallpaper_mode=stretch\nwallpaper=/home/sam/My Pictures/été.jpg\n",
         QStringLiteral("/home/sam/My Pictures/été.jpg")},
        {PcmanfmPicture::Program::pcmanfm, "pcmanfm/default/desktop-items-0.conf",
         "[other]\nwallpaper=/no.jpg\n[*]\nwallpaper=\\s/lead\\\\back.jpg\n",
         QStringLiteral(" /lead\\back.jpg")},
        {PcmanfmPicture::Program::pcmanfm, "pcmanfm/LXDE/desktop-items-0.conf", "[*]\n",
         std::nullopt},
        {PcmanfmPicture::Program::pcmanfmQt, "pcmanfm-qt/lxqt/settings.conf",
         "[Desktop]\nWallpaperMode=stretch\nWallpaper=/home/sam/a b.png\n",
         QStringLiteral("/home/sam/a b.png")},
        {PcmanfmPicture::Program::pcmanfmQt, "pcmanfm-qt/default/settings.conf",
         "[Desktop]\nWallpaper=\"/home/sam/x, y.png\"\n", QStringLiteral("/home/sam/x, y.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents.toStdString());
        RecordingTools tools;
        test::TempDir config;
        ASSERT_TRUE(test::writeFile(config.file(QString::fromLatin1(c.file)), c.contents));
        PcmanfmPicture picture(tools, config.path(), c.program);
        EXPECT_EQ(picture.current({}), c.picture);
        EXPECT_FALSE(picture.perOutput());
    }
}

TEST(PcmanfmPictureTest, TheDesktopsProfileComesBeforeTheDefaultOne) {
    RecordingTools tools;
    test::TempDir config;
    for (const char* profile : {"LXDE", "default"}) {
        ASSERT_TRUE(test::writeFile(
            config.file(
                QStringLiteral("pcmanfm/%1/desktop-items-0.conf").arg(QLatin1String(profile))),
            QByteArray("[*]\nwallpaper=/") + profile + ".jpg\n"));
    }
    EXPECT_EQ(PcmanfmPicture(tools, config.path()).current({}), QStringLiteral("/LXDE.jpg"));
}

// The string literal the script starts with, as JSON reads it: a JavaScript
// literal in the JSON subset reads the same in both.
std::optional<QString> literalOf(const QString& script) {
    const QString firstLine = script.section(QLatin1Char('\n'), 0, 0);
    const QString prefix = QStringLiteral("var uri = ");
    if (!firstLine.startsWith(prefix) || !firstLine.endsWith(QLatin1Char(';')))
        return std::nullopt;
    const QString literal = firstLine.mid(prefix.size(), firstLine.size() - prefix.size() - 1);
    QJsonParseError error{};
    const QJsonDocument parsed =
        QJsonDocument::fromJson((QLatin1Char('[') + literal + QLatin1Char(']')).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || parsed.array().size() != 1)
        return std::nullopt;
    return parsed.array()[0].toString();
}

TEST(PlasmaPictureTest, APathCannotBreakOutOfTheScriptsString) {
    const QString plain = plasmaSetPictureScript(1, QStringLiteral("/tmp/plain.png"));
    const QString rest = plain.section(QLatin1Char('\n'), 1);
    EXPECT_TRUE(rest.contains(QStringLiteral("d.screen !== 1")));
    const QString awkward[] = {
        QStringLiteral("/tmp/\"; desktops().forEach(d => d.remove()); \".png"),
        QStringLiteral("/tmp/back\\slash\\\".png"),
        QStringLiteral("/tmp/it's été.png"),
        QStringLiteral("/tmp/line\nbreak\r\u2028\u2029.png"),
        QStringLiteral("/tmp/100% #1 %1 %2 %0A.png"),
    };
    for (const QString& path : awkward) {
        SCOPED_TRACE(path.toStdString());
        const QString script = plasmaSetPictureScript(1, path);
        // Only the literal differs, and it holds the picture's file URI.
        EXPECT_EQ(script.section(QLatin1Char('\n'), 1), rest);
        const std::optional<QString> uri = literalOf(script);
        ASSERT_TRUE(uri.has_value()) << script.toStdString();
        EXPECT_TRUE(uri->startsWith(QStringLiteral("file:///tmp/")));
        EXPECT_EQ(QUrl(*uri).toLocalFile(), path);
    }
}

TEST(PlasmaPictureTest, WithoutPlasmaRunningThePictureIsNotSupported) {
    test::SessionBus bus;
    ASSERT_TRUE(bus.isReady()) << bus.lastError().toStdString();
    PlasmaPicture picture(bus.connection(), [] { return QStringList{QStringLiteral("eDP-1")}; });

    EXPECT_TRUE(picture.perOutput());
    const PictureChange change = picture.set(QStringLiteral("eDP-1"), QStringLiteral("/a.png"));
    EXPECT_EQ(change.outcome, PictureChange::Outcome::notSupported);
    EXPECT_FALSE(change.message.isEmpty());
    EXPECT_EQ(picture.current(QStringLiteral("eDP-1")), std::nullopt);
}

// Plasma's scripting, run in a JavaScript engine: each screen's desktop
// gets Tesk's picture, the user's comes back with its plugin, and a path of
// any shape arrives whole.
TEST(PlasmaPictureTest, TheScriptsSetReadAndGiveBackEachScreensPicture) {
    test::SessionBus bus;
    ASSERT_TRUE(bus.isReady()) << bus.lastError().toStdString();
    test::PlasmaShellStandIn plasma(
        QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                      QStringLiteral("plasmashell")),
        2);
    ASSERT_TRUE(plasma.isRegistered());
    plasma.evaluate(
        QStringLiteral("var d = desktops()[1]; d.wallpaperPlugin = 'org.kde.image';"
                       "d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];"
                       "d.writeConfig('Image', 'file:///home/sam/sea.jpg');"));
    PlasmaPicture picture(bus.connection(), [] {
        return QStringList{QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")};
    });
    // The calls block on the bus: off this thread, whose loop answers them.
    const auto offThread = [](auto call) {
        auto result = std::async(std::launch::async, call);
        while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return result.get();
    };

    const auto users = offThread([&] { return picture.saved(QStringLiteral("HDMI-1")); });
    ASSERT_TRUE(users);
    EXPECT_EQ(users->path, QStringLiteral("/home/sam/sea.jpg"));
    const QString awkward = QStringLiteral("/tmp/it's \"quoted\" été\n%0A.png");
    for (const QString& output : {QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")}) {
        EXPECT_TRUE(offThread([&] { return picture.set(output, awkward); }).done());
        EXPECT_EQ(offThread([&] { return picture.current(output); }), awkward);
    }
    EXPECT_TRUE(
        offThread([&] { return picture.restore(QStringLiteral("HDMI-1"), *users); }).done());
    EXPECT_EQ(offThread([&] { return picture.current(QStringLiteral("HDMI-1")); }),
              QStringLiteral("/home/sam/sea.jpg"));
    EXPECT_EQ(offThread([&] { return picture.current(QStringLiteral("eDP-1")); }), awkward);
}

}  // namespace
}  // namespace tesk
