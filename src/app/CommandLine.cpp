#include "app/CommandLine.h"

#include "integrations/IntegrationConnection.h"

#include <QFileInfo>
#include <optional>

namespace tesk {

namespace {

QString helpText() {
    return QStringLiteral(
               "Usage: tesk [OPTION]\n"
               "       tesk snapshot [--json]\n"
               "       tesk render --out FILE.png [--size WxH] [--scale N]\n"
               "       tesk connections [add PROVIDER [--name NAME] [--extra VALUE] | remove ID]\n"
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
               "  render           draw the wallpaper of today's snapshot into a PNG file,\n"
               "                   as the desktop shows it (usable as a desktop picture\n"
               "                   where Tesk cannot place its own window)\n"
               "    --out FILE     the PNG file to write\n"
               "    --size WxH     its size in points (default: the primary screen's)\n"
               "    --scale N      device pixels per point, 1 to 4 (default 1)\n"
               "  connections      list the web services connected: id, provider, name,\n"
               "                   whether on and ready, and the last error (never a key)\n"
               "    add PROVIDER   connect one; its key is read from standard input (hidden\n"
               "                   on a terminal), never from the arguments. PROVIDER is one\n"
               "                   of: %1\n"
               "      --name NAME  the name shown (default: the provider's, numbered)\n"
               "      --extra VALUE  the provider's second field (a user name, a site, a\n"
               "                   feed address, ...), required by some\n"
               "    remove ID      disconnect one and delete its key from the keyring\n"
               "\n"
               "Options:\n"
               "  -h, --help       show this help and exit\n"
               "  -v, --version    show the version and exit\n"
               "\n"
               "Files:\n"
               "  $XDG_CONFIG_HOME/Vimo/defaults.json    preferences\n"
               "  $XDG_DATA_HOME/Vimo/vimo.sqlite        the history of your days\n"
               "\n"
               "Tesk needs an X11 desktop session (on Wayland it runs through XWayland).\n")
        .arg(knownProviders().join(QStringLiteral(", ")));
}

CommandLine answer(CommandLine::Action action, QString output = {}) {
    CommandLine command;
    command.action = action;
    command.output = std::move(output);
    return command;
}

CommandLine error(const QString& what) {
    return answer(CommandLine::Action::error,
                  QStringLiteral("tesk: %1\nTry 'tesk --help'.\n").arg(what));
}

CommandLine parseSnapshot(const QStringList& options) {
    CommandLine command = answer(CommandLine::Action::snapshot);
    for (const QString& option : options) {
        if (option != QLatin1String("--json")) {
            return error(QStringLiteral("unknown snapshot option '%1'").arg(option));
        }
        command.json = true;
    }
    return command;
}

std::optional<QSize> parseSize(const QString& text) {
    const QStringList parts = text.split(u'x');
    if (parts.size() != 2)
        return std::nullopt;
    bool okWidth = false;
    bool okHeight = false;
    const QSize size(parts[0].toInt(&okWidth), parts[1].toInt(&okHeight));
    if (!okWidth || !okHeight || size.width() < 1 || size.height() < 1 || size.width() > 16384 ||
        size.height() > 16384)
        return std::nullopt;
    return size;
}

CommandLine parseRender(const QStringList& options) {
    CommandLine command = answer(CommandLine::Action::render);
    for (int i = 0; i < options.size(); ++i) {
        const QString& option = options[i];
        if (i + 1 >= options.size())
            return error(QStringLiteral("render option '%1' needs a value").arg(option));
        const QString& value = options[++i];
        if (option == QLatin1String("--out")) {
            command.renderPath = QFileInfo(value).absoluteFilePath();
        } else if (option == QLatin1String("--size")) {
            const std::optional<QSize> size = parseSize(value);
            if (!size)
                return error(QStringLiteral("'%1' is not a size such as 1920x1080").arg(value));
            command.renderSize = *size;
        } else if (option == QLatin1String("--scale")) {
            bool ok = false;
            command.renderScale = value.toDouble(&ok);
            if (!ok || command.renderScale < 1 || command.renderScale > 4)
                return error(QStringLiteral("the scale must be a number from 1 to 4"));
        } else {
            return error(QStringLiteral("unknown render option '%1'").arg(option));
        }
    }
    if (command.renderPath.isEmpty())
        return error(QStringLiteral("render needs --out FILE.png"));
    return command;
}

std::optional<QString> extraProblem(const QString& provider, const ProviderFields& fields,
                                    const std::optional<QString>& extra) {
    const bool given = extra && !extra->trimmed().isEmpty();
    if (fields.extra == ProviderFields::Extra::required && !given) {
        return QStringLiteral("%1 needs --extra (its %2)").arg(provider, fields.extraMeaning);
    }
    if (fields.extra == ProviderFields::Extra::none && extra)
        return QStringLiteral("%1 takes no --extra").arg(provider);
    return std::nullopt;
}

CommandLine parseConnectionsAdd(const QStringList& options) {
    CommandLine command = answer(CommandLine::Action::connections);
    command.connectionsVerb = CommandLine::ConnectionsVerb::add;
    if (options.isEmpty())
        return error(QStringLiteral("connections add needs a PROVIDER"));
    command.provider = options.front();
    const std::optional<ProviderFields> fields = providerFields(command.provider);
    if (!fields) {
        return error(QStringLiteral("unknown provider '%1'; one of: %2")
                         .arg(command.provider, knownProviders().join(QStringLiteral(", "))));
    }
    for (int i = 1; i < options.size(); ++i) {
        const QString& option = options[i];
        if (option != QLatin1String("--name") && option != QLatin1String("--extra"))
            return error(QStringLiteral("unknown connections option '%1'").arg(option));
        if (i + 1 >= options.size())
            return error(QStringLiteral("connections option '%1' needs a value").arg(option));
        if (option == QLatin1String("--name"))
            command.connectionName = options[++i];
        else
            command.extra = options[++i];
    }
    if (const std::optional<QString> problem =
            extraProblem(command.provider, *fields, command.extra))
        return error(*problem);
    return command;
}

CommandLine parseConnections(const QStringList& options) {
    CommandLine command = answer(CommandLine::Action::connections);
    if (options.isEmpty())
        return command;
    if (options.front() == QLatin1String("add"))
        return parseConnectionsAdd(options.mid(1));
    if (options.front() != QLatin1String("remove"))
        return error(QStringLiteral("unknown connections command '%1'").arg(options.front()));
    if (options.size() != 2)
        return error(QStringLiteral("connections remove needs one ID"));
    command.connectionsVerb = CommandLine::ConnectionsVerb::remove;
    command.connectionId = QUuid::fromString(options[1]);
    if (command.connectionId.isNull())
        return error(QStringLiteral("'%1' is not a connection id").arg(options[1]));
    return command;
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    const QStringList rest = arguments.mid(1);
    if (rest.isEmpty())
        return {};
    const QString& first = rest.front();
    if (first == QLatin1String("-h") || first == QLatin1String("--help")) {
        return answer(CommandLine::Action::help, helpText());
    }
    if (first == QLatin1String("-v") || first == QLatin1String("--version")) {
        return answer(CommandLine::Action::version, QStringLiteral("tesk " TESK_VERSION "\n"));
    }
    if (first == QLatin1String("snapshot"))
        return parseSnapshot(rest.mid(1));
    if (first == QLatin1String("render"))
        return parseRender(rest.mid(1));
    if (first == QLatin1String("connections"))
        return parseConnections(rest.mid(1));
    return error(QStringLiteral("unknown argument '%1'").arg(first));
}

}  // namespace tesk
