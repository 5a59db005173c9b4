#pragma once

// The real tesk executable's commands that edit the integrations, against a
// real gnome-keyring on a private bus.
#include "support/Eventually.h"
#include "support/KeyringSession.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace tesk::test {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Stands in for a running Tesk: counts the calls that say the integrations
// changed, and answers with `errors` what went wrong in its fetches.
class RunningTeskStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.tesk.Tesk")
public:
    int calls = 0;
    QJsonObject errors;
public Q_SLOTS:
    Q_SCRIPTABLE void IntegrationsChanged() { ++calls; }
    Q_SCRIPTABLE QString ConnectionErrors() {
        return QString::fromUtf8(QJsonDocument(errors).toJson());
    }
};

class IntegrationsCommandFixture : public ::testing::Test {
protected:
    // `command` is "connections" or "endpoints".
    IntegrationsCommandFixture(QString command, KeyringSession::Keyring keyring)
        : command_(std::move(command)), session_(keyring) {}
    void SetUp() override { ASSERT_TRUE(session_.isReady()) << session_.lastError().toStdString(); }

    // Runs the command with `input` on its standard input, letting this
    // process's loop answer the bus meanwhile.
    Outcome tesk(const QStringList& arguments, const QByteArray& input = {}) {
        QProcess process;
        QProcessEnvironment environment = session_.environment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), session_.folder());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TESK_BINARY), QStringList{command_} + arguments);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(eventually([&] { return process.state() == QProcess::NotRunning; }));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QByteArray defaultsFile() const {
        QFile file(session_.folder() + QStringLiteral("/Vimo/defaults.json"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Serves `standIn` as the running Tesk on the private bus while it lives.
    class StandInOnBus {
    public:
        StandInOnBus(const KeyringSession& session, RunningTeskStandIn& standIn)
            : bus_(QDBusConnection::connectToBus(session.address(), QStringLiteral("cli"))) {
            registered_ = bus_.registerObject(QStringLiteral("/com/tesk/Tesk"), &standIn,
                                              QDBusConnection::ExportScriptableSlots) &&
                          bus_.registerService(QStringLiteral("com.tesk.Tesk"));
        }
        ~StandInOnBus() { QDBusConnection::disconnectFromBus(QStringLiteral("cli")); }
        bool isRegistered() const { return registered_; }

    private:
        QDBusConnection bus_;
        bool registered_ = false;
    };

    QString command_;
    KeyringSession session_;
};

}  // namespace tesk::test
