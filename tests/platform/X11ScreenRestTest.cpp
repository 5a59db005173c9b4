// The screen at rest: the session's lock as logind tells it, on a private
// system bus with python-dbusmock's logind.

#include "platform/X11ScreenRest.h"
#include "support/DbusMock.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

const QString login = QStringLiteral("org.freedesktop.login1");
const QString session = QStringLiteral("/org/freedesktop/login1/session/auto");

TEST(X11ScreenRest, FollowsTheLockOfTheSession) {
    test::DbusMock bus;
    ASSERT_TRUE(bus.isReady()) << bus.lastError().toStdString();
    ASSERT_TRUE(bus.startTemplate(QStringLiteral("logind"), login))
        << bus.lastError().toStdString();
    // The caller's session, as logind finds it for "auto".
    bus.callMock(
        login, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("AddSession"),
        {QStringLiteral("auto"), QStringLiteral("seat0"), 1000u, QStringLiteral("me"), true});
    bus.call(login, session, QStringLiteral("org.freedesktop.login1.Session"),
             QStringLiteral("SetLockedHint"), {true});

    X11ScreenRest rest(nullptr, bus.connection());
    int changes = 0;
    QObject::connect(&rest, &X11ScreenRest::changed, [&] { ++changes; });
    // Locked before it started: read at once.
    EXPECT_TRUE(test::eventually([&] { return rest.isLocked(); }));
    EXPECT_TRUE(rest.isResting());

    bus.call(login, session, QStringLiteral("org.freedesktop.login1.Session"),
             QStringLiteral("SetLockedHint"), {false});
    EXPECT_TRUE(test::eventually([&] { return !rest.isLocked(); }));
    EXPECT_FALSE(rest.isResting());
    bus.call(login, session, QStringLiteral("org.freedesktop.login1.Session"),
             QStringLiteral("SetLockedHint"), {true});
    EXPECT_TRUE(test::eventually([&] { return rest.isLocked(); }));
    EXPECT_EQ(changes, 3);
}

TEST(X11ScreenRest, WithoutALoginSessionOrAnXServerTheScreenNeverRests) {
    test::DbusMock bus;
    ASSERT_TRUE(bus.isReady()) << bus.lastError().toStdString();
    ASSERT_TRUE(bus.startTemplate(QStringLiteral("logind"), login))
        << bus.lastError().toStdString();
    X11ScreenRest rest(nullptr, bus.connection());
    // The mock knows no session "auto": GetSession leads nowhere.
    test::runEventsFor(500);
    EXPECT_FALSE(rest.isResting());
    X11ScreenRest alone(nullptr, QDBusConnection(QString()));
    EXPECT_FALSE(alone.isResting());
}

}  // namespace
}  // namespace tesk
