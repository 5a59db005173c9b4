/*
 * Tests for the GeoClue location provider against a mocked GeoClue service on a private D-Bus. The
 * mock has a manager that hands out one client, one location object, and a client whose Start
 * method runs Python code given by each test. The tests check the fix delivered, the client
 * properties the provider sets before starting, and that a refusal or a missing service gives no
 * fix and exactly one log line.
 */
#include "context/GeoClueLocationProvider.h"
#include "support/DbusMock.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace tesk {
namespace {

using test::DbusMock;
using test::eventually;
using test::runEventsFor;
using test::MockMethod;

// The bus name and object paths the mock serves. The client and location paths are the ones
// GetClient and the LocationUpdated signal hand back.
const QString service = QStringLiteral("org.freedesktop.GeoClue2");
const QString managerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString clientPath = QStringLiteral("/org/freedesktop/GeoClue2/Client/1");
const QString locationPath = QStringLiteral("/org/freedesktop/GeoClue2/Client/1/Location/0");
const QString clientInterface = QStringLiteral("org.freedesktop.GeoClue2.Client");

// GeoClue's manager, one client and one location, enough for a city fix.
// `startCode` is the Python body of the client's Start method.
bool startGeoClue(DbusMock& bus, const QString& startCode) {
    // Each step runs only if the one before it succeeded, and the first failure makes the whole
    // call return false. The client starts inactive, with an empty desktop id, zero accuracy and
    // threshold, and a location of "/".
    return bus.startMock(service, managerPath,
                         QStringLiteral("org.freedesktop.GeoClue2.Manager")) &&
           bus.addMethod(service, managerPath, QStringLiteral("org.freedesktop.GeoClue2.Manager"),
                         {QStringLiteral("GetClient"), QString(), QStringLiteral("o"),
                          QStringLiteral("ret = dbus.ObjectPath('%1')").arg(clientPath)}) &&
           bus.addObject(service, managerPath, locationPath,
                         QStringLiteral("org.freedesktop.GeoClue2.Location"),
                         {{QStringLiteral("Latitude"), 51.34},
                          {QStringLiteral("Longitude"), 12.37},
                          {QStringLiteral("Accuracy"), 5000.0}}) &&
           bus.addObject(service, managerPath, clientPath, clientInterface,
                         {{QStringLiteral("DesktopId"), QString()},
                          {QStringLiteral("RequestedAccuracyLevel"), 0u},
                          {QStringLiteral("DistanceThreshold"), 0u},
                          {QStringLiteral("Active"), false},
                          {QStringLiteral("Location"), QVariant::fromValue(QDBusObjectPath("/"))}},
                         {{QStringLiteral("Start"), QString(), QString(), startCode},
                          {QStringLiteral("Stop"), QString(), QString(), QStringLiteral("pass")}});
}

// Reads one client property through the standard Properties interface and unwraps the variant
// inside the reply.
QVariant clientProperty(DbusMock& bus, const QString& name) {
    const QDBusMessage reply =
        bus.call(service, clientPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("Get"), {clientInterface, name});
    // An error reply has no arguments, so this yields an invalid QVariant instead of crashing.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

TEST(GeoClueLocationProvider, AsksForCityAccuracyAndDeliversTheFix) {
    DbusMock bus;
    ASSERT_TRUE(bus.isReady()) << bus.lastError().toStdString();
    // Start emits LocationUpdated from "/" to the location object. This is how the mock delivers
    // the fix at 51.34, 12.37.
    ASSERT_TRUE(startGeoClue(bus, QStringLiteral("self.EmitSignal('%1', 'LocationUpdated', 'oo', "
                                                 "[dbus.ObjectPath('/'), dbus.ObjectPath('%2')])")
                                      .arg(clientInterface, locationPath)))
        << bus.lastError().toStdString();

    GeoClueLocationProvider geoClue(bus.connection(), QStringLiteral("tesk"));
    std::vector<Coordinate> fixes;
    geoClue.setFixHandler([&](const Coordinate& fix) { fixes.push_back(fix); });
    geoClue.start();
    // The fix arrives asynchronously, so the test waits for it instead of checking at once.
    ASSERT_TRUE(eventually([&] { return !fixes.empty(); }));
    EXPECT_EQ(fixes.front(), (Coordinate{51.34, 12.37}));
    EXPECT_EQ(clientProperty(bus, QStringLiteral("DesktopId")).toString(), QStringLiteral("tesk"));
    // After the fix, the client must carry the desktop id given to the provider and the city
    // accuracy level the provider asked for.
    EXPECT_EQ(clientProperty(bus, QStringLiteral("RequestedAccuracyLevel")).toUInt(),
              GeoClueLocationProvider::cityAccuracy);
}

// Runs the same checks twice: once with Start raising AccessDenied, and once with no GeoClue
// service on the bus at all.
TEST(GeoClueLocationProvider, RefusalOrAbsenceGiveNoFixAndOneLogLine) {
    const QString refuse = QStringLiteral(
        "raise dbus.exceptions.DBusException('not allowed', "
        "name='org.freedesktop.DBus.Error.AccessDenied')");
    for (const bool serviceRuns : {true, false}) {
        DbusMock bus;
        ASSERT_TRUE(bus.isReady()) << bus.lastError().toStdString();
        if (serviceRuns) {
            ASSERT_TRUE(startGeoClue(bus, refuse)) << bus.lastError().toStdString();
        }
        test::LogCapture log;
        GeoClueLocationProvider geoClue(bus.connection(), QStringLiteral("tesk"));
        bool fixed = false;
        geoClue.setFixHandler([&](const Coordinate&) { fixed = true; });
        geoClue.start();
        // Waits until the first failure has been logged before starting the provider a second
        // time.
        ASSERT_TRUE(eventually([&] { return !log.lines().isEmpty(); }));
        geoClue.start();  // asking again changes nothing
        runEventsFor(200);
        EXPECT_FALSE(fixed);
        // The second start adds no log line of its own, even after 200 ms of events.
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().front().contains(serviceRuns ? QStringLiteral("AccessDenied")
                                                             : QStringLiteral("ServiceUnknown")))
            << log.lines().front().toStdString();
    }
}

}  // namespace
}  // namespace tesk
