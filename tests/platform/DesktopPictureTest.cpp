// The desktop picture set and read through the desktops' real settings
// services: xfconfd, and gsettings against dconf, both on a private session
// bus, with the desktops' schemas written for the test.

#include "platform/DesktopPicture.h"
#include "platform/GSettingsPicture.h"
#include "platform/GVariantText.h"
#include "platform/PcmanfmPicture.h"
#include "platform/XfcePicture.h"

#include "support/Files.h"
#include "support/SessionBus.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <functional>
#include <memory>

namespace tesk {
namespace {

// The bus starts xfconfd from this file.
const QString kXfconfService = QStringLiteral("/usr/share/dbus-1/services/org.xfce.Xfconf.service");

// The keys Tesk uses, as the desktops declare them.
const char* const kSchemas = R"(<schemalist>
  <enum id="tesk.test.options">
    <value nick="none" value="0"/><value nick="wallpaper" value="1"/>
    <value nick="centered" value="2"/><value nick="scaled" value="3"/>
    <value nick="stretched" value="4"/><value nick="zoom" value="5"/>
    <value nick="spanned" value="6"/>
  </enum>
  <schema id="org.gnome.desktop.background" path="/org/gnome/desktop/background/">
    <key name="picture-uri" type="s"><default>'file:///usr/share/backgrounds/a.png'</default></key>
    <key name="picture-uri-dark" type="s"><default>'file:///usr/share/backgrounds/b.png'</default></key>
    <key name="picture-options" enum="tesk.test.options"><default>'zoom'</default></key>
  </schema>
  <schema id="org.mate.background" path="/org/mate/desktop/background/">
    <key name="picture-filename" type="s"><default>''</default></key>
    <key name="picture-options" enum="tesk.test.options"><default>'zoom'</default></key>
  </schema>
  <schema id="org.cinnamon.desktop.background" path="/org/cinnamon/desktop/background/">
    <key name="picture-uri" type="s"><default>''</default></key>
    <key name="picture-options" enum="tesk.test.options"><default>'zoom'</default></key>
  </schema>
</schemalist>
)";

// Paths as users name their folders and files.
const QString kAwkwardPaths[] = {
    QStringLiteral("/home/sam/My Pictures/sea side.png"),
    QStringLiteral("/tmp/it's \"quoted\".png"),
    QStringLiteral("/tmp/back\\slash\\n and \\' too.png"),
    QStringLiteral("/tmp/été/日本語 ü.png"),
    QStringLiteral("/tmp/100% #1 %2 ?&=+.png"),
    QStringLiteral("/tmp/x; touch $(id) `id`.png"),
    QStringLiteral("/tmp/two\nlines\t.png"),
};

// Runs a tool to its end and gives its output; fails the test when it fails.
QString tool(const QString& program, const QStringList& arguments) {
    // Each call gets a fresh runner with a limit of 10000; succeeded is checked with EXPECT, so a
    // failing tool fails the test but the function still returns outputValue of the run.
    const ToolRun run = ProcessToolRunner(10000).run(program, arguments);
    EXPECT_TRUE(run.succeeded()) << program.toStdString() << " "
                                 << arguments.join(QLatin1Char(' ')).toStdString();
    return outputValue(run);
}

// Prefixes every query with the xfce4-desktop channel.
QString xfconf(const QStringList& arguments) {
    return tool(QStringLiteral("xfconf-query"),
                QStringList{QStringLiteral("-c"), QStringLiteral("xfce4-desktop")} + arguments);
}

// Builds one last-image property; for example, monitor Virtual1 and workspace 1 give
// /backdrop/screen0/monitorVirtual1/workspace1/last-image.
QString xfceImage(const QString& monitor, int workspace) {
    return QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/last-image")
        .arg(monitor, QString::number(workspace));
}

// -n creates the property if it is missing and -t string gives it a type, so seeding works on an
// empty channel.
void seedXfce(const QString& property, const QString& value) {
    xfconf({QStringLiteral("-p"), property, QStringLiteral("-n"), QStringLiteral("-t"),
            QStringLiteral("string"), QStringLiteral("-s"), value});
}

// Returns gsettings' printed form with its quotes, so comparisons use text such as 'spanned' with
// the single quotes included.
QString gsettings(const QString& schema, const QString& key) {
    return tool(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
}

// Each test gets a new schema directory and a private session bus whose environment points
// gsettings at that directory and at the dconf backend; members are built in declaration order, so
// schemas exists before bus reads its path.
class DesktopPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT in SetUp stops the test when the bus or xfconf is missing, instead of running
        // checks against nothing.
        ASSERT_TRUE(bus.isReady()) << bus.lastError().toStdString();
        ASSERT_TRUE(QFile::exists(kXfconfService)) << "xfconf is not installed";
        ASSERT_TRUE(
            test::writeFile(schemas.file(QStringLiteral("tesk-test.gschema.xml")), kSchemas));
        // Compiles the written XML inside the same directory, where gsettings finds it through
        // GSETTINGS_SCHEMA_DIR.
        tool(QStringLiteral("glib-compile-schemas"), {schemas.path()});
    }

    test::TempDir schemas;
    test::SessionBus bus{
        {{"GSETTINGS_SCHEMA_DIR", schemas.path()}, {"GSETTINGS_BACKEND", QStringLiteral("dconf")}}};
    // Default-constructed runner handed to the gsettings backends under test.
    ProcessToolRunner runner;
};

// Reads one last-image value straight through xfconf-query, independently of XfcePicture.
QString xfceValue(const QString& monitor, int workspace) {
    return xfconf({QStringLiteral("-p"), xfceImage(monitor, workspace)});
}

// Seeds two workspaces of Virtual1 and one of Virtual2; set must write both Virtual1 workspaces
// and leave Virtual2 alone, and restore must put each workspace's own picture back, not only the
// first one.
TEST_F(DesktopPictureTest, XfceSetsEveryWorkspaceOfTheOutputAndGivesEachItsOwnBack) {
    const QString output = QStringLiteral("Virtual1");
    seedXfce(xfceImage(output, 0), QStringLiteral("/home/sam/first.jpg"));
    seedXfce(xfceImage(output, 1), QStringLiteral("/home/sam/second.jpg"));
    seedXfce(xfceImage(QStringLiteral("Virtual2"), 0), QStringLiteral("/home/sam/other.jpg"));
    XfcePicture picture(bus.connection());

    EXPECT_TRUE(picture.perOutput());
    EXPECT_EQ(picture.current(output), QStringLiteral("/home/sam/first.jpg"));
    // Taken before set, because restore needs the state from before any change.
    const std::optional<SavedPicture> users = picture.saved(output);
    ASSERT_TRUE(users.has_value());
    EXPECT_EQ(users->path, QStringLiteral("/home/sam/first.jpg"));

    EXPECT_TRUE(picture.set(output, QStringLiteral("/tmp/tesk.png")).done());
    EXPECT_EQ(xfceValue(output, 0), QStringLiteral("/tmp/tesk.png"));
    EXPECT_EQ(xfceValue(output, 1), QStringLiteral("/tmp/tesk.png"));
    EXPECT_EQ(xfceValue(QStringLiteral("Virtual2"), 0), QStringLiteral("/home/sam/other.jpg"));

    EXPECT_TRUE(picture.restore(output, *users).done());
    EXPECT_EQ(xfceValue(output, 0), QStringLiteral("/home/sam/first.jpg"));
    EXPECT_EQ(xfceValue(output, 1), QStringLiteral("/home/sam/second.jpg"));
}

TEST_F(DesktopPictureTest, XfceFindsNumberedMonitors) {
    seedXfce(xfceImage(QStringLiteral("1"), 0), QStringLiteral("/home/sam/old.jpg"));
    // The second argument lists the outputs in order; the seeded monitor named 1 is HDMI-1's
    // position in that list counted from zero, so the picture is looked up by number.
    XfcePicture picture(bus.connection(), [] {
        return QStringList{QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")};
    });

    EXPECT_EQ(picture.current(QStringLiteral("HDMI-1")), QStringLiteral("/home/sam/old.jpg"));
    EXPECT_TRUE(picture.set(QStringLiteral("HDMI-1"), QStringLiteral("/tmp/right.png")).done());
    EXPECT_EQ(xfceValue(QStringLiteral("1"), 0), QStringLiteral("/tmp/right.png"));
}

// DP-3 has no property at all: current gives an empty string, saved still succeeds, and restore
// brings current back to empty.
TEST_F(DesktopPictureTest, XfceGivesAnOutputWithoutAPictureOneAndTakesItAwayAgain) {
    const QString output = QStringLiteral("DP-3");
    XfcePicture picture(bus.connection());
    EXPECT_EQ(picture.current(output), QString());
    const std::optional<SavedPicture> users = picture.saved(output);
    ASSERT_TRUE(users.has_value());

    EXPECT_TRUE(picture.set(output, QStringLiteral("/tmp/new.png")).done());
    EXPECT_EQ(xfceValue(output, 0), QStringLiteral("/tmp/new.png"));

    EXPECT_TRUE(picture.restore(output, *users).done());
    EXPECT_EQ(picture.current(output), QString());
}

// GNOME has one setting for all outputs; set must write the same file URI to both the light and
// dark picture keys and switch the placement to spanned.
TEST_F(DesktopPictureTest, GnomeStoresFileUrisForBothStylesAndSpansThePicture) {
    GSettingsPicture picture(runner, GSettingsPictureKeys::gnome());
    const QString schema = QStringLiteral("org.gnome.desktop.background");

    EXPECT_FALSE(picture.perOutput());
    EXPECT_TRUE(picture.set({}, QStringLiteral("/tmp/My Pictures/été #1.png")).done());

    // Spaces, # and the non-ASCII letters are percent-encoded inside gsettings' single quotes.
    const QString uri = QStringLiteral("'file:///tmp/My%20Pictures/%C3%A9t%C3%A9%20%231.png'");
    EXPECT_EQ(gsettings(schema, QStringLiteral("picture-uri")), uri);
    EXPECT_EQ(gsettings(schema, QStringLiteral("picture-uri-dark")), uri);
    EXPECT_EQ(gsettings(schema, QStringLiteral("picture-options")), QStringLiteral("'spanned'"));
}

TEST_F(DesktopPictureTest, TheUsersPictureAndItsPlacementComeBack) {
    // GNOME keeps its schema defaults (empty pictureValue), MATE stores a plain path containing an
    // escaped quote, and Cinnamon stores a file URI; saved must turn each of them into plain paths
    // plus the placement nick.
    const struct {
        GSettingsPictureKeys keys;
        QString pictureValue;
        SavedPicture expected;
    } cases[] = {
        {GSettingsPictureKeys::gnome(),
         {},
         {"/usr/share/backgrounds/a.png", "/usr/share/backgrounds/b.png", "zoom", {}}},
        {GSettingsPictureKeys::mate(),
         QStringLiteral("'/home/sam/it\\'s.jpg'"),
         {"/home/sam/it's.jpg", {}, "centered", {}}},
        {GSettingsPictureKeys::cinnamon(),
         QStringLiteral("'file:///home/sam/a%20b.jpg'"),
         {"/home/sam/a b.jpg", {}, "centered", {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.schema.toStdString());
        // Only rows with a value are seeded; setting the placement to centered makes the restore
        // check meaningful, since set switches it to spanned.
        if (!c.pictureValue.isEmpty()) {
            tool(QStringLiteral("gsettings"),
                 {QStringLiteral("set"), c.keys.schema, c.keys.pictureKey, c.pictureValue});
            tool(QStringLiteral("gsettings"),
                 {QStringLiteral("set"), c.keys.schema, QStringLiteral("picture-options"),
                  QStringLiteral("centered")});
        }
        GSettingsPicture picture(runner, c.keys);
        const std::optional<SavedPicture> users = picture.saved({});
        // ASSERT rather than EXPECT, because the restore below dereferences users.
        ASSERT_EQ(users, c.expected);

        EXPECT_TRUE(picture.set({}, QStringLiteral("/tmp/tesk.png")).done());
        EXPECT_EQ(picture.current({}), QStringLiteral("/tmp/tesk.png"));
        EXPECT_EQ(gsettings(c.keys.schema, QStringLiteral("picture-options")),
                  QStringLiteral("'spanned'"));

        EXPECT_TRUE(picture.restore({}, *users).done());
        // Reading saved again after restore must give the original value, which shows that restore
        // brought back the placement as well as the picture.
        EXPECT_EQ(picture.saved({}), c.expected);
    }
}

// Each desktop whose tools can run here, made on the private bus.
struct Backend {
    const char* name;
    // Builds a backend from the fixture's runner and private bus connection; each entry uses only
    // the one it needs.
    std::function<std::unique_ptr<DesktopPicture>(ToolRunner&, QDBusConnection)> make;
};

const Backend kRealBackends[] = {
    {"xfce", [](ToolRunner&, QDBusConnection bus) { return std::make_unique<XfcePicture>(bus); }},
    {"gnome",
     [](ToolRunner& r, QDBusConnection) {
         return std::make_unique<GSettingsPicture>(r, GSettingsPictureKeys::gnome());
     }},
    {"mate",
     [](ToolRunner& r, QDBusConnection) {
         return std::make_unique<GSettingsPicture>(r, GSettingsPictureKeys::mate());
     }},
    {"cinnamon",
     [](ToolRunner& r, QDBusConnection) {
         return std::make_unique<GSettingsPicture>(r, GSettingsPictureKeys::cinnamon());
     }},
};

// Paths with quotes, backslashes, percent signs, shell syntax, non-ASCII text and a newline must
// come back exactly as given through each desktop's quoting or URI encoding.
TEST_F(DesktopPictureTest, AnyPathAUserMayTypeSurvivesASetAndARead) {
    for (const Backend& backend : kRealBackends) {
        const std::unique_ptr<DesktopPicture> picture = backend.make(runner, bus.connection());
        for (const QString& path : kAwkwardPaths) {
            SCOPED_TRACE(std::string(backend.name) + " " + path.toStdString());
            EXPECT_TRUE(picture->set(QStringLiteral("Virtual1"), path).done());
            EXPECT_EQ(picture->current(QStringLiteral("Virtual1")), path);
        }
    }
}

// A fake gsettings that sleeps 30 and a runner limit of 300: every backend must answer
// notSupported with a message, and current must give nullopt, instead of waiting.
TEST(DesktopPictureToolsTest, MissingOrHungToolsAreToldNotWaitedFor) {
    test::TempDir bin;
    const QString hung = QStringLiteral("#!/bin/sh\nexec /bin/sleep 30\n");
    ASSERT_TRUE(test::writeFile(bin.file(QStringLiteral("gsettings")), hung.toUtf8()));
    // Owner read and execute only, which is enough for the runner to start it.
    QFile::setPermissions(bin.file(QStringLiteral("gsettings")),
                          QFile::ReadOwner | QFile::ExeOwner);
    // PATH holds only the temporary directory, so no program can be found other than the hung
    // script.
    const test::ScopedEnvironment path({{"PATH", bin.path()}});
    ProcessToolRunner runner(300);

    // No bus at all for xfconf.
    XfcePicture xfce(QDBusConnection(QStringLiteral("nowhere")));
    GSettingsPicture gnome(runner, GSettingsPictureKeys::gnome());
    PcmanfmPicture pcmanfm(runner, bin.path());
    for (DesktopPicture* picture :
         std::initializer_list<DesktopPicture*>{&xfce, &gnome, &pcmanfm}) {
        const PictureChange change =
            picture->set(QStringLiteral("eDP-1"), QStringLiteral("/a.png"));
        EXPECT_EQ(change.outcome, PictureChange::Outcome::notSupported);
        EXPECT_FALSE(change.message.isEmpty());
        // nullopt, unlike the empty string an unset Xfce output gives, marks a value that could
        // not be read at all.
        EXPECT_EQ(picture->current(QStringLiteral("eDP-1")), std::nullopt);
    }
}

// Matching ignores case (xfce) and looks through colon-separated names (Budgie:GNOME); LXQt maps
// to lxde, KDE to plasma, and sessions with no known desktop give nullopt.
TEST(DesktopPictureToolsTest, DesktopIsToldByItsSessionName) {
    const struct {
        const char* xdgCurrentDesktop;
        std::optional<PictureDesktop> desktop;
    } cases[] = {
        {"XFCE", PictureDesktop::xfce},
        {"ubuntu:GNOME", PictureDesktop::gnome},
        {"GNOME", PictureDesktop::gnome},
        {"Budgie:GNOME", PictureDesktop::gnome},
        {"MATE", PictureDesktop::mate},
        {"X-Cinnamon", PictureDesktop::cinnamon},
        {"LXDE", PictureDesktop::lxde},
        {"LXQt", PictureDesktop::lxde},
        {"KDE", PictureDesktop::plasma},
        {"xfce", PictureDesktop::xfce},
        {"i3", std::nullopt},
        {"sway", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pictureDesktopFrom(QString::fromUtf8(c.xdgCurrentDesktop)), c.desktop)
            << c.xdgCurrentDesktop;
    }
}

TEST(GSettingsTextTest, StringsAreQuotedAndReadBackAsGsettingsPrintsThem) {
    const struct {
        const char* printed;
        std::optional<QString> value;
    } cases[] = {
        {"'plain'", QStringLiteral("plain")},
        {"\"it's\"", QStringLiteral("it's")},
        {"'it\\'s \\\\ \\\"'", QStringLiteral("it's \\ \"")},
        {"'\\u00e9\\t\\U0001F600'", QStringLiteral("é\t\U0001F600")},
        {"''", QString()},
        {"'a'b'", std::nullopt},
        {"'unended", std::nullopt},
        {"'\\'", std::nullopt},
        {"'\\u00'", std::nullopt},
        {"plain", std::nullopt},
        {"@ms nothing", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gvariantStringValue(QString::fromUtf8(c.printed)), c.value) << c.printed;
        // Round trip: for every row that parses, gvariantStringLiteral must produce text that
        // parses back to the same value.
        if (c.value) {
            EXPECT_EQ(gvariantStringValue(gvariantStringLiteral(*c.value)), c.value) << c.printed;
        }
    }
}

}  // namespace
}  // namespace tesk
