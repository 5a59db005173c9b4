// The application in front on a private X server with a real window manager,
// real client windows and a fixture set of installed applications.

#include "platform/X11FrontmostApp.h"

#include "X11Tools.h"
#include "support/DesktopSession.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSysInfo>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace tesk {
namespace {

using test::eventually;
using test::xdotool;

// A top-level window of its own X client, with exactly the properties given.
class ClientWindow {
public:
    explicit ClientWindow(const QString& display) {
        connection_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 200, 100,
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        // Takes the focus when the window manager offers it.
        const std::uint32_t hints[9] = {1, 1};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_HINTS,
                            XCB_ATOM_WM_HINTS, 32, 9, hints);
    }
    ~ClientWindow() { xcb_disconnect(connection_); }

    void setText(const char* property, const QByteArray& bytes) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom(property),
                            XCB_ATOM_STRING, 8, std::uint32_t(bytes.size()), bytes.constData());
        xcb_flush(connection_);
    }
    void setPid(qint64 pid) {
        const std::uint32_t value = std::uint32_t(pid);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &value);
    }
    void show() {
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
    }
    QString id() const { return QString::number(window_); }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::uint16_t(strlen(name)), name),
            nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t* connection_;
    xcb_window_t window_;
};

class X11FrontmostAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.isReady());
        // Installed applications of the user and of the system.
        ASSERT_TRUE(test::writeFile(
            dir.file(QStringLiteral("data/applications/alpha-tool.desktop")),
            "[Desktop Entry]\nType=Application\nName=Alpha Tool\nName[de]=Alpha-Werkzeug\n"
            "Icon=alpha-icon\nStartupWMClass=alpha\n"));
        ASSERT_TRUE(test::writeFile(
            dir.file(QStringLiteral("system/applications/beta.desktop")),
            "[Desktop Entry]\nType=Application\nName=Beta Viewer\nIcon=/opt/beta/beta.png\n"));
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS"})
            savedEnvironment.emplace_back(name, qgetenv(name));
        qputenv("XDG_DATA_HOME", dir.file(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", dir.file(QStringLiteral("system")).toLocal8Bit());
    }
    void TearDown() override {
        // Programs started later in this process, such as the next window
        // manager, need the real folders.
        for (const auto& [name, value] : savedEnvironment) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        for (QProcess* program : programs) {
            program->kill();
            program->waitForFinished(3000);
            delete program;
        }
    }

    DesktopEntryIndex installedApps() const {
        return DesktopEntryIndex(DesktopEntryIndex::applicationFolders(), QStringLiteral("de_DE"));
    }

    // An xmessage window whose window-class instance is `name`; its window id.
    QString startMessage(const QString& name) {
        auto* program = new QProcess;
        programs.push_back(program);
        program->setProcessEnvironment(test::displayEnvironment(session.display()));
        program->start(QStringLiteral("xmessage"), {QStringLiteral("-name"), name, name});
        QString id;
        eventually([&] {
            id =
                xdotool(session.display(), {QStringLiteral("search"), QStringLiteral("--classname"),
                                            QStringLiteral("^%1$").arg(name)})
                    .section(QLatin1Char('\n'), 0, 0);
            return !id.isEmpty();
        });
        return id;
    }
    QProcess* startSleeper() {
        auto* program = new QProcess;
        programs.push_back(program);
        program->start(QStringLiteral("sleep"), {QStringLiteral("60")});
        program->waitForStarted();
        return program;
    }
    // Asks the window manager until it has taken the window in and made it active.
    bool activate(const QString& windowId) {
        return eventually([&] {
            xdotool(session.display(), {QStringLiteral("windowactivate"), windowId});
            return xdotool(session.display(), {QStringLiteral("getactivewindow")}) == windowId;
        });
    }
    bool waitForFront(X11FrontmostApp& source, const QString& bundleID) {
        return eventually([&] {
            const std::optional<FrontmostApp> app = source.frontmost();
            return app && app->bundleID == bundleID;
        });
    }

    test::DesktopSession session{{.windowManager = true, .trayHost = false}};
    test::TempDir dir;
    std::vector<QProcess*> programs;
    std::vector<std::pair<const char*, QByteArray>> savedEnvironment;
};

TEST_F(X11FrontmostAppTest, SwitchingWindowsGivesTheApplicationAndFiresActivations) {
    const QString alpha = startMessage(QStringLiteral("alpha"));
    const QString beta = startMessage(QStringLiteral("beta"));
    ASSERT_FALSE(alpha.isEmpty());
    ASSERT_FALSE(beta.isEmpty());

    X11FrontmostApp source(installedApps(), session.display());
    ASSERT_TRUE(source.isAvailable());
    QStringList activations;
    source.setActivationCallback([&](const QString& id) { activations << id; });

    ASSERT_TRUE(activate(alpha));
    ASSERT_TRUE(waitForFront(source, QStringLiteral("alpha-tool")));
    const std::optional<FrontmostApp> alphaApp = source.frontmost();
    EXPECT_EQ(alphaApp->name, QStringLiteral("Alpha-Werkzeug"));
    EXPECT_EQ(alphaApp->iconPath, QStringLiteral("alpha-icon"));

    activations.clear();
    ASSERT_TRUE(activate(beta));
    ASSERT_TRUE(eventually([&] { return activations.size() == 1; }));
    const std::optional<FrontmostApp> betaApp = source.frontmost();
    ASSERT_TRUE(betaApp);
    EXPECT_EQ(betaApp->bundleID, QStringLiteral("beta"));
    EXPECT_EQ(betaApp->name, QStringLiteral("Beta Viewer"));
    EXPECT_EQ(betaApp->iconPath, QStringLiteral("/opt/beta/beta.png"));

    ASSERT_TRUE(activate(alpha));
    ASSERT_TRUE(eventually([&] { return activations.size() == 2; }));
    EXPECT_EQ(activations, (QStringList{QStringLiteral("beta"), QStringLiteral("alpha-tool")}));
}

TEST_F(X11FrontmostAppTest, WindowsThatSayLittleFallBackAndNeverBreakIt) {
    QProcess* sleeper = startSleeper();
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList{});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ended.waitForFinished();

    const QByteArray local = QSysInfo::machineHostName().toLatin1();
    const struct {
        const char* label;
        QByteArray wmClass;  // empty: none
        qint64 pid;          // 0: none
        QByteArray machine;  // empty: none
        std::optional<QString> expected;
    } cases[] = {
        {"no class: the process name", {}, sleeper->processId(), local, QStringLiteral("sleep")},
        {"no class, no machine named", {}, sleeper->processId(), {}, QStringLiteral("sleep")},
        {"no class, process gone", {}, endedPid, local, std::nullopt},
        {"no class, process elsewhere", {}, sleeper->processId(), "far.example.org", std::nullopt},
        {"nothing at all", {}, 0, {}, std::nullopt},
        {"Latin-1 class",
         QByteArray("\xe9t\xe9\0\xc9t\xe9\0", 8),
         0,
         {},
         QStringLiteral("\u00c9t\u00e9")},
        {"class without terminator", QByteArray("solo"), 0, {}, QStringLiteral("solo")},
    };

    X11FrontmostApp source(installedApps(), session.display());
    std::vector<std::unique_ptr<ClientWindow>> windows;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto window = std::make_unique<ClientWindow>(session.display());
        if (!c.wmClass.isEmpty())
            window->setText("WM_CLASS", c.wmClass);
        if (c.pid != 0)
            window->setPid(c.pid);
        if (!c.machine.isEmpty())
            window->setText("WM_CLIENT_MACHINE", c.machine);
        window->show();
        ASSERT_TRUE(activate(window->id()));

        const std::optional<FrontmostApp> app = source.frontmost();
        ASSERT_EQ(app.has_value(), c.expected.has_value());
        if (app) {
            EXPECT_EQ(app->bundleID, *c.expected);
        }
        windows.push_back(std::move(window));
    }

    // A window that names its class late is seen under the new name.
    ClientWindow& late = *windows.front();
    ASSERT_TRUE(activate(late.id()));
    ASSERT_TRUE(waitForFront(source, QStringLiteral("sleep")));
    late.setText("WM_CLASS", QByteArray("beta\0Beta\0", 10));
    EXPECT_TRUE(waitForFront(source, QStringLiteral("beta")));
}

TEST(X11FrontmostAppWithoutDisplayTest, ReportsNothingAndSaysSoOnce) {
    test::LogCapture log;
    X11FrontmostApp source(DesktopEntryIndex({}, QStringLiteral("C")), QStringLiteral(":4242"));
    EXPECT_FALSE(source.isAvailable());
    EXPECT_FALSE(source.frontmost().has_value());
    EXPECT_FALSE(source.frontmost().has_value());
    EXPECT_EQ(log.lines().size(), 1);
}

}  // namespace
}  // namespace tesk
