#include "app/LaunchAtLogin.h"

#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tesk {

namespace {

// Desktop entries quote an argument that holds reserved characters, and
// escape '"', '`', '$' and '\' inside the quotes; in the file itself '\' is
// escaped once more.
QString quoteExecArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`%=");
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    if (!needsQuotes)
        return argument;
    QString quoted;
    for (QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool entryIsSwitchedOff(const QByteArray& text) {
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return true;
    }
    return false;
}

}  // namespace

LaunchAtLogin::LaunchAtLogin(QString autostartFile, QString executable)
    : file_(std::move(autostartFile)), executable_(std::move(executable)) {}

QByteArray LaunchAtLogin::desktopEntry(const QString& executable) {
    QString exec = quoteExecArgument(executable);
    // '%' starts a field code in Exec; a literal one is written twice.
    exec.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return QByteArrayLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Tesk\n"
               "Comment=A calm, live mirror of your day on the desktop\n"
               "Exec=") +
           exec.toUtf8() +
           QByteArrayLiteral(
               "\n"
               "Icon=tesk\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n");
}

bool LaunchAtLogin::isEnabled() const {
    QFile file(file_);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return !entryIsSwitchedOff(file.readAll());
}

bool LaunchAtLogin::setEnabled(bool enable) {
    if (enable == isEnabled())
        return true;
    QString error;
    if (enable) {
        QDir().mkpath(QFileInfo(file_).absolutePath());
        QSaveFile file(file_);
        if (file.open(QIODevice::WriteOnly) && file.write(desktopEntry(executable_)) >= 0 &&
            file.commit()) {
            return true;
        }
        error = file.errorString();
    } else {
        QFile file(file_);
        if (file.remove())
            return true;
        error = file.errorString();
    }
    logLine(appLog(),
            QStringLiteral("LaunchAtLogin: failed to %1: %2")
                .arg(enable ? QStringLiteral("enable") : QStringLiteral("disable"), error));
    return false;
}

}  // namespace tesk
