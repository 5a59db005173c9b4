#include "platform/FreedesktopNotifier.h"

#include "support/DbusMock.h"
#include "support/Eventually.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

const QString notificationsName = QStringLiteral("org.freedesktop.Notifications");

// The Notify calls the mock daemon logged, one line each.
QStringList notifyCalls(const QString& logFile) {
    QStringList calls;
    for (const QString& line : QString::fromUtf8(test::readFile(logFile)).split(u'\n')) {
        if (line.contains(QStringLiteral(" Notify ")))
            calls.append(line);
    }
    return calls;
}

TEST(FreedesktopNotifier, NotifiesThroughTheDaemonAndReplacesItsLastBubble) {
    test::DbusMock bus;
    ASSERT_TRUE(bus.isReady()) << bus.lastError().toStdString();
    test::TempDir dir;
    const QString log = dir.file(QStringLiteral("daemon.log"));
    ASSERT_TRUE(
        bus.startTemplate(QStringLiteral("notification_daemon"), notificationsName, {}, log))
        << bus.lastError().toStdString();
    FreedesktopNotifier notifier(bus.connection());

    notifier.notify(QStringLiteral("Tesk cannot read its preferences file"),
                    QStringLiteral("line 3, column 4: <unterminated> & more"));
    ASSERT_TRUE(test::eventually([&] { return notifyCalls(log).size() == 1; }));
    const QString first = notifyCalls(log).front();
    EXPECT_TRUE(first.contains(QStringLiteral("\"Tesk\" 0 "))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Tesk cannot read its preferences file")));
    // Servers may read the body as markup: it travels escaped.
    EXPECT_TRUE(first.contains(QStringLiteral("&lt;unterminated&gt; &amp; more")))
        << first.toStdString();

    // The daemon's id for the first bubble comes back asynchronously; the next
    // message replaces that bubble.
    ASSERT_TRUE(test::eventually([&] { return notifier.lastBubble() != 0; }));
    notifier.notify(QStringLiteral("Tesk uses defaults for some preferences"),
                    QStringLiteral("vimo.pet.kind is \"dragon\""));
    ASSERT_TRUE(test::eventually([&] { return notifyCalls(log).size() == 2; }));
    EXPECT_TRUE(
        notifyCalls(log).back().contains(QStringLiteral("\"Tesk\" %1 ").arg(notifier.lastBubble())))
        << notifyCalls(log).back().toStdString();
}

TEST(FreedesktopNotifier, WithoutADaemonNothingShowsAndNothingBlocks) {
    test::DbusMock bus;
    ASSERT_TRUE(bus.isReady()) << bus.lastError().toStdString();
    test::LogCapture log;
    test::DetailLogging detail(QStringLiteral("tesk.platform"));
    FreedesktopNotifier notifier(bus.connection());

    notifier.notify(QStringLiteral("summary"), QStringLiteral("body"));

    EXPECT_TRUE(test::eventually(
        [&] { return log.contains(QStringLiteral("desktop notification not shown")); }));
}

}  // namespace
}  // namespace tesk
