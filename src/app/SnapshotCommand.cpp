#include "app/SnapshotCommand.h"

#include "app/Runtime.h"
#include "app/SnapshotJson.h"
#include "platform/DisplayCheck.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <cstdio>
#include <optional>

namespace tesk {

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
    const QJsonDocument document =
        QJsonDocument::fromJson(answer.arguments().front().toString().toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

QJsonObject sampleHere() {
    const bool x11 = checkDisplay(qEnvironmentVariable("DISPLAY"), {}, {}).usable;
    Runtime runtime(PlatformSources::forThisMachine(x11));
    runtime.sampleOnce(500);
    return snapshotToJson(runtime.state());
}

QString duration(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    const qint64 minutes = qint64(seconds / 60);
    if (minutes < 60)
        return QStringLiteral("%1m").arg(minutes);
    if (minutes < 24 * 60)
        return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
    return QStringLiteral("%1d %2h").arg(minutes / (24 * 60)).arg(minutes / 60 % 24);
}

QString bytes(double value) {
    const char* units[] = {"B", "kB", "MB", "GB", "TB"};
    int unit = 0;
    while (value >= 1000 && unit < 4) {
        value /= 1000;
        ++unit;
    }
    return QStringLiteral("%1 %2")
        .arg(value, 0, 'f', unit == 0 ? 0 : 1)
        .arg(QLatin1String(units[unit]));
}

QString line(const char* label, const QString& value) {
    return QStringLiteral("%1%2\n").arg(QLatin1String(label), -16).arg(value);
}

QString topApps(const QJsonArray& apps) {
    QStringList parts;
    for (const QJsonValue& app : apps) {
        if (parts.size() == 5)
            break;
        const QJsonObject a = app.toObject();
        parts << QStringLiteral("%1 %2").arg(a[QStringLiteral("name")].toString(),
                                             duration(a[QStringLiteral("seconds")].toDouble()));
    }
    return parts.isEmpty() ? QStringLiteral("none yet") : parts.join(QStringLiteral(", "));
}

}  // namespace

QString snapshotSummary(const QJsonObject& s) {
    const QJsonObject rhythm = s[QStringLiteral("rhythm")].toObject();
    const QJsonObject activity = s[QStringLiteral("activity")].toObject();
    const QJsonObject load = s[QStringLiteral("load")].toObject();
    const QJsonObject disk = s[QStringLiteral("disk")].toObject();
    const QJsonObject network = s[QStringLiteral("network")].toObject();
    const QJsonObject battery = s[QStringLiteral("battery")].toObject();
    QString out;
    out += line("time", s[QStringLiteral("now")].toString());
    out += line("frontmost app", s[QStringLiteral("currentAppName")].toString(QStringLiteral("-")));
    out += line("keystrokes",
                QStringLiteral("%1 (%2/min now, usual %3/min)")
                    .arg(rhythm[QStringLiteral("totalKeystrokes")].toInteger())
                    .arg(std::lround(rhythm[QStringLiteral("keystrokesPerMinute")].toDouble()))
                    .arg(std::lround(rhythm[QStringLiteral("dailyAverageKPM")].toDouble())));
    out += line("clicks", QString::number(rhythm[QStringLiteral("mouseClicks")].toInteger()));
    out += line("cursor", QStringLiteral("%1 m").arg(
                              rhythm[QStringLiteral("mouseDistanceMeters")].toDouble(), 0, 'f', 1));
    out +=
        line("active", QStringLiteral("%1 of %2 on, %3 app switches")
                           .arg(duration(activity[QStringLiteral("activeSeconds")].toDouble()),
                                duration(activity[QStringLiteral("machineOnSeconds")].toDouble()))
                           .arg(activity[QStringLiteral("appSwitches")].toInt()));
    out += line("apps", topApps(s[QStringLiteral("rankedApps")].toArray()));
    out += line("cpu", QStringLiteral("%1 %").arg(
                           std::lround(load[QStringLiteral("cpuUsage")].toDouble() * 100)));
    out += line("memory", QStringLiteral("%1 of %2")
                              .arg(bytes(load[QStringLiteral("memoryUsedBytes")].toDouble()),
                                   bytes(load[QStringLiteral("memoryTotalBytes")].toDouble())));
    out += line("disk", QStringLiteral("%1 free of %2")
                            .arg(bytes(disk[QStringLiteral("freeBytes")].toDouble()),
                                 bytes(disk[QStringLiteral("totalBytes")].toDouble())));
    out +=
        line("network",
             QStringLiteral("up %1/s, down %2/s%3")
                 .arg(bytes(network[QStringLiteral("uploadBytesPerSec")].toDouble()),
                      bytes(network[QStringLiteral("downloadBytesPerSec")].toDouble()),
                      network[QStringLiteral("ssid")].isString()
                          ? QStringLiteral(" (%1)").arg(network[QStringLiteral("ssid")].toString())
                          : QString()));
    out += line("uptime", duration(s[QStringLiteral("uptimeSeconds")].toDouble()));
    out += line("battery", battery[QStringLiteral("isPresent")].toBool()
                               ? QStringLiteral("%1 %%2")
                                     .arg(battery[QStringLiteral("percentage")].toInt())
                                     .arg(battery[QStringLiteral("isCharging")].toBool()
                                              ? QStringLiteral(", charging")
                                          : battery[QStringLiteral("isPluggedIn")].toBool()
                                              ? QStringLiteral(", plugged in")
                                              : QString())
                               : QStringLiteral("none"));
    return out;
}

int runSnapshotCommand(bool json) {
    std::optional<QJsonObject> snapshot = askRunningInstance();
    if (!snapshot) {
        std::fputs("tesk: Tesk is not running; this machine was sampled once.\n", stderr);
        snapshot = sampleHere();
    }
    const QByteArray text = json ? QJsonDocument(*snapshot).toJson(QJsonDocument::Indented)
                                 : snapshotSummary(*snapshot).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}

}  // namespace tesk
