/*
 * Tests for the do-not-disturb monitor and its readers. The monitor asks its readers in order and
 * takes the first definite answer. The GNOME reader runs gsettings against a private keyfile and
 * schema. The D-Bus readers read properties from a fake notification server on a private session
 * bus. The desktop reader list is built from the environment and bus, and the tests check which
 * readers it includes and in which order.
 */
#include "context/FocusMonitor.h"

#include "support/DesktopSession.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QProcess>
#include <QThread>
#include <atomic>

namespace tesk::test {
namespace {

// A reader with a fixed answer that counts how often it was asked, through a counter shared with
// the other fake readers of the same case.
class FakeReader final : public DoNotDisturbReader {
public:
    FakeReader(std::optional<bool> answer, int& asked) : answer_(answer), asked_(asked) {}
    std::optional<bool> doNotDisturb() override {
        ++asked_;
        return answer_;
    }

private:
    std::optional<bool> answer_;
    int& asked_;
};

// Readers are in the order GNOME, Inhibited, dunst. The expected count of readers asked shows that
// asking stops at the first reader that does not return nullopt. When all three return nullopt,
// the state is unknown.
TEST(FocusMonitor, TheFirstReaderThatCanTellDecides) {
    struct Case {
        std::optional<bool> gnome, inhibited, dunst;
        FocusState expected;
        int readersAsked;
    };
    const std::vector<Case> cases{
        {true, false, false, FocusState::on, 1},
        {false, true, true, FocusState::off, 1},
        {std::nullopt, true, false, FocusState::on, 2},
        {std::nullopt, std::nullopt, false, FocusState::off, 3},
        {std::nullopt, std::nullopt, true, FocusState::on, 3},
        {std::nullopt, std::nullopt, std::nullopt, FocusState::unknown, 3},
    };
    for (const Case& c : cases) {
        int asked = 0;
        std::vector<std::unique_ptr<DoNotDisturbReader>> readers;
        for (const auto& answer : {c.gnome, c.inhibited, c.dunst})
            readers.push_back(std::make_unique<FakeReader>(answer, asked));
        // Before the first sample the state is unknown. A sample both returns the new state and
        // stores it.
        FocusMonitor monitor(std::move(readers));
        EXPECT_EQ(monitor.state(), FocusState::unknown);
        EXPECT_EQ(monitor.sample(), c.expected);
        EXPECT_EQ(monitor.state(), c.expected);
        EXPECT_EQ(asked, c.readersAsked);
    }
}

// gsettings on its keyfile back end, reading a keyfile and a schema of the test's own.
class GnomeSettings {
public:
    // Writes a schema with only show-banners and compiles it in the temp directory. The
    // environment then points gsettings at that schema and at a keyfile backend under the temp
    // directory's config folder.
    GnomeSettings() {
        const QString schemas = dir.file("schemas");
        writeFile(schemas + "/org.gnome.desktop.notifications.gschema.xml",
                  "<schemalist><schema id='org.gnome.desktop.notifications' "
                  "path='/org/gnome/desktop/notifications/'><key name='show-banners' type='b'>"
                  "<default>true</default></key></schema></schemalist>");
        QProcess compile;
        compile.start("glib-compile-schemas", {schemas});
        // Waits up to ten seconds for glib-compile-schemas to finish.
        compile.waitForFinished(10000);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("GSETTINGS_BACKEND", "keyfile");
        environment.insert("GSETTINGS_SCHEMA_DIR", schemas);
        environment.insert("XDG_CONFIG_HOME", dir.file("config"));
    }
    // Rewrites the keyfile that the keyfile backend reads, so the next gsettings read sees the new
    // value.
    void showBanners(bool shown) {
        writeFile(dir.file("config/glib-2.0/settings/keyfile"),
                  QByteArray("[org/gnome/desktop/notifications]\nshow-banners=") +
                      (shown ? "true" : "false") + "\n");
    }

    TempDir dir;
    QProcessEnvironment environment;
};

TEST(GnomeBannersReader, ReadsShowBannersWithGsettings) {
    GnomeSettings settings;
    GnomeBannersReader reader(settings.environment);

    settings.showBanners(false);
    // Banners hidden means do-not-disturb is on, so the two values are inverted.
    EXPECT_EQ(reader.doNotDisturb(), true);
    settings.showBanners(true);
    EXPECT_EQ(reader.doNotDisturb(), false);

    // With no schema found in either directory, gsettings cannot read the key and the reader gives
    // nullopt instead of a guess.
    QProcessEnvironment noSchema = settings.environment;
    noSchema.insert("GSETTINGS_SCHEMA_DIR", settings.dir.file("nowhere"));
    noSchema.insert("XDG_DATA_DIRS", settings.dir.file("nowhere"));
    EXPECT_EQ(GnomeBannersReader(noSchema).doNotDisturb(), std::nullopt);
    // The second argument names a gsettings program that does not exist, which also gives nullopt.
    EXPECT_EQ(
        GnomeBannersReader(settings.environment, settings.dir.file("no-gsettings")).doNotDisturb(),
        std::nullopt);
}

// The notification server's side: org.freedesktop.Notifications and dunst's
// interface on one object, served from a thread of its own so that the
// blocking property reads of the test's thread are answered.
class NotificationsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
    Q_PROPERTY(bool Inhibited READ inhibited)
public:
    NotificationsAdaptor(QObject* parent, std::atomic<bool>& flag)
        : QDBusAbstractAdaptor(parent), flag_(flag) {}
    // Reads the shared atomic, so the test thread can change the flag while the server thread
    // answers property reads.
    bool inhibited() const { return flag_; }

private:
    std::atomic<bool>& flag_;
};

class DunstAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.dunstproject.cmd0")
    Q_PROPERTY(bool paused READ paused)
public:
    DunstAdaptor(QObject* parent, std::atomic<bool>& flag)
        : QDBusAbstractAdaptor(parent), flag_(flag) {}
    bool paused() const { return flag_; }

private:
    std::atomic<bool>& flag_;
};

class NotificationServer {
public:
    enum class Kind { withInhibited, dunst };

    // Uses its own bus connection under its own name. The object gets exactly one adaptor, chosen
    // by kind, and both kinds report the same flag.
    NotificationServer(const QString& busAddress, Kind kind)
        : connection_(QDBusConnection::connectToBus(busAddress, "notification-server")),
          object_(new QObject) {
        if (kind == Kind::withInhibited)
            new NotificationsAdaptor(object_, flag);
        else
            new DunstAdaptor(object_, flag);
        // The object lives on the server's thread, so it can answer while the test thread is
        // blocked in a property read on the client connection.
        object_->moveToThread(&thread_);
        thread_.start();
        connection_.registerObject("/org/freedesktop/Notifications", object_,
                                   QDBusConnection::ExportAdaptors);
        // Stays false if the name could not be taken, and each test asserts on it before reading.
        registered = connection_.registerService("org.freedesktop.Notifications");
    }
    // The name and object are removed from the bus first, and the thread is stopped before the
    // connection is closed.
    ~NotificationServer() {
        connection_.unregisterService("org.freedesktop.Notifications");
        connection_.unregisterObject("/org/freedesktop/Notifications");
        // Deleted on its own thread, which runs the deferred deletion as it ends.
        object_->deleteLater();
        thread_.quit();
        thread_.wait();
        QDBusConnection::disconnectFromBus("notification-server");
    }

    std::atomic<bool> flag{false};
    bool registered = false;

private:
    QDBusConnection connection_;
    QObject* object_;
    QThread thread_;
};

// Starts a private desktop session, without a window manager or tray host, and opens the client
// connection "focus-client" on its bus. TearDown closes that named connection.
class FocusOnSessionBus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.isReady());
        ASSERT_TRUE(bus.isConnected());
    }
    void TearDown() override { QDBusConnection::disconnectFromBus("focus-client"); }

    DesktopSession session{DesktopSession::Options{.windowManager = false, .trayHost = false}};
    QDBusConnection bus = QDBusConnection::connectToBus(session.busAddress(), "focus-client");
};

TEST_F(FocusOnSessionBus, ReadsTheInhibitedPropertyOfTheNotificationServer) {
    NotificationsInhibitedReader reader(bus);
    // With no server holding the name, the read cannot be answered and gives nullopt.
    EXPECT_EQ(reader.doNotDisturb(), std::nullopt);  // no server

    NotificationServer server(session.busAddress(), NotificationServer::Kind::withInhibited);
    ASSERT_TRUE(server.registered);
    EXPECT_EQ(reader.doNotDisturb(), false);
    server.flag = true;
    EXPECT_EQ(reader.doNotDisturb(), true);
    // This server exports only the Inhibited interface, so the dunst reader finds no paused
    // property and gives nullopt.
    EXPECT_EQ(DunstPausedReader(bus).doNotDisturb(), std::nullopt);
}

// On a desktop that is not GNOME the list has no GNOME reader, so dunst's paused flag decides. On
// "ubuntu:GNOME" the GNOME setting is asked first and wins, even though dunst is paused.
TEST_F(FocusOnSessionBus, DesktopReadersFallBackToDunstAndAskGnomeOnlyOnGnome) {
    NotificationServer dunst(session.busAddress(), NotificationServer::Kind::dunst);
    ASSERT_TRUE(dunst.registered);
    GnomeSettings settings;
    settings.showBanners(true);

    QProcessEnvironment other = settings.environment;
    other.insert("XDG_CURRENT_DESKTOP", "XFCE");
    // XDG_CURRENT_DESKTOP is the only difference between the two environments.
    FocusMonitor elsewhere(FocusMonitor::desktopReaders(other, bus));
    QProcessEnvironment gnome = settings.environment;
    gnome.insert("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    FocusMonitor onGnome(FocusMonitor::desktopReaders(gnome, bus));

    EXPECT_EQ(elsewhere.sample(), FocusState::off);
    dunst.flag = true;
    EXPECT_EQ(elsewhere.sample(), FocusState::on);
    // GNOME's own setting answers first there: banners are shown.
    EXPECT_EQ(onGnome.sample(), FocusState::off);
}

}  // namespace
}  // namespace tesk::test

#include "FocusMonitorTest.moc"
