/*
 * Runs a private dbus-daemon listening on a socket in a temporary folder and points
 * DBUS_SYSTEM_BUS_ADDRESS at it for as long as the object lives, so python-dbusmock started with
 * --system serves on it. The constructor writes the bus configuration, spawns the daemon and reads
 * its address from standard output. It then connects a Qt connection under a name unique to this
 * object and only then sets ready_, which startTemplate and startMock require. The call helpers
 * send blocking calls on that connection and keep the last error text in lastError_. The
 * destructor disconnects, stops the child processes, newest first, and puts the environment
 * variable back as it found it.
 */
#include "support/DbusMock.h"
#include "support/Eventually.h"
#include "support/ProbeProcess.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>
#include <atomic>

Q_DECLARE_METATYPE(tesk::test::MockMethod)

namespace tesk::test {

// Marshals a method as a D-Bus structure of name, input signature, output signature and code; the
// read operator below must use the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const MockMethod& method) {
    argument.beginStructure();
    argument << method.name << method.inSignature << method.outSignature << method.code;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, MockMethod& method) {
    argument.beginStructure();
    argument >> method.name >> method.inSignature >> method.outSignature >> method.code;
    argument.endStructure();
    return argument;
}

namespace {

const char* const systemBusVariable = "DBUS_SYSTEM_BUS_ADDRESS";
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
// Blocking calls give up after 5 seconds.
constexpr int callTimeoutMs = 5000;

// The interpreter that Debian's python3-dbusmock belongs to, not whatever
// python3 comes first on the PATH.
QString python() {
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo::exists(system) ? system : QStringLiteral("python3");
}

QString nextConnectionName() {
    // The atomic counter gives every instance its own connection name, so two mocks in one process
    // never share Qt's named connection.
    static std::atomic<int> counter{0};
    return QStringLiteral("tesk-dbusmock-%1").arg(++counter);
}

}  // namespace

DbusMock::DbusMock() : connectionName_(nextConnectionName()) {
    // The types must be registered before a QList<MockMethod> is put into a message in addObject.
    qDBusRegisterMetaType<MockMethod>();
    qDBusRegisterMetaType<QList<MockMethod>>();
    // Both whether the variable was set and its value are kept, so the destructor can tell an
    // unset variable from an empty one.
    hadPreviousAddress_ = qEnvironmentVariableIsSet(systemBusVariable);
    previousAddress_ = qgetenv(systemBusVariable);
    if (!dir_.isValid()) {
        lastError_ = QStringLiteral("no temporary folder");
        return;
    }
    if (!startDaemon())
        return;
    // Set only once the daemon has printed its address; spawn also passes the address to each
    // child explicitly.
    qputenv(systemBusVariable, address_.toUtf8());
    QDBusConnection bus = QDBusConnection::connectToBus(address_, connectionName_);
    if (!bus.isConnected()) {
        lastError_ = QStringLiteral("cannot connect: ") + bus.lastError().message();
        return;
    }
    // Every earlier return leaves ready_ false with lastError_ saying why.
    ready_ = true;
}

DbusMock::~DbusMock() {
    // The connection is dropped before the daemon is stopped.
    QDBusConnection::disconnectFromBus(connectionName_);
    // Newest first, so the mocks stop before the daemon, which was spawned first.
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        (*it)->terminate();
        // Each process gets 3 seconds to exit after terminate before it is killed.
        if (!(*it)->waitForFinished(3000)) {
            (*it)->kill();
            (*it)->waitForFinished(3000);
        }
    }
    if (hadPreviousAddress_)
        qputenv(systemBusVariable, previousAddress_);
    else
        qunsetenv(systemBusVariable);
}

QDBusConnection DbusMock::connection() const {
    return QDBusConnection(connectionName_);
}

// The process is owned by processes_, so the returned pointer stays valid until the destructor.
// The result of waitForStarted is not checked here; a process that never started shows up later as
// an empty read or a NotRunning state.
QProcess* DbusMock::spawn(const QString& program, const QStringList& arguments,
                          const QString& errorFile) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!address_.isEmpty())
        env.insert(QString::fromLatin1(systemBusVariable), address_);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // With an error file, standard output is discarded and standard error goes to the file;
    // without one, both stay as pipes, which the daemon needs so its address can be read.
    if (!errorFile.isEmpty()) {
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(errorFile);
    }
    process->start(program, arguments);
    process->waitForStarted(5000);
    processes_.push_back(std::move(process));
    return processes_.back().get();
}

bool DbusMock::startDaemon() {
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(busConfiguration(dir_.path())) < 0) {
        lastError_ = QStringLiteral("cannot write ") + config;
        return false;
    }
    file.close();
    // --print-address=1 writes the bus address to descriptor 1, standard output, where readLineOf
    // waits up to 15 seconds for it.
    QProcess* daemon = spawn(QStringLiteral("dbus-daemon"),
                             {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                              QStringLiteral("--print-address=1")});
    address_ = readLineOf(*daemon, 15000);
    if (address_.isEmpty()) {
        lastError_ = QStringLiteral("dbus-daemon did not start: ") +
                     QString::fromLocal8Bit(daemon->readAllStandardError());
        return false;
    }
    return true;
}

bool DbusMock::startTemplate(const QString& templateName, const QString& busName,
                             const QJsonObject& parameters, const QString& logFile) {
    QStringList arguments = {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                             QStringLiteral("--system"), QStringLiteral("--template"),
                             templateName};
    if (!parameters.isEmpty()) {
        // Parameters go to the template as one compact JSON argument.
        arguments << QStringLiteral("--parameters")
                  << QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact));
    }
    if (!logFile.isEmpty())
        arguments << QStringLiteral("--logfile") << logFile;
    return startPython(arguments, busName);
}

bool DbusMock::startMock(const QString& busName, const QString& path, const QString& interface) {
    return startPython({QStringLiteral("-m"), QStringLiteral("dbusmock"),
                        QStringLiteral("--system"), busName, path, interface},
                       busName);
}

bool DbusMock::startPython(const QStringList& arguments, const QString& busName) {
    // Without a bus, the earlier error is kept behind this prefix.
    if (!ready_) {
        lastError_ = QStringLiteral("no private bus: ") + lastError_;
        return false;
    }
    // The mock logs every call to standard output when it has no log file;
    // a pipe nobody reads would fill up and stall it.
    const QString errors = dir_.filePath(QStringLiteral("mock-%1.err").arg(processes_.size()));
    QProcess* mock = spawn(python(), arguments, errors);
    QDeadlineTimer deadline(15000);
    // Polls until the mock owns its bus name; each turn waits at most 20 milliseconds, and the
    // overall limit is 15 seconds.
    while (!connection().interface()->isServiceRegistered(busName)) {
        // Waiting on the process notices at once when it gave up.
        if (mock->waitForFinished(20) || mock->state() == QProcess::NotRunning ||
            deadline.hasExpired()) {
            QFile file(errors);
            // The mock's standard error explains most failures, so its contents go into
            // lastError_.
            file.open(QIODevice::ReadOnly);
            lastError_ = QStringLiteral("dbusmock did not take %1: %2")
                             .arg(busName, QString::fromLocal8Bit(file.readAll()));
            return false;
        }
    }
    return true;
}

bool DbusMock::waitForName(const QString& busName, int timeoutMs) {
    QDBusConnection bus = connection();
    // Unlike startPython, this only polls for the name and does not watch any process.
    return eventually([&] { return bus.interface()->isServiceRegistered(busName).value(); },
                      timeoutMs);
}

QDBusMessage DbusMock::call(const QString& service, const QString& path, const QString& interface,
                            const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // An error reply is recorded in lastError_ but still returned, so callers can inspect it
    // themselves.
    QDBusMessage reply = connection().call(message, QDBus::Block, callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        lastError_ = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    return reply;
}

QDBusMessage DbusMock::callMock(const QString& service, const QString& path, const QString& method,
                                const QVariantList& arguments) {
    return call(service, path, mockInterface, method, arguments);
}

bool DbusMock::addObject(const QString& service, const QString& mockPath, const QString& path,
                         const QString& interface, const QVariantMap& properties,
                         const std::vector<MockMethod>& methods) {
    // The registered list type is QList, which marshals as an array of the four-field structure.
    const QList<MockMethod> list(methods.begin(), methods.end());
    const QDBusMessage reply = callMock(service, mockPath, QStringLiteral("AddObject"),
                                        {path, interface, properties, QVariant::fromValue(list)});
    return succeeded(reply, lastError_);
}

bool DbusMock::addMethod(const QString& service, const QString& path, const QString& interface,
                         const MockMethod& method) {
    const QDBusMessage reply =
        callMock(service, path, QStringLiteral("AddMethod"),
                 {interface, method.name, method.inSignature, method.outSignature, method.code});
    return succeeded(reply, lastError_);
}

bool DbusMock::succeeded(const QDBusMessage& reply, QString& error) {
    // Only a method reply counts as success; any other reply type fills the error text.
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    error = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    return false;
}

// %1 becomes the folder for the listening socket, and %2 is extra configuration placed before the
// policy. The policy lets any client own any name and send to any destination, which the mocks
// need in order to take their names.
QByteArray busConfiguration(const QString& folder, const QString& more) {
    return QStringLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <listen>unix:dir=%1</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "%2"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n")
        .arg(folder, more)
        .toUtf8();
}

}  // namespace tesk::test
