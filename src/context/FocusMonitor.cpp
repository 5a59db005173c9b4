/*
 * Implements the do-not-disturb readers and the monitor that asks them in turn. GnomeBannersReader
 * runs gsettings as a child process and inverts the show-banners value it prints. The two D-Bus
 * readers share one helper that reads a boolean property of the org.freedesktop.Notifications
 * object through Properties.Get. Every reader answers nullopt when it cannot tell, so
 * FocusMonitor::sample walks the list built by desktopReaders and takes the first definite answer.
 */
#include "context/FocusMonitor.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>

namespace tesk {

namespace {

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// Reads one boolean property of the notification server's object with a blocking call bounded by
// timeoutMs. Any failure to tell gives nullopt, so the monitor moves on to its next reader: no
// bus, an error reply, a reply without exactly one argument, or a value that is not a bool.
std::optional<bool> notificationServerFlag(const QDBusConnection& bus, const QString& interface,
                                           const QString& name, int timeoutMs) {
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage get = QDBusMessage::createMethodCall(
        notificationsService, notificationsPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << interface << name;
    // Asking must not start a notification server that is not running.
    get.setAutoStartService(false);
    const QDBusMessage reply = bus.call(get, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    // Properties.Get wraps its answer in a D-Bus variant; unwrapping it gives the property's own
    // value, whose type is then checked.
    const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    if (value.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return value.toBool();
}

// XDG_CURRENT_DESKTOP may list several colon-separated names, e.g. "ubuntu:GNOME", so each name is
// compared on its own, ignoring case.
bool namesGnome(const QProcessEnvironment& environment) {
    const QStringList desktops =
        environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'));
    return std::any_of(desktops.begin(), desktops.end(), [](const QString& desktop) {
        return desktop.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0;
    });
}

}  // namespace

GnomeBannersReader::GnomeBannersReader(QProcessEnvironment environment, QString program,
                                       int timeoutMs)
    : environment_(std::move(environment)), program_(std::move(program)), timeoutMs_(timeoutMs) {}

std::optional<bool> GnomeBannersReader::doNotDisturb() {
    QProcess gsettings;
    gsettings.setProcessEnvironment(environment_);
    // The child gets the null device as input, so it cannot block waiting to read from stdin.
    gsettings.setStandardInputFile(QProcess::nullDevice());
    gsettings.start(program_,
                    {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.notifications"),
                     QStringLiteral("show-banners")});
    if (!gsettings.waitForStarted(timeoutMs_))
        return std::nullopt;
    // A child that overruns the timeout is killed and waited for again before returning, so the
    // QProcess is not destroyed with its process still running.
    if (!gsettings.waitForFinished(timeoutMs_)) {
        gsettings.kill();
        gsettings.waitForFinished(timeoutMs_);
        return std::nullopt;
    }
    if (gsettings.exitStatus() != QProcess::NormalExit || gsettings.exitCode() != 0)
        return std::nullopt;
    // show-banners is the inverse of do-not-disturb: "true" means banners show (off), "false"
    // means they are held back (on). Any other output, or a failed run, counts as unable to tell.
    const QByteArray shown = gsettings.readAllStandardOutput().trimmed();
    if (shown == "true")
        return false;
    if (shown == "false")
        return true;
    return std::nullopt;
}

NotificationsInhibitedReader::NotificationsInhibitedReader(QDBusConnection bus, int timeoutMs)
    : bus_(std::move(bus)), timeoutMs_(timeoutMs) {}

std::optional<bool> NotificationsInhibitedReader::doNotDisturb() {
    return notificationServerFlag(bus_, notificationsService, QStringLiteral("Inhibited"),
                                  timeoutMs_);
}

DunstPausedReader::DunstPausedReader(QDBusConnection bus, int timeoutMs)
    : bus_(std::move(bus)), timeoutMs_(timeoutMs) {}

std::optional<bool> DunstPausedReader::doNotDisturb() {
    return notificationServerFlag(bus_, QStringLiteral("org.dunstproject.cmd0"),
                                  QStringLiteral("paused"), timeoutMs_);
}

FocusMonitor::FocusMonitor(std::vector<std::unique_ptr<DoNotDisturbReader>> readers)
    : readers_(std::move(readers)) {}

std::vector<std::unique_ptr<DoNotDisturbReader>> FocusMonitor::desktopReaders(
    const QProcessEnvironment& environment, const QDBusConnection& sessionBus) {
    std::vector<std::unique_ptr<DoNotDisturbReader>> readers;
    // Order matters because sample takes the first reader that answers, so GNOME's setting wins
    // over the notification server's properties wherever it applies.
    if (namesGnome(environment))
        readers.push_back(std::make_unique<GnomeBannersReader>(environment));
    readers.push_back(std::make_unique<NotificationsInhibitedReader>(sessionBus));
    readers.push_back(std::make_unique<DunstPausedReader>(sessionBus));
    return readers;
}

FocusState FocusMonitor::sample() {
    // The state is reset on each call, so a sample in which no reader answers reports unknown
    // instead of the previous value.
    state_ = FocusState::unknown;
    for (const auto& reader : readers_) {
        if (const std::optional<bool> held = reader->doNotDisturb()) {
            state_ = *held ? FocusState::on : FocusState::off;
            break;
        }
    }
    return state_;
}

}  // namespace tesk
