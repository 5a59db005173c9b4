/*
 * Checks how the program chooses between window and picture display modes and which desktop goes
 * with that choice. chooseDisplayMode takes DesktopFacts and a ModePreference. DesktopFacts holds
 * the window classes seen, XDG_CURRENT_DESKTOP, the session type and whether a Wayland display is
 * set. chooseDisplayMode returns the mode, desktop, drawing program and a reason text.
 * makeDesktopPicture then turns a picture-mode choice into a DesktopPicture, whose tool calls
 * RecordingTools captures; the other tests cover reading the facts from an environment and parsing
 * the preference words.
 */
#include "platform/DesktopPictures.h"
#include "platform/DisplayModeChoice.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

using Mode = DisplayMode;
using Preference = ModePreference;

TEST(DisplayModeChoiceTest, PictureWhereAKnownProgramDrawsTheIconsOrOnWaylandShells) {
    // Rows: a known desktop program's window class selects picture with that program's desktop,
    // even under another session such as i3. GNOME needs a desktop-icons process (Gjs here) or
    // Wayland. A window preference gives window even with Xfdesktop present. A picture preference
    // falls back to the session name or program, and gives window when neither is known.
    const struct {
        QStringList windowClasses;
        const char* xdgCurrentDesktop;
        const char* sessionType;
        bool waylandDisplay;
        Preference preference;
        Mode mode;
        std::optional<PictureDesktop> desktop;
        const char* reasonNames;
    } cases[] = {
        {{"Xfdesktop"},
         "XFCE",
         "x11",
         false,
         Preference::automatic,
         Mode::picture,
         PictureDesktop::xfce,
         "Xfce draws"},
        {{"Caja"},
         "MATE",
         "x11",
         false,
         Preference::automatic,
         Mode::picture,
         PictureDesktop::mate,
         "Caja"},
        {{"Nemo-desktop"},
         "X-Cinnamon",
         "x11",
         false,
         Preference::automatic,
         Mode::picture,
         PictureDesktop::cinnamon,
         "Nemo"},
        {{"Pcmanfm"},
         "LXDE",
         "x11",
         false,
         Preference::automatic,
         Mode::picture,
         PictureDesktop::lxde,
         "PCManFM"},
        {{"pcmanfm-qt"},
         "LXQt",
         "x11",
         false,
         Preference::automatic,
         Mode::picture,
         PictureDesktop::lxde,
         "PCManFM-Qt"},
        {{"plasmashell"},
         "KDE",
         "x11",
         false,
         Preference::automatic,
         Mode::picture,
         PictureDesktop::plasma,
         "Plasma"},
        {{"Conky", "Gjs"},
         "ubuntu:GNOME",
         "x11",
         false,
         Preference::automatic,
         Mode::picture,
         PictureDesktop::gnome,
         "desktop icons"},
        // A desktop program of another session still tells what draws.
        {{"Xfdesktop"},
         "i3",
         "x11",
         false,
         Preference::automatic,
         Mode::picture,
         PictureDesktop::xfce,
         "Xfce"},
        {{},
         "ubuntu:GNOME",
         "wayland",
         true,
         Preference::automatic,
         Mode::picture,
         PictureDesktop::gnome,
         "Wayland"},
        {{},
         "KDE",
         "wayland",
         false,
         Preference::automatic,
         Mode::picture,
         PictureDesktop::plasma,
         "Wayland"},
        {{},
         "GNOME",
         "x11",
         false,
         Preference::automatic,
         Mode::window,
         std::nullopt,
         "No program"},
        {{}, "XFCE", "x11", false, Preference::automatic, Mode::window, std::nullopt, "No program"},
        {{}, "i3", "x11", false, Preference::automatic, Mode::window, std::nullopt, "No program"},
        {{"Conky"}, "", "", false, Preference::automatic, Mode::window, std::nullopt, "No program"},
        {{},
         "sway",
         "wayland",
         true,
         Preference::automatic,
         Mode::window,
         std::nullopt,
         "No program"},
        {{"Xfdesktop"},
         "XFCE",
         "x11",
         false,
         Preference::window,
         Mode::window,
         std::nullopt,
         "chosen"},
        {{},
         "XFCE",
         "x11",
         false,
         Preference::picture,
         Mode::picture,
         PictureDesktop::xfce,
         "chosen"},
        {{"Caja"},
         "",
         "x11",
         false,
         Preference::picture,
         Mode::picture,
         PictureDesktop::mate,
         "chosen"},
        {{}, "bspwm", "x11", false, Preference::picture, Mode::window, std::nullopt, "no picture"},
    };
    for (const auto& c : cases) {
        // The last field is whether WAYLAND_DISPLAY is set.
        const DesktopFacts facts{c.windowClasses, QString::fromLatin1(c.xdgCurrentDesktop),
                                 QString::fromLatin1(c.sessionType), c.waylandDisplay};
        const DisplayModeChoice choice = chooseDisplayMode(facts, c.preference);
        // Shows the produced reason whenever any of the three checks fails.
        SCOPED_TRACE(choice.reason.toStdString());
        EXPECT_EQ(choice.mode, c.mode) << c.xdgCurrentDesktop;
        EXPECT_EQ(choice.desktop, c.desktop) << c.xdgCurrentDesktop;
        // Only a fragment of the reason is compared, not the whole text.
        EXPECT_TRUE(choice.reason.contains(QLatin1String(c.reasonNames))) << c.xdgCurrentDesktop;
    }
}

// With Conky listed first, the drawing program must be the desktop program pcmanfm-qt, not simply
// the first window class.
TEST(DisplayModeChoiceTest, PictureModeNamesTheProgramThatDrawsTheDesktop) {
    const DisplayModeChoice choice =
        chooseDisplayMode({{"Conky", "pcmanfm-qt"}, "LXQt", "x11", false}, Preference::automatic);
    EXPECT_EQ(choice.drawingProgram, QStringLiteral("pcmanfm-qt"));
}

// WAYLAND_DISPLAY is reduced to whether it is set; an empty environment gives false.
TEST(DisplayModeChoiceTest, TheSessionsDesktopFactsComeFromItsEnvironment) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("ubuntu:GNOME"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    const DesktopFacts facts = sessionFacts(environment);
    EXPECT_EQ(facts.xdgCurrentDesktop, QStringLiteral("ubuntu:GNOME"));
    EXPECT_EQ(facts.sessionType, QStringLiteral("wayland"));
    EXPECT_TRUE(facts.waylandDisplay);
    EXPECT_FALSE(sessionFacts(QProcessEnvironment()).waylandDisplay);
}

// Accepts every call, reports success with no output, and keeps each joined command line.
class RecordingTools : public ToolRunner {
public:
    ToolRun run(const QString& program, const QStringList& arguments) override {
        calls << (QStringList{program} + arguments).join(QLatin1Char(' '));
        return {true, 0, {}};
    }
    QStringList calls;
};

// Rows with an empty call expect no tool at all: xfce and plasma go through the session bus, here
// a named connection that was never connected, so set must give notSupported without running
// anything.
TEST(DisplayModeChoiceTest, PictureModeSetsThePictureThroughTheChosenDesktopsInterface) {
    const struct {
        PictureDesktop desktop;
        const char* drawingProgram;
        const char* call;  // empty: no program, but the session bus
        bool perOutput;
    } cases[] = {
        {PictureDesktop::xfce, "Xfdesktop", "", true},
        {PictureDesktop::gnome, "", "gsettings set org.gnome.desktop.background", false},
        {PictureDesktop::mate, "Caja", "gsettings set org.mate.background", false},
        {PictureDesktop::cinnamon, "", "gsettings set org.cinnamon.desktop.background", false},
        {PictureDesktop::lxde, "Pcmanfm", "pcmanfm --set-wallpaper", false},
        {PictureDesktop::lxde, "pcmanfm-qt", "pcmanfm-qt --set-wallpaper", false},
        {PictureDesktop::plasma, "plasmashell", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawingProgram);
        RecordingTools tools;
        // The reason is left empty; only the mode, desktop and drawing program are used here.
        const DisplayModeChoice choice{
            DisplayMode::picture, c.desktop, QString::fromLatin1(c.drawingProgram), {}};
        const std::unique_ptr<DesktopPicture> picture = makeDesktopPicture(
            choice, {tools, {}, {}, QDBusConnection(QStringLiteral("tesk-no-bus"))});
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->perOutput(), c.perOutput);
        const PictureChange change =
            picture->set(QStringLiteral("eDP-1"), QStringLiteral("/a.png"));
        // Tests for an empty call string by reading its first character, which is the terminator
        // when empty.
        if (*c.call) {
            EXPECT_TRUE(change.done());
            // Only the start of each command is required to appear, so the key and value that
            // follow are not checked.
            EXPECT_TRUE(tools.calls.join(QLatin1Char('\n')).contains(QLatin1String(c.call)))
                << tools.calls.join(QLatin1Char('\n')).toStdString();
        } else {
            EXPECT_EQ(change.outcome, PictureChange::Outcome::notSupported);
            EXPECT_TRUE(tools.calls.isEmpty());
        }
    }
    RecordingTools tools;
    // A window-mode choice must produce no picture object at all.
    EXPECT_FALSE(
        makeDesktopPicture(chooseDisplayMode({}, ModePreference::window),
                           {tools, {}, {}, QDBusConnection(QStringLiteral("tesk-no-bus"))}));
}

// Matching is exact and case-sensitive: Picture, wallpaper and the empty string are rejected.
TEST(DisplayModeChoiceTest, ThePreferenceIsReadFromItsThreeWordsOnly) {
    const struct {
        const char* raw;
        std::optional<ModePreference> preference;
    } cases[] = {
        {"automatic", ModePreference::automatic},
        {"window", ModePreference::window},
        {"picture", ModePreference::picture},
        {"Picture", std::nullopt},
        {"", std::nullopt},
        {"wallpaper", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(modePreferenceFrom(QString::fromLatin1(c.raw)), c.preference) << c.raw;
        // Each word the preferences keep reads back as itself.
        if (c.preference) {
            // modePreferenceName must give back the same word that modePreferenceFrom accepted.
            EXPECT_EQ(modePreferenceName(*c.preference), QString::fromLatin1(c.raw));
        }
    }
}

}  // namespace
}  // namespace tesk
