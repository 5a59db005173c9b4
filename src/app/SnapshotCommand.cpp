#include "app/SnapshotCommand.h"

#include "app/Runtime.h"
#include "app/SnapshotJson.h"
#include "app/SnapshotSummary.h"
#include "platform/DisplayCheck.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonDocument>
#include <cstdio>
#include <optional>

namespace tesk {

struct SnapshotCommandText {
    Q_DECLARE_TR_FUNCTIONS(SnapshotCommand)
};

namespace {

std::optional<QJsonObject> askRunningInstance() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    const QString name = QStringLiteral("com.tesk.Tesk");
    const QDBusMessage answer =
        bus.call(QDBusMessage::createMethodCall(name, QStringLiteral("/com/tesk/Tesk"), name,
                                                QStringLiteral("Snapshot")),
                 QDBus::Block, 3000);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
        return std::nullopt;
    }
    return snapshotFromReply(answer.arguments().front().toString());
}

QJsonObject sampleHere() {
    const bool x11 = checkDisplay(qEnvironmentVariable("DISPLAY"), {}, {}).usable;
    Runtime runtime(PlatformSources::forThisMachine(x11));
    runtime.sampleOnce(500);
    return snapshotToJson(runtime.state());
}

}  // namespace

int runSnapshotCommand(bool json) {
    std::optional<QJsonObject> snapshot = askRunningInstance();
    if (!snapshot) {
        std::fputs(qPrintable(SnapshotCommandText::tr(
                       "tesk: Tesk is not running; this machine was sampled once.\n")),
                   stderr);
        snapshot = sampleHere();
    }
    const QByteArray text = json ? QJsonDocument(*snapshot).toJson(QJsonDocument::Indented)
                                 : snapshotSummary(*snapshot).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}

}  // namespace tesk
