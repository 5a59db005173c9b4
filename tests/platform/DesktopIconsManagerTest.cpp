/*
 * Drives DesktopIconsManager against a scripted ToolRunner, so no real desktop tool runs. The fake
 * records each command line and answers it through a function the test supplies. playDesktop turns
 * that function into a small model of one desktop: reads return a shared value, and hide and show
 * commands overwrite that value only when the desktop obeys. The tests check that each supported
 * desktop hides and shows through its own commands, that a change the desktop ignores is reported
 * as failed, that failed or unclear reads count as visible, and that unsupported sessions run only
 * the extension listing. The last test runs ProcessToolRunner for real to check how it passes
 * arguments and how it enforces its time limit.
 */
#include "platform/DesktopIconsManager.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <map>

namespace tesk {
namespace {

// A desktop's settings tool: answers reads from the stored value and stores
// what is written, unless told to ignore writes.
class FakeTools : public ToolRunner {
public:
    // Records the call as one space-joined string, program first, before answering, so it can be
    // compared with the exact command texts in kDesktops; respond must be set before any run,
    // since calling an empty std::function throws std::bad_function_call.
    ToolRun run(const QString& program, const QStringList& arguments) override {
        calls.push_back((QStringList{program} + arguments).join(QLatin1Char(' ')));
        return respond(program, arguments);
    }
    // Set per test; gets the same program and arguments as run and decides the whole answer.
    std::function<ToolRun(const QString&, const QStringList&)> respond;
    // Every call in order with duplicates kept, which lets a test count how many times one command
    // was issued.
    QStringList calls;
};

// A tool that ran to its end and exited 0 with the given output.
ToolRun ok(const QByteArray& output = {}) {
    return {true, 0, output};
}
// A tool that ran to its end but exited with a non-zero code and printed nothing, as opposed to
// ToolRun{}, which stands for a tool that did not run.
ToolRun failedWith(int code) {
    return {true, code, {}};
}

// The tools of each desktop, keeping one value as the real one would.
struct DesktopCase {
    IconDesktop desktop;
    // Command lines as FakeTools records them, compared as exact strings, so argument order and
    // single spaces matter.
    const char* readCall;
    const char* hideCall;
    const char* showCall;
    // What the read command prints while icons show; for GNOME this is an enabled list that
    // includes the desktop-icons extension, and the hidden value leaves it out.
    QByteArray visibleValue;
    QByteArray hiddenValue;
};

// One row per supported desktop; the visible and hidden values are the exact bytes the fake
// returns, trailing newline included.
const DesktopCase kDesktops[] = {
    {IconDesktop::gnome, "gnome-extensions list --enabled",
     "gnome-extensions disable ding@rastersoft.com", "gnome-extensions enable ding@rastersoft.com",
     "other@example.org\nding@rastersoft.com\n", "other@example.org\n"},
    {IconDesktop::xfce, "xfconf-query -c xfce4-desktop -p /desktop-icons/style",
     "xfconf-query -c xfce4-desktop -p /desktop-icons/style -n -t int -s 0",
     "xfconf-query -c xfce4-desktop -p /desktop-icons/style -n -t int -s 2", "2\n", "0\n"},
    {IconDesktop::mate, "gsettings get org.mate.background show-desktop-icons",
     "gsettings set org.mate.background show-desktop-icons false",
     "gsettings set org.mate.background show-desktop-icons true", "true\n", "false\n"},
    {IconDesktop::cinnamon, "gsettings get org.nemo.desktop desktop-layout",
     "gsettings set org.nemo.desktop desktop-layout 'false::false'",
     "gsettings set org.nemo.desktop desktop-layout 'true::true'", "'true::true'\n",
     "'false::false'\n"},
};

// Plays one desktop whose state is `value`; writes change it when `obeys`.
void playDesktop(FakeTools& tools, const DesktopCase& c, QByteArray& value, const bool& obeys) {
    // Captures by reference, so c, value and obeys must outlive every use of the fake; each test
    // keeps them as locals of the same loop iteration as the manager.
    tools.respond = [&c, &value, &obeys](const QString& program, const QStringList& args) {
        const QString call = (QStringList{program} + args).join(QLatin1Char(' '));
        // The bare listing, without --enabled, always reports the extension installed, so only the
        // enabled listing reflects whether icons are hidden.
        if (call == QLatin1String("gnome-extensions list"))
            return ok("ding@rastersoft.com\nother@example.org\n");
        // Reads return the current value, so a later systemIconsVisible sees whatever the last
        // obeyed write stored.
        if (call == QLatin1String(c.readCall))
            return ok(value);
        // With obeys false, writes are still answered ok but leave value unchanged, modelling a
        // desktop that accepts the command and does nothing.
        if (obeys && call == QLatin1String(c.hideCall))
            value = c.hiddenValue;
        else if (obeys && call == QLatin1String(c.showCall))
            value = c.visibleValue;
        // Any other call, recognised or not, succeeds with empty output.
        return ok();
    };
}

// Starts visible on an obeying desktop; hiding must issue that desktop's hide command and store
// hiddenValue, and showing again must issue the show command and bring back visibleValue.
TEST(DesktopIconsManagerTest, EachDesktopHidesAndShowsWithItsOwnTool) {
    for (const DesktopCase& c : kDesktops) {
        SCOPED_TRACE(c.readCall);
        FakeTools tools;
        QByteArray value = c.visibleValue;
        const bool obeys = true;
        playDesktop(tools, c, value, obeys);
        DesktopIconsManager manager(tools, c.desktop);

        EXPECT_TRUE(manager.isSupported());
        EXPECT_TRUE(manager.systemIconsVisible());
        EXPECT_TRUE(manager.applyHidden(true).done());
        EXPECT_TRUE(tools.calls.contains(QLatin1String(c.hideCall)));
        // Checks the fake's stored state, not only the manager's answer, so the write really
        // reached the tool.
        EXPECT_EQ(value, c.hiddenValue);
        EXPECT_FALSE(manager.systemIconsVisible());

        EXPECT_TRUE(manager.applyHidden(false).done());
        EXPECT_TRUE(tools.calls.contains(QLatin1String(c.showCall)));
        EXPECT_EQ(value, c.visibleValue);
    }
}

// The desktop answers every write with success but keeps its value, so only the read after the
// write can reveal the failure.
TEST(DesktopIconsManagerTest, ADesktopThatIgnoresTheChangeIsReportedAsFailed) {
    for (const DesktopCase& c : kDesktops) {
        SCOPED_TRACE(c.readCall);
        FakeTools tools;
        QByteArray value = c.visibleValue;
        const bool obeys = false;
        playDesktop(tools, c, value, obeys);
        DesktopIconsManager manager(tools, c.desktop);

        const IconsChange change = manager.applyHidden(true);
        // A desktop that reports success without changing anything must still be reported as
        // failed, with a message for the user.
        EXPECT_EQ(change.outcome, IconsChange::Outcome::failed);
        EXPECT_FALSE(change.message.isEmpty());
        // Tried, checked, and tried once more.
        EXPECT_EQ(tools.calls.count(QLatin1String(c.hideCall)), 2);
        // The ignored write leaves the icons visible, and the manager reports them as visible.
        EXPECT_TRUE(manager.systemIconsVisible());
    }
}

// Each row feeds one answer to every read and checks the visibility the manager derives from it.
TEST(DesktopIconsManagerTest, ReadsOfTheStateThatFailOrSayLittleMeanVisible) {
    // In these rows, a tool that did not run, a non-zero exit and outputs other than the exact
    // hidden value all read as visible; only xfce 0 and mate false read as hidden.
    const struct {
        IconDesktop desktop;
        ToolRun read;
        bool visible;
    } cases[] = {
        {IconDesktop::xfce, failedWith(1), true},  // the property was never set
        {IconDesktop::xfce, ok("1\n"), true},      // icons of minimised windows
        {IconDesktop::xfce, ok("0\n"), false},
        {IconDesktop::xfce, ToolRun{}, true},  // the tool did not run
        {IconDesktop::mate, failedWith(1), true},
        {IconDesktop::mate, ok("false\n"), false},
        {IconDesktop::cinnamon, ok("'false::true'\n"), true},
        {IconDesktop::cinnamon, ToolRun{}, true},
        {IconDesktop::gnome, failedWith(2), true},
    };
    for (const auto& c : cases) {
        FakeTools tools;
        // Only the argument list consisting of list alone gets the extension listing, so for the
        // GNOME row the failing answer is what the --enabled read returns.
        tools.respond = [&c](const QString&, const QStringList& args) {
            return args == QStringList{QStringLiteral("list")} ? ok("ding@rastersoft.com\n")
                                                               : c.read;
        };
        DesktopIconsManager manager(tools, c.desktop);
        // On failure, prints the desktop's enum value and the raw output, which is empty for
        // ToolRun{}.
        EXPECT_EQ(manager.systemIconsVisible(), c.visible)
            << int(c.desktop) << c.read.output.data();
    }
}

// Sessions where the manager cannot hide icons: it must report them visible, refuse with
// notSupported and a message, and run nothing beyond the extension listing.
TEST(DesktopIconsManagerTest, ElsewhereIconsReadVisibleAndHidingIsNotSupported) {
    const struct {
        const char* xdgCurrentDesktop;
        const char* installedExtensions;
    } cases[] = {
        {"KDE", ""},
        {"", ""},
        {"LXQt", ""},
        // GNOME without a desktop-icons extension draws no icons at all.
        {"ubuntu:GNOME", "other@example.org\n"},
    };
    for (const auto& c : cases) {
        FakeTools tools;
        // Answers every call with the installed list, so the GNOME row sees only an unrelated
        // extension installed.
        tools.respond = [&c](const QString&, const QStringList&) {
            return ok(c.installedExtensions);
        };
        DesktopIconsManager manager(tools,
                                    iconDesktopFrom(QString::fromLatin1(c.xdgCurrentDesktop)));
        EXPECT_FALSE(manager.isSupported()) << c.xdgCurrentDesktop;
        EXPECT_TRUE(manager.systemIconsVisible());
        const IconsChange change = manager.applyHidden(true);
        EXPECT_EQ(change.outcome, IconsChange::Outcome::notSupported);
        EXPECT_FALSE(change.message.isEmpty());
        // Any call other than the listing would mean the manager tried to read or change settings
        // on an unsupported desktop.
        for (const QString& call : tools.calls)
            EXPECT_EQ(call, QStringLiteral("gnome-extensions list")) << c.xdgCurrentDesktop;
    }
}

// iconDesktopFrom reads XDG_CURRENT_DESKTOP text; a colon-separated value such as ubuntu:GNOME
// still maps to gnome, and unknown or empty names map to none.
TEST(DesktopIconsManagerTest, DesktopIsToldByItsSessionName) {
    const std::map<std::string, IconDesktop> cases = {
        {"GNOME", IconDesktop::gnome},
        {"ubuntu:GNOME", IconDesktop::gnome},
        {"XFCE", IconDesktop::xfce},
        {"MATE", IconDesktop::mate},
        {"X-Cinnamon", IconDesktop::cinnamon},
        {"KDE", IconDesktop::none},
        {"", IconDesktop::none},
    };
    for (const auto& [name, desktop] : cases)
        EXPECT_EQ(iconDesktopFrom(QString::fromStdString(name)), desktop) << name;
}

TEST(DesktopIconsManagerTest, RealRunnerPassesArgumentsAsTheyAreAndStopsHungTools) {
    test::TempDir dir;
    const QString marker = dir.file(QStringLiteral("touched"));
    // A short time limit, so the hung sleep below ends the test quickly.
    ProcessToolRunner runner(500);

    // Shell syntax inside a single argument: if the runner went through a shell, touch would
    // create the marker file.
    const QString hostile = QStringLiteral("x; touch ") + marker + QStringLiteral(" $(id) `id`");
    const ToolRun echo = runner.run(QStringLiteral("printf"), {QStringLiteral("%s"), hostile});
    EXPECT_TRUE(echo.succeeded());
    // printf with %s prints its argument unchanged, so the output must match the argument exactly.
    EXPECT_EQ(QString::fromUtf8(echo.output), hostile);
    EXPECT_FALSE(QFile::exists(marker));

    // The exit code of a program that ran is passed through, here 1 from false.
    EXPECT_EQ(runner.run(QStringLiteral("false"), {}).exitCode, 1);
    // sleep 10 outlasts the limit, so the runner must stop it and report that it did not finish
    // instead of waiting.
    EXPECT_FALSE(runner.run(QStringLiteral("sleep"), {QStringLiteral("10")}).finished);
    // A program that cannot be started is also reported as not finished.
    EXPECT_FALSE(runner.run(QStringLiteral("/nonexistent/tool"), {}).finished);
}

}  // namespace
}  // namespace tesk
