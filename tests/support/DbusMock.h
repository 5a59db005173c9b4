#pragma once

#include "support/Eventually.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

namespace tesk::test {

// The configuration of a private bus that lets anyone own any name and talk
// to anyone, listening in `folder`; `more` adds elements of its own.
QByteArray busConfiguration(const QString& folder, const QString& more = {});

// A private system bus for one test, with python3-dbusmock services on it.
//
// The constructor starts a dbus-daemon of its own and points this process's
// DBUS_SYSTEM_BUS_ADDRESS at it (the old value comes back at the end).
// Qt opens QDBusConnection::systemBus() once per process and keeps it, so
// code under test that uses systemBus() itself needs the DbusMock created
// before that first use and kept for the whole test program (a gtest
// Environment or a static in SetUpTestSuite). Code that takes a connection
// is handed connection(), which belongs to this bus alone, so each test may
// have a fresh DbusMock.
//
//   DbusMock bus;
//   ASSERT_TRUE(bus.startTemplate("upower", "org.freedesktop.UPower",
//                                 {{"OnBattery", true}})) << bus.lastError();
//   bus.callMock("org.freedesktop.UPower", "/org/freedesktop/UPower",
//                "AddDischargingBattery", {"bat0", "Battery", 42.0, qint64(5400)});
//
// Everything started ends with the object.
// A method body for the mock, in Python (see dbusmock's AddMethod).
struct MockMethod {
    QString name;
    QString inSignature;
    QString outSignature;
    QString code;
};

class DbusMock {
public:
    DbusMock();
    ~DbusMock();
    DbusMock(const DbusMock&) = delete;
    DbusMock& operator=(const DbusMock&) = delete;

    bool isReady() const { return ready_; }
    const QString& address() const { return address_; }
    // A connection of its own to the private bus.
    QDBusConnection connection() const;
    // What went wrong last, for test failure messages.
    const QString& lastError() const { return lastError_; }

    // `python3 -m dbusmock --system --template <name> -p <parameters>`; waits
    // until `busName` is owned. `logFile`, when given, receives the mock's log
    // (every property read and method call).
    bool startTemplate(const QString& templateName, const QString& busName,
                       const QJsonObject& parameters = {}, const QString& logFile = {});
    // A bare mock: `busName` owning one object at `path` with `interface`;
    // fill it with addObject(), addMethod() and the like through callMock().
    bool startMock(const QString& busName, const QString& path, const QString& interface);

    // A blocking call on the private bus (5 s at most); the reply or the error.
    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments = {});
    // A method of the mock's control interface org.freedesktop.DBus.Mock on
    // `path`: template methods (AddAC, AddWiFiDevice, ...) and the generic
    // ones (AddProperty, UpdateProperties, EmitSignal, ...).
    QDBusMessage callMock(const QString& service, const QString& path, const QString& method,
                          const QVariantList& arguments = {});
    // org.freedesktop.DBus.Mock.AddObject on the mock's main object
    // `mockPath`. Property values travel as their C++ types (uint for "u",
    // qint64 for "x", QByteArray for "ay", QDBusObjectPath for "o").
    bool addObject(const QString& service, const QString& mockPath, const QString& path,
                   const QString& interface, const QVariantMap& properties,
                   const std::vector<MockMethod>& methods = {});
    // org.freedesktop.DBus.Mock.AddMethod on the object at `path`.
    bool addMethod(const QString& service, const QString& path, const QString& interface,
                   const MockMethod& method);

    bool waitForName(const QString& busName, int timeoutMs = 10000);

private:
    // Output goes to pipes, or with `errorFile` standard output is dropped
    // and standard error goes to that file.
    QProcess* spawn(const QString& program, const QStringList& arguments,
                    const QString& errorFile = {});
    bool startDaemon();
    bool startPython(const QStringList& arguments, const QString& busName);
    static bool succeeded(const QDBusMessage& reply, QString& error);

    QTemporaryDir dir_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    QString address_;
    QString connectionName_;
    QByteArray previousAddress_;
    bool hadPreviousAddress_ = false;
    bool ready_ = false;
    QString lastError_;
};

}  // namespace tesk::test
