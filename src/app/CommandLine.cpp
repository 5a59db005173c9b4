#include "app/CommandLine.h"

namespace tesk {

namespace {

QString helpText() {
    return QStringLiteral(
        "Usage: tesk [OPTION]\n"
        "       tesk snapshot [--json]\n"
        "Turns the desktop wallpaper into a calm, live mirror of your day.\n"
        "\n"
        "Tesk runs in the system tray. Starting it while it runs asks the running\n"
        "instance to open its window and exits.\n"
        "\n"
        "Commands:\n"
        "  snapshot         print today's figures of the running Tesk (typing, apps,\n"
        "                   machine vitals, ...); without a running Tesk this\n"
        "                   machine is sampled once\n"
        "    --json         the whole snapshot as JSON, for status bars and scripts\n"
        "\n"
        "Options:\n"
        "  -h, --help       show this help and exit\n"
        "  -v, --version    show the version and exit\n"
        "\n"
        "Files:\n"
        "  $XDG_CONFIG_HOME/Vimo/defaults.json    preferences\n"
        "  $XDG_DATA_HOME/Vimo/vimo.sqlite        the history of your days\n"
        "\n"
        "Tesk needs an X11 desktop session (on Wayland it runs through XWayland).\n");
}

CommandLine error(const QString& what) {
    return {CommandLine::Action::error, QStringLiteral("tesk: %1\nTry 'tesk --help'.\n").arg(what)};
}

CommandLine parseSnapshot(const QStringList& options) {
    CommandLine command{CommandLine::Action::snapshot, {}};
    for (const QString& option : options) {
        if (option != QLatin1String("--json")) {
            return error(QStringLiteral("unknown snapshot option '%1'").arg(option));
        }
        command.json = true;
    }
    return command;
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    const QStringList rest = arguments.mid(1);
    if (rest.isEmpty())
        return {};
    const QString& first = rest.front();
    if (first == QLatin1String("-h") || first == QLatin1String("--help")) {
        return {CommandLine::Action::help, helpText()};
    }
    if (first == QLatin1String("-v") || first == QLatin1String("--version")) {
        return {CommandLine::Action::version, QStringLiteral("tesk " TESK_VERSION "\n")};
    }
    if (first == QLatin1String("snapshot"))
        return parseSnapshot(rest.mid(1));
    return error(QStringLiteral("unknown argument '%1'").arg(first));
}

}  // namespace tesk
