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
        return SnapshotSummaryText::tr("%1m").arg(minutes);
    if (minutes < 24 * 60)
        return SnapshotSummaryText::tr("%1h %2m").arg(minutes / 60).arg(minutes % 60);
    return SnapshotSummaryText::tr("%1d %2h").arg(minutes / (24 * 60)).arg(minutes / 60 % 24);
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
                    .arg(count(rhythm[QStringLiteral("totalKeystrokes")]),
                         rounded(rhythm[QStringLiteral("keystrokesPerMinute")]),
                         rounded(rhythm[QStringLiteral("dailyAverageKPM")])));
    out += line(SnapshotSummaryText::tr("clicks"), count(rhythm[QStringLiteral("mouseClicks")]));
    const std::optional<double> meters =
        number(rhythm[QStringLiteral("mouseDistanceMeters")], maxCount);
    out += line(SnapshotSummaryText::tr("cursor"),
                meters ? QStringLiteral("%1 m").arg(*meters, 0, 'f', 1) : unavailable);
    out += line(SnapshotSummaryText::tr("active"),
                SnapshotSummaryText::tr("%1 of %2 on, %3 app switches")
                    .arg(duration(activity[QStringLiteral("activeSeconds")]),
                         duration(activity[QStringLiteral("machineOnSeconds")]),
                         count(activity[QStringLiteral("appSwitches")])));
    out +=
        line(SnapshotSummaryText::tr("apps"), topApps(s[QStringLiteral("rankedApps")].toArray()));
    out += line(SnapshotSummaryText::tr("cpu"),
                QStringLiteral("%1 %").arg(rounded(load[QStringLiteral("cpuUsage")], 100)));
    out += line(SnapshotSummaryText::tr("memory"),
                SnapshotSummaryText::tr("%1 of %2")
                    .arg(bytes(load[QStringLiteral("memoryUsedBytes")]),
                         bytes(load[QStringLiteral("memoryTotalBytes")])));
    out +=
        line(SnapshotSummaryText::tr("disk"), SnapshotSummaryText::tr("%1 free of %2")
                                                  .arg(bytes(disk[QStringLiteral("freeBytes")]),
                                                       bytes(disk[QStringLiteral("totalBytes")])));
    out += line(SnapshotSummaryText::tr("network"),
                SnapshotSummaryText::tr("up %1/s, down %2/s%3")
                    .arg(bytes(network[QStringLiteral("uploadBytesPerSec")]),
                         bytes(network[QStringLiteral("downloadBytesPerSec")]),
                         network[QStringLiteral("ssid")].isString()
                             ? SnapshotSummaryText::tr(" (%1)").arg(
                                   network[QStringLiteral("ssid")].toString())
                             : QString()));
    out += line(SnapshotSummaryText::tr("uptime"), duration(s[QStringLiteral("uptimeSeconds")]));
    out += line(SnapshotSummaryText::tr("battery"),
                battery[QStringLiteral("isPresent")].toBool()
                    ? SnapshotSummaryText::tr("%1 %%2")
                          .arg(rounded(battery[QStringLiteral("percentage")]))
                          .arg(battery[QStringLiteral("isCharging")].toBool()
                                   ? SnapshotSummaryText::tr(", charging")
                               : battery[QStringLiteral("isPluggedIn")].toBool()
                                   ? SnapshotSummaryText::tr(", plugged in")
                                   : QString())
                    : SnapshotSummaryText::tr("none"));
    return out;
}

}  // namespace tesk
