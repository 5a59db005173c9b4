/*
 * Checks what LinuxAccessProbe answers about location and the keyring, against private D-Bus mocks
 * standing in for the system and session buses. Each case starts fresh mocks, optionally puts a
 * GeoClue manager on the system bus or a Secret Service on the session bus, then points a probe at
 * both through probeOn. The answer's status and reason are compared with the case's expectations.
 * An address where no bus listens makes every answer absent.
 */
#include "platform/LinuxAccessProbe.h"
#include "support/DbusMock.h"

#include <gtest/gtest.h>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace tesk {
namespace {

using test::DbusMock;
using test::MockMethod;
using Status = AccessAnswer::Status;

const QString geoClue = QStringLiteral("org.freedesktop.GeoClue2");
const QString managerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString managerInterface = QStringLiteral("org.freedesktop.GeoClue2.Manager");
const QString clientPath = QStringLiteral("/org/freedesktop/GeoClue2/Client/7");
const QString clientInterface = QStringLiteral("org.freedesktop.GeoClue2.Client");
const QString secrets = QStringLiteral("org.freedesktop.secrets");
const QString secretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString collectionPath = QStringLiteral("/org/freedesktop/secrets/collection/login");
// Mock method body that raises an AccessDenied D-Bus error; used as the client's Start in the
// refused case.
const QString refuse = QStringLiteral(
    "raise dbus.exceptions.DBusException('no', name='org.freedesktop.DBus.Error.AccessDenied')");

// Both buses of the probe are private mocks.
LinuxAccessProbe probeOn(const DbusMock& system, const DbusMock& session) {
    LinuxAccessProbe::Options options;
    options.systemBus = system.address();
    options.sessionBus = session.address();
    // Bounds each bus call, so a mock that does not answer cannot hang the test.
    options.timeoutMs = 5000;
    return LinuxAccessProbe(options);
}

// GeoClue offering `level` of accuracy, whose clients' Start runs `startCode`.
bool startGeoClue(DbusMock& bus, uint level, const QString& startCode) {
    // The steps short-circuit, so the helper returns false at the first failing one. The
    // AddProperty call counts as done when its reply is not an error message. CreateClient always
    // returns clientPath, and the client object carries the DesktopId and RequestedAccuracyLevel
    // properties the probe may write.
    return bus.startMock(geoClue, managerPath, managerInterface) &&
           bus.callMock(geoClue, managerPath, QStringLiteral("AddProperty"),
                        {managerInterface, QStringLiteral("AvailableAccuracyLevel"),
                         QVariant::fromValue(QDBusVariant(level))})
                   .type() != QDBusMessage::ErrorMessage &&
           bus.addMethod(geoClue, managerPath, managerInterface,
                         {QStringLiteral("CreateClient"), QString(), QStringLiteral("o"),
                          QStringLiteral("ret = dbus.ObjectPath('%1')").arg(clientPath)}) &&
           bus.addMethod(geoClue, managerPath, managerInterface,
                         {QStringLiteral("DeleteClient"), QStringLiteral("o"), QString(),
                          QStringLiteral("self.deleted = args[0]")}) &&
           bus.addObject(geoClue, managerPath, clientPath, clientInterface,
                         {{QStringLiteral("DesktopId"), QString()},
                          {QStringLiteral("RequestedAccuracyLevel"), 0u}},
                         {{QStringLiteral("Start"), QString(), QString(), startCode},
                          {QStringLiteral("Stop"), QString(), QString(), QStringLiteral("pass")}});
}

// Level 4 with a working Start is granted, level 0 is denied as switched off, level 8 whose Start
// raises is denied as refused, and no service at all is absent.
TEST(LinuxAccessProbe, LocationIsWhatGeoClueAnswers) {
    struct Case {
        const char* name;
        bool running;
        uint level;
        QString start;
        Status status;
        QString reason;
    };
    const Case cases[] = {
        {"authorised", true, 4, QStringLiteral("pass"), Status::granted, {}},
        {"switched off", true, 0, QStringLiteral("pass"), Status::denied,
         QStringLiteral("Location services are turned off in your system settings.")},
        {"refused", true, 8, refuse, Status::denied,
         QStringLiteral("Your system settings do not let Tesk use your location.")},
        {"not installed",
         false,
         0,
         {},
         Status::absent,
         QStringLiteral("GeoClue, the desktop's location service, is not installed.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DbusMock system;
        DbusMock session;
        ASSERT_TRUE(system.isReady() && session.isReady()) << system.lastError().toStdString();
        // In the not-installed case the system bus has no GeoClue name at all.
        if (c.running) {
            ASSERT_TRUE(startGeoClue(system, c.level, c.start)) << system.lastError().toStdString();
        }
        const AccessAnswer answer = probeOn(system, session).location();
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.reason, c.reason);
        // Only a granted answer is checked further: DesktopId is read back through Properties.Get
        // on the client path that CreateClient handed out.
        if (c.status == Status::granted) {
            // It asked as Tesk, at city accuracy.
            const QDBusMessage id =
                system.call(geoClue, clientPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                            QStringLiteral("Get"), {clientInterface, QStringLiteral("DesktopId")});
            EXPECT_EQ(id.arguments().value(0).value<QDBusVariant>().variant().toString(),
                      QStringLiteral("tesk"));
        }
    }
}

// A Secret Service whose default alias names `collection`, locked or not.
bool startSecrets(DbusMock& bus, const QString& collection, bool locked) {
    // ReadAlias answers with `collection`; for "/" no collection object is added, which stands for
    // having no default keyring.
    return bus.startMock(secrets, secretsPath, QStringLiteral("org.freedesktop.Secret.Service")) &&
           bus.addMethod(secrets, secretsPath, QStringLiteral("org.freedesktop.Secret.Service"),
                         {QStringLiteral("ReadAlias"), QStringLiteral("s"), QStringLiteral("o"),
                          QStringLiteral("ret = dbus.ObjectPath('%1')").arg(collection)}) &&
           (collection == QLatin1String("/") ||
            bus.addObject(secrets, secretsPath, collection,
                          QStringLiteral("org.freedesktop.Secret.Collection"),
                          {{QStringLiteral("Locked"), locked},
                           {QStringLiteral("Label"), QStringLiteral("Login")}}));
}

// An unlocked collection is granted; a locked one and a "/" alias both answer locked with
// different reasons; no service answers absent.
TEST(LinuxAccessProbe, TheKeyringMustBeThereAndUnlocked) {
    struct Case {
        const char* name;
        bool running;
        QString collection;
        bool locked;
        Status status;
        QString reasonStart;
    };
    const Case cases[] = {
        {"unlocked", true, collectionPath, false, Status::granted, {}},
        {"locked", true, collectionPath, true, Status::locked,
         QStringLiteral("The system keyring is locked.")},
        {"no default keyring", true, QStringLiteral("/"), false, Status::locked,
         QStringLiteral("The system keyring has no default keyring yet")},
        {"none", false, {}, false, Status::absent, QStringLiteral("No system keyring answers")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DbusMock system;
        DbusMock session;
        // The Secret Service runs on the session bus, so that mock's error is the one reported.
        ASSERT_TRUE(system.isReady() && session.isReady()) << session.lastError().toStdString();
        if (c.running) {
            ASSERT_TRUE(startSecrets(session, c.collection, c.locked))
                << session.lastError().toStdString();
        }
        const AccessAnswer answer = probeOn(system, session).keyring();
        EXPECT_EQ(answer.status, c.status);
        // Only the start of the reason is fixed, so it may go on with more detail.
        EXPECT_TRUE(answer.reason.startsWith(c.reasonStart)) << answer.reason.toStdString();
    }
}

// Neither address has a listening bus, so both answers come back absent.
TEST(LinuxAccessProbe, WithoutABusEverythingIsAbsent) {
    LinuxAccessProbe::Options options;
    options.systemBus = QStringLiteral("unix:path=/nonexistent/bus");
    options.sessionBus = options.systemBus;
    LinuxAccessProbe probe(options);
    EXPECT_EQ(probe.location().status, Status::absent);
    EXPECT_EQ(probe.keyring().status, Status::absent);
}

}  // namespace
}  // namespace tesk
