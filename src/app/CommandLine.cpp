#include "app/CommandLine.h"

namespace tesk {

namespace {

QString helpText() {
    return QStringLiteral(
        "Usage: tesk [OPTION]\n"
        "Turns the desktop wallpaper into a calm, live mirror of your day.\n"
        "\n"
        "Tesk runs in the system tray. Starting it while it runs asks the running\n"
        "instance to open its window and exits.\n"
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

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            return {CommandLine::Action::help, helpText()};
        }
        if (argument == QLatin1String("-v") || argument == QLatin1String("--version")) {
            return {CommandLine::Action::version, QStringLiteral("tesk " TESK_VERSION "\n")};
        }
        return {CommandLine::Action::error,
                QStringLiteral("tesk: unknown argument '%1'\nTry 'tesk --help'.\n").arg(argument)};
    }
    return {};
}

}  // namespace tesk
