#include "app/LaunchAtLogin.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

namespace tesk {
namespace {

TEST(LaunchAtLogin, WritesAndRemovesTheAutostartEntry) {
    test::TempDir dir;
    const QString file = dir.file(QStringLiteral("autostart/tesk.desktop"));
    LaunchAtLogin login(file, QStringLiteral("/usr/bin/tesk"));
    EXPECT_FALSE(login.isEnabled());
    EXPECT_TRUE(login.setEnabled(true));
    EXPECT_TRUE(login.isEnabled());
    QFile entry(file);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("\nExec=/usr/bin/tesk\n"));
    EXPECT_TRUE(login.setEnabled(false));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(login.setEnabled(false));
}

TEST(LaunchAtLogin, QuotesPathsThatNeedIt) {
    struct Case {
        const char* path;
        const char* exec;
    };
    for (const Case& c : {Case{"/opt/My Apps/tesk", "Exec=\"/opt/My Apps/tesk\""},
                          Case{"/opt/a$b/tesk", "Exec=\"/opt/a\\\\$b/tesk\""},
                          Case{"/opt/100%/tesk", "Exec=\"/opt/100%%/tesk\""}}) {
        EXPECT_TRUE(LaunchAtLogin::desktopEntry(QString::fromUtf8(c.path)).contains(c.exec))
            << c.path;
    }
}

TEST(LaunchAtLogin, AnEntryTheUserSwitchedOffCountsAsOff) {
    test::TempDir dir;
    const QString file = dir.file(QStringLiteral("tesk.desktop"));
    QFile entry(file);
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nExec=tesk\nHidden=true\n");
    entry.close();
    EXPECT_FALSE(LaunchAtLogin(file, QStringLiteral("tesk")).isEnabled());
}

TEST(LaunchAtLogin, AFailureIsReportedAndLogged) {
    test::TempDir dir;
    QFile blocker(dir.file(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    test::LogCapture log;
    LaunchAtLogin login(dir.file(QStringLiteral("autostart/tesk.desktop")), QStringLiteral("tesk"));
    EXPECT_FALSE(login.setEnabled(true));
    EXPECT_TRUE(log.contains(QStringLiteral("[Vimo] LaunchAtLogin: failed to enable: ")));
}

}  // namespace
}  // namespace tesk
