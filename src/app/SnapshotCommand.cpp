#include "app/SnapshotCommand.h"

#include "app/Runtime.h"
#include "app/SnapshotJson.h"
#include "platform/DisplayCheck.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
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

// The reply comes from whichever program owns the bus name: every number is
// checked to be a finite JSON number within the field's range before it is
// converted, and shown as unavailable otherwise.
std::optional<double> number(const QJsonValue& value, double max) {
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d < 0 || d > max)
        return std::nullopt;
    return d;
}

constexpr double maxCount = 9007199254740992.0;  // 2^53: every integer below is exact
constexpr double maxSeconds = 1e12;
constexpr double maxBytes = 1e18;
const QString unavailable = QStringLiteral("-");

QString count(const QJsonValue& value) {
    const std::optional<double> n = number(value, maxCount);
    return n ? QString::number(qint64(*n)) : unavailable;
}

QString rounded(const QJsonValue& value, double scale = 1) {
    const std::optional<double> n = number(value, maxCount / scale);
    return n ? QString::number(qint64(std::round(*n * scale))) : unavailable;
}

QString duration(const QJsonValue& value) {
    const std::optional<double> seconds = number(value, maxSeconds);
    if (!seconds)
        return unavailable;
    const qint64 minutes = qint64(*seconds / 60);
    if (minutes < 60)
        return SnapshotCommandText::tr("%1m").arg(minutes);
    if (minutes < 24 * 60)
        return SnapshotCommandText::tr("%1h %2m").arg(minutes / 60).arg(minutes % 60);
    return SnapshotCommandText::tr("%1d %2h").arg(minutes / (24 * 60)).arg(minutes / 60 % 24);
}

QString bytes(const QJsonValue& reply) {
    const std::optional<double> checked = number(reply, maxBytes);
    if (!checked)
        return unavailable;
    double value = *checked;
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

QString line(const QString& label, const QString& value) {
    return QStringLiteral("%1%2\n").arg(label, -16).arg(value);
}

QString topApps(const QJsonArray& apps) {
    QStringList parts;
    for (const QJsonValue& app : apps) {
        if (parts.size() == 5)
            break;
        const QJsonObject a = app.toObject();
        parts << QStringLiteral("%1 %2").arg(a[QStringLiteral("name")].toString(),
                                             duration(a[QStringLiteral("seconds")]));
    }
    return parts.isEmpty() ? SnapshotCommandText::tr("none yet") : parts.join(QStringLiteral(", "));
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
    out += line(SnapshotCommandText::tr("time"), s[QStringLiteral("now")].toString());
    out += line(SnapshotCommandText::tr("frontmost app"),
                s[QStringLiteral("currentAppName")].toString(QStringLiteral("-")));
    out += line(SnapshotCommandText::tr("keystrokes"),
                SnapshotCommandText::tr("%1 (%2/min now, usual %3/min)")
                    .arg(count(rhythm[QStringLiteral("totalKeystrokes")]),
                         rounded(rhythm[QStringLiteral("keystrokesPerMinute")]),
                         rounded(rhythm[QStringLiteral("dailyAverageKPM")])));
    out += line(SnapshotCommandText::tr("clicks"), count(rhythm[QStringLiteral("mouseClicks")]));
    const std::optional<double> meters =
        number(rhythm[QStringLiteral("mouseDistanceMeters")], maxCount);
    out += line(SnapshotCommandText::tr("cursor"),
                meters ? QStringLiteral("%1 m").arg(*meters, 0, 'f', 1) : unavailable);
    out += line(SnapshotCommandText::tr("active"),
                SnapshotCommandText::tr("%1 of %2 on, %3 app switches")
                    .arg(duration(activity[QStringLiteral("activeSeconds")]),
                         duration(activity[QStringLiteral("machineOnSeconds")]),
                         count(activity[QStringLiteral("appSwitches")])));
    out +=
        line(SnapshotCommandText::tr("apps"), topApps(s[QStringLiteral("rankedApps")].toArray()));
    out += line(SnapshotCommandText::tr("cpu"),
                QStringLiteral("%1 %").arg(rounded(load[QStringLiteral("cpuUsage")], 100)));
    out += line(SnapshotCommandText::tr("memory"),
                SnapshotCommandText::tr("%1 of %2")
                    .arg(bytes(load[QStringLiteral("memoryUsedBytes")]),
                         bytes(load[QStringLiteral("memoryTotalBytes")])));
    out +=
        line(SnapshotCommandText::tr("disk"), SnapshotCommandText::tr("%1 free of %2")
                                                  .arg(bytes(disk[QStringLiteral("freeBytes")]),
                                                       bytes(disk[QStringLiteral("totalBytes")])));
    out += line(SnapshotCommandText::tr("network"),
                SnapshotCommandText::tr("up %1/s, down %2/s%3")
                    .arg(bytes(network[QStringLiteral("uploadBytesPerSec")]),
                         bytes(network[QStringLiteral("downloadBytesPerSec")]),
                         network[QStringLiteral("ssid")].isString()
                             ? SnapshotCommandText::tr(" (%1)").arg(
                                   network[QStringLiteral("ssid")].toString())
                             : QString()));
    out += line(SnapshotCommandText::tr("uptime"), duration(s[QStringLiteral("uptimeSeconds")]));
    out += line(SnapshotCommandText::tr("battery"),
                battery[QStringLiteral("isPresent")].toBool()
                    ? SnapshotCommandText::tr("%1 %%2")
                          .arg(rounded(battery[QStringLiteral("percentage")]))
                          .arg(battery[QStringLiteral("isCharging")].toBool()
                                   ? SnapshotCommandText::tr(", charging")
                               : battery[QStringLiteral("isPluggedIn")].toBool()
                                   ? SnapshotCommandText::tr(", plugged in")
                                   : QString())
                    : SnapshotCommandText::tr("none"));
    return out;
}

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
