#include "support/DbusMock.h"

#include <gtest/gtest.h>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace tesk {
namespace {

const QString service = QStringLiteral("org.example.Thermostat");
const QString path = QStringLiteral("/org/example/Thermostat");
const QString interface = QStringLiteral("org.example.Thermostat");

// Code that opens the system bus itself (QDBusConnection::systemBus()) reaches
// the private bus and the mocks on it. Qt keeps that connection for the rest
// of the process, which is why this is the only test here that uses it.
TEST(DbusMockTest, ABareMockAnswersOnTheProcessSystemBus) {
    test::DbusMock bus;
    ASSERT_TRUE(bus.isReady()) << bus.lastError().toStdString();
    ASSERT_TRUE(bus.startMock(service, path, interface)) << bus.lastError().toStdString();
    ASSERT_TRUE(bus.addMethod(
        service, path, interface,
        {QStringLiteral("Target"), QString(), QStringLiteral("d"), QStringLiteral("ret = 21.5")}))
        << bus.lastError().toStdString();

    QDBusConnection system = QDBusConnection::systemBus();
    ASSERT_TRUE(system.isConnected());
    EXPECT_TRUE(system.interface()->isServiceRegistered(service).value());
    const QDBusMessage reply = system.call(
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Target")));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_DOUBLE_EQ(reply.arguments().constFirst().toDouble(), 21.5);
}

TEST(DbusMockTest, ATemplateThatCannotStartSaysWhy) {
    test::DbusMock bus;
    ASSERT_TRUE(bus.isReady()) << bus.lastError().toStdString();
    EXPECT_FALSE(bus.startTemplate(QStringLiteral("no_such_template"), service));
    EXPECT_TRUE(bus.lastError().contains(QLatin1String("no_such_template")))
        << bus.lastError().toStdString();
    EXPECT_FALSE(bus.waitForName(service, 100));
}

}  // namespace
}  // namespace tesk
