#include "app/SnapshotSummary.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>

namespace tesk {

struct SnapshotSummaryText {
    Q_DECLARE_TR_FUNCTIONS(SnapshotCommand)
};

namespace {

// Beyond any uptime; keeps the whole minutes within 64 bits.
constexpr double longestSeconds = 1e12;

QString duration(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    seconds = std::min(seconds, longestSeconds);
    const qint64 minutes = qint64(seconds / 60);
    if (minutes < 60)
        return SnapshotSummaryText::tr("%1m").arg(minutes);
    if (minutes < 24 * 60)
        return SnapshotSummaryText::tr("%1h %2m").arg(minutes / 60).arg(minutes % 60);
    return SnapshotSummaryText::tr("%1d %2h").arg(minutes / (24 * 60)).arg(minutes / 60 % 24);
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
                                             duration(a[QStringLiteral("seconds")].toDouble()));
    }
    return parts.isEmpty() ? SnapshotSummaryText::tr("none yet") : parts.join(QStringLiteral(", "));
}

}  // namespace

std::optional<QJsonObject> snapshotFromReply(const QString& reply) {
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

QString snapshotSummary(const QJsonObject& s) {
    const QJsonObject rhythm = s[QStringLiteral("rhythm")].toObject();
    const QJsonObject activity = s[QStringLiteral("activity")].toObject();
    const QJsonObject load = s[QStringLiteral("load")].toObject();
    const QJsonObject disk = s[QStringLiteral("disk")].toObject();
    const QJsonObject network = s[QStringLiteral("network")].toObject();
    const QJsonObject battery = s[QStringLiteral("battery")].toObject();
    QString out;
    out += line(SnapshotSummaryText::tr("time"), s[QStringLiteral("now")].toString());
    out += line(SnapshotSummaryText::tr("frontmost app"),
                s[QStringLiteral("currentAppName")].toString(QStringLiteral("-")));
    out += line(SnapshotSummaryText::tr("keystrokes"),
                SnapshotSummaryText::tr("%1 (%2/min now, usual %3/min)")
                    .arg(rhythm[QStringLiteral("totalKeystrokes")].toInteger())
                    .arg(std::lround(rhythm[QStringLiteral("keystrokesPerMinute")].toDouble()))
                    .arg(std::lround(rhythm[QStringLiteral("dailyAverageKPM")].toDouble())));
    out += line(SnapshotSummaryText::tr("clicks"),
                QString::number(rhythm[QStringLiteral("mouseClicks")].toInteger()));
    out += line(SnapshotSummaryText::tr("cursor"),
                QStringLiteral("%1 m").arg(rhythm[QStringLiteral("mouseDistanceMeters")].toDouble(),
                                           0, 'f', 1));
    out += line(SnapshotSummaryText::tr("active"),
                SnapshotSummaryText::tr("%1 of %2 on, %3 app switches")
                    .arg(duration(activity[QStringLiteral("activeSeconds")].toDouble()),
                         duration(activity[QStringLiteral("machineOnSeconds")].toDouble()))
                    .arg(activity[QStringLiteral("appSwitches")].toInt()));
    out +=
        line(SnapshotSummaryText::tr("apps"), topApps(s[QStringLiteral("rankedApps")].toArray()));
    out += line(
        SnapshotSummaryText::tr("cpu"),
        QStringLiteral("%1 %").arg(std::lround(load[QStringLiteral("cpuUsage")].toDouble() * 100)));
    out += line(SnapshotSummaryText::tr("memory"),
                SnapshotSummaryText::tr("%1 of %2")
                    .arg(bytes(load[QStringLiteral("memoryUsedBytes")].toDouble()),
                         bytes(load[QStringLiteral("memoryTotalBytes")].toDouble())));
    out += line(SnapshotSummaryText::tr("disk"),
                SnapshotSummaryText::tr("%1 free of %2")
                    .arg(bytes(disk[QStringLiteral("freeBytes")].toDouble()),
                         bytes(disk[QStringLiteral("totalBytes")].toDouble())));
    out += line(SnapshotSummaryText::tr("network"),
                SnapshotSummaryText::tr("up %1/s, down %2/s%3")
                    .arg(bytes(network[QStringLiteral("uploadBytesPerSec")].toDouble()),
                         bytes(network[QStringLiteral("downloadBytesPerSec")].toDouble()),
                         network[QStringLiteral("ssid")].isString()
                             ? SnapshotSummaryText::tr(" (%1)").arg(
                                   network[QStringLiteral("ssid")].toString())
                             : QString()));
    out += line(SnapshotSummaryText::tr("uptime"),
                duration(s[QStringLiteral("uptimeSeconds")].toDouble()));
    out += line(SnapshotSummaryText::tr("battery"),
                battery[QStringLiteral("isPresent")].toBool()
                    ? SnapshotSummaryText::tr("%1 %%2")
                          .arg(battery[QStringLiteral("percentage")].toInt())
                          .arg(battery[QStringLiteral("isCharging")].toBool()
                                   ? SnapshotSummaryText::tr(", charging")
                               : battery[QStringLiteral("isPluggedIn")].toBool()
                                   ? SnapshotSummaryText::tr(", plugged in")
                                   : QString())
                    : SnapshotSummaryText::tr("none"));
    return out;
}

}  // namespace tesk
