#include "app/CommandLine.h"

#include "integrations/IntegrationConnection.h"
#include "integrations/ProviderParameter.h"
#include "wallpaper/WallpaperRenderer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <functional>
#include <map>
#include <optional>

namespace tesk {

namespace {

struct CommandLineText {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

// Each command's usage line and help, and what a mistake in its arguments
// prints: the problem, the usage and where the help is.
struct CommandHelp {
    QString name;  // empty for tesk itself
    QString usage;
    QString help;
};

CommandHelp snapshotHelp() {
    return CommandHelp{
        QStringLiteral("snapshot"), QStringLiteral("tesk snapshot [--json]"),
        CommandLineText::tr(
            "Prints today's figures of the running Tesk (typing, apps, machine\n"
            "vitals, ...), one per line; without a running Tesk this machine is\n"
            "sampled once, and stderr says so.\n"
            "\n"
            "  --json         the whole snapshot as JSON, for status bars and scripts\n")};
}

CommandHelp renderHelp() {
    return CommandHelp{QStringLiteral("render"),
                       QStringLiteral("tesk render --out FILE [--size WxH] [--scale N]"),
                       CommandLineText::tr(
                           "Draws the wallpaper of today's snapshot into an image file, as the\n"
                           "desktop shows it (usable as a desktop picture where Tesk cannot place\n"
                           "its own window).\n"
                           "\n"
                           "  --out FILE     the file to write; its extension names the format:\n"
                           "                 .png, .jpg or .jpeg, .webp (where Qt can write it)\n"
                           "  --size WxH     its size in points (default: the primary screen's)\n"
                           "  --scale N      device pixels per point, 1 to 4 (default 1)\n")};
}

CommandHelp connectionsHelp() {
    return CommandHelp{
        QStringLiteral("connections"),
        QStringLiteral("tesk connections [add PROVIDER [--name NAME] [--extra VALUE] | remove ID]"),
        CommandLineText::tr(
            "Lists the web services connected: id, provider, name, whether on and\n"
            "ready, and the last error (never a key).\n"
            "\n"
            "  add PROVIDER   connect one; its key is read from standard input (hidden\n"
            "                 on a terminal), never from the arguments. PROVIDER is one\n"
            "                 of: %1\n"
            "    --name NAME  the name shown (default: the provider's, numbered)\n"
            "    --extra VALUE  the provider's second field (a user name, a site, a\n"
            "                 feed address, ...), required by some\n"
            "  remove ID      disconnect one and delete its key from the keyring\n")
            .arg(knownProviders().join(QStringLiteral(", ")))};
}

CommandHelp endpointsHelp() {
    return CommandHelp{
        QStringLiteral("endpoints"),
        QStringLiteral("tesk endpoints [add --name NAME (--curl COMMAND | --url URL\n"
                       "                      [--header 'NAME: VALUE']...) --field LABEL=PATH...\n"
                       "                      | test ID | remove ID]"),
        CommandLineText::tr(
            "Lists your own JSON endpoints: id, name, address (without its query),\n"
            "the names of their headers and their fields; never a header's value.\n"
            "\n"
            "  add            add one; it is kept in the system keyring, as its headers\n"
            "                 may hold a key\n"
            "    --name NAME  the title shown on the wallpaper\n"
            "    --curl COMMAND  a curl command as copied from a browser or an API's\n"
            "                 documentation, for its address and headers\n"
            "    --url URL    the address (http or https) to GET\n"
            "    --header 'NAME: VALUE'  a request header; repeat for more\n"
            "    --field LABEL=PATH  a value to show, by its dotted path in the answer\n"
            "                 (data.users, items.0.total); without LABEL= it is named\n"
            "                 after the path's last key; repeat for more\n"
            "  test ID        call it once and print each value of the answer as\n"
            "                 \"path = value\", to choose fields from\n"
            "  remove ID      delete it\n")};
}

CommandHelp teskHelp() {
    return CommandHelp{
        {},
        QStringLiteral("tesk [--platform x11|wayland] [--help | --version]"),
        CommandLineText::tr(
            "Turns the desktop wallpaper into a calm, live mirror of your day.\n"
            "\n"
            "Tesk runs in the system tray. Starting it while it runs asks the running\n"
            "instance to open its settings and exits.\n"
            "\n"
            "Commands (tesk COMMAND --help tells more):\n"
            "  snapshot       print today's figures of the running Tesk\n"
            "  render         draw the wallpaper into an image file\n"
            "  connections    list, add or remove the web services connected\n"
            "  endpoints      list, add, test or remove your own JSON endpoints\n"
            "\n"
            "Options:\n"
            "  --platform x11|wayland\n"
            "                 draw the wallpaper through X11 (XWayland in a Wayland session)\n"
            "                 or on the Wayland compositor's layer shell, whatever the\n"
            "                 session offers\n"
            "  -h, --help     show this help and exit\n"
            "  -v, --version  show the version and exit\n"
            "\n"
            "Files:\n"
            "  $XDG_CONFIG_HOME/Vimo/defaults.json    preferences\n"
            "  $XDG_DATA_HOME/Vimo/vimo.sqlite        the history of your days\n"
            "\n"
            "Tesk needs an X11 desktop session or a Wayland compositor with the layer\n"
            "shell (sway, Hyprland, river, labwc, Wayfire); elsewhere on Wayland it runs\n"
            "through XWayland.\n"
            "See tesk(1) for every preference, the environment and the exit codes.\n")};
}

QString usageBlock() {
    QString block = CommandLineText::tr("Usage: ") + teskHelp().usage + u'\n';
    for (const CommandHelp& command :
         {snapshotHelp(), renderHelp(), connectionsHelp(), endpointsHelp()})
        block += QStringLiteral("       ") + command.usage + u'\n';
    return block;
}

QString helpText(const CommandHelp& command) {
    if (command.name.isEmpty())
        return usageBlock() + command.help;
    return CommandLineText::tr("Usage: ") + command.usage + QStringLiteral("\n\n") + command.help;
}

CommandLine answer(CommandLine::Action action, QString output = {}) {
    CommandLine command;
    command.action = action;
    command.output = std::move(output);
    return command;
}

CommandLine error(const CommandHelp& command, const QString& what) {
    const QString helpCall = command.name.isEmpty()
                                 ? QStringLiteral("tesk --help")
                                 : QStringLiteral("tesk %1 --help").arg(command.name);
    return answer(CommandLine::Action::error,
                  QStringLiteral("tesk: %1\n").arg(what) + CommandLineText::tr("Usage: ") +
                      command.usage + u'\n' + CommandLineText::tr("Try '%1'.\n").arg(helpCall));
}

bool asksForHelp(const QStringList& options) {
    return options.contains(QLatin1String("--help")) || options.contains(QLatin1String("-h"));
}

CommandLine parseSnapshot(const QStringList& options) {
    CommandLine command = answer(CommandLine::Action::snapshot);
    for (const QString& option : options) {
        if (option != QLatin1String("--json")) {
            return error(snapshotHelp(),
                         CommandLineText::tr("unknown snapshot option '%1'").arg(option));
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

QString writableExtensions() {
    QStringList extensions;
    for (const char* extension : {"png", "jpg", "jpeg", "webp"}) {
        if (!imageFormatForPath(QStringLiteral("x.") + QLatin1String(extension)).isEmpty())
            extensions << QStringLiteral(".") + QLatin1String(extension);
    }
    return extensions.join(QStringLiteral(", "));
}

CommandLine parseRender(const QStringList& options) {
    CommandLine command = answer(CommandLine::Action::render);
    for (int i = 0; i < options.size(); ++i) {
        const QString& option = options[i];
        if (i + 1 >= options.size())
            return error(renderHelp(),
                         CommandLineText::tr("render option '%1' needs a value").arg(option));
        const QString& value = options[++i];
        if (option == QLatin1String("--out")) {
            command.renderPath = QFileInfo(value).absoluteFilePath();
        } else if (option == QLatin1String("--size")) {
            const std::optional<QSize> size = parseSize(value);
            if (!size)
                return error(
                    renderHelp(),
                    CommandLineText::tr("'%1' is not a size such as 1920x1080").arg(value));
            command.renderSize = *size;
        } else if (option == QLatin1String("--scale")) {
            bool ok = false;
            command.renderScale = value.toDouble(&ok);
            if (!ok || command.renderScale < 1 || command.renderScale > 4)
                return error(renderHelp(),
                             CommandLineText::tr("the scale must be a number from 1 to 4"));
        } else {
            return error(renderHelp(),
                         CommandLineText::tr("unknown render option '%1'").arg(option));
        }
    }
    if (command.renderPath.isEmpty())
        return error(renderHelp(), CommandLineText::tr("render needs --out FILE"));
    if (imageFormatForPath(command.renderPath).isEmpty())
        return error(renderHelp(),
                     CommandLineText::tr("cannot write %1: its extension names no image format "
                                         "Tesk writes (%2)")
                         .arg(command.renderPath, writableExtensions()));
    return command;
}

// What a command that takes one id calls it: "connections remove" and "a
// connection".
struct IdUse {
    QString command;
    QString noun;
    CommandHelp help;
};

// `options` are a verb and the id, which is kept in `id`.
CommandLine withId(CommandLine command, QUuid CommandLine::*id, const IdUse& use,
                   const QStringList& options) {
    if (options.size() != 2)
        return error(use.help, CommandLineText::tr("%1 needs one ID").arg(use.command));
    command.*id = QUuid::fromString(options[1]);
    if ((command.*id).isNull())
        return error(use.help, CommandLineText::tr("'%1' is not %2 id").arg(options[1], use.noun));
    return command;
}

std::optional<QString> extraProblem(const QString& provider, const ProviderFields& fields,
                                    const std::optional<QString>& extra) {
    const bool given = extra && !extra->trimmed().isEmpty();
    if (fields.extra == ProviderFields::Extra::required && !given) {
        return CommandLineText::tr("%1 needs --extra (its %2)").arg(provider, fields.extraMeaning);
    }
    if (fields.extra == ProviderFields::Extra::none && extra)
        return CommandLineText::tr("%1 takes no --extra").arg(provider);
    if (!given)
        return std::nullopt;
    const QString value = extra->trimmed();
    if (const std::optional<QString> expected = parameterProblem(provider, value))
        return CommandLineText::tr("%1 needs --extra to be %2; '%3' is not")
            .arg(provider, *expected, value);
    return std::nullopt;
}

CommandLine parseConnectionsAdd(const QStringList& options) {
    CommandLine command = answer(CommandLine::Action::connections);
    command.connectionsVerb = CommandLine::ConnectionsVerb::add;
    if (options.isEmpty())
        return error(connectionsHelp(), CommandLineText::tr("connections add needs a PROVIDER"));
    command.provider = options.front();
    const std::optional<ProviderFields> fields = providerFields(command.provider);
    if (!fields) {
        return error(connectionsHelp(),
                     CommandLineText::tr("unknown provider '%1'; one of: %2")
                         .arg(command.provider, knownProviders().join(QStringLiteral(", "))));
    }
    for (int i = 1; i < options.size(); ++i) {
        const QString& option = options[i];
        if (option != QLatin1String("--name") && option != QLatin1String("--extra"))
            return error(connectionsHelp(),
                         CommandLineText::tr("unknown connections option '%1'").arg(option));
        if (i + 1 >= options.size())
            return error(connectionsHelp(),
                         CommandLineText::tr("connections option '%1' needs a value").arg(option));
        if (option == QLatin1String("--name"))
            command.connectionName = options[++i];
        else
            command.extra = options[++i];
    }
    if (const std::optional<QString> problem =
            extraProblem(command.provider, *fields, command.extra))
        return error(connectionsHelp(), *problem);
    return command;
}

CommandLine parseConnections(const QStringList& options) {
    CommandLine command = answer(CommandLine::Action::connections);
    if (options.isEmpty())
        return command;
    if (options.front() == QLatin1String("add"))
        return parseConnectionsAdd(options.mid(1));
    if (options.front() != QLatin1String("remove"))
        return error(connectionsHelp(),
                     CommandLineText::tr("unknown connections command '%1'").arg(options.front()));
    command.connectionsVerb = CommandLine::ConnectionsVerb::remove;
    return withId(command, &CommandLine::connectionId,
                  {QStringLiteral("connections remove"), CommandLineText::tr("a connection"),
                   connectionsHelp()},
                  options);
}

using EndpointOption = std::function<void(EndpointArguments&, const QString&)>;

const std::map<QString, EndpointOption>& endpointOptions() {
    static const std::map<QString, EndpointOption> options{
        {QStringLiteral("--name"), [](EndpointArguments& e, const QString& v) { e.name = v; }},
        {QStringLiteral("--curl"), [](EndpointArguments& e, const QString& v) { e.curl = v; }},
        {QStringLiteral("--url"), [](EndpointArguments& e, const QString& v) { e.url = v; }},
        {QStringLiteral("--header"),
         [](EndpointArguments& e, const QString& v) { e.headers << v; }},
        {QStringLiteral("--field"), [](EndpointArguments& e, const QString& v) { e.fields << v; }},
    };
    return options;
}

std::optional<QString> endpointProblem(const EndpointArguments& endpoint) {
    if (endpoint.name.trimmed().isEmpty())
        return CommandLineText::tr("endpoints add needs --name NAME");
    if (endpoint.curl && endpoint.url)
        return CommandLineText::tr("give either --curl or --url, not both");
    if (!endpoint.curl && !endpoint.url)
        return CommandLineText::tr("endpoints add needs --curl COMMAND or --url URL");
    if (endpoint.fields.isEmpty())
        return CommandLineText::tr("endpoints add needs at least one --field LABEL=PATH");
    return std::nullopt;
}

CommandLine parseEndpointsAdd(const QStringList& options) {
    CommandLine command = answer(CommandLine::Action::endpoints);
    command.endpointsVerb = CommandLine::EndpointsVerb::add;
    QSet<QString> given;
    for (int i = 0; i < options.size(); ++i) {
        const QString& option = options[i];
        const auto known = endpointOptions().find(option);
        if (known == endpointOptions().end())
            return error(endpointsHelp(),
                         CommandLineText::tr("unknown endpoints option '%1'").arg(option));
        if (i + 1 >= options.size())
            return error(endpointsHelp(),
                         CommandLineText::tr("endpoints option '%1' needs a value").arg(option));
        const bool repeatable =
            option == QLatin1String("--header") || option == QLatin1String("--field");
        if (!repeatable && given.contains(option))
            return error(endpointsHelp(),
                         CommandLineText::tr("endpoints option '%1' is given twice").arg(option));
        given.insert(option);
        known->second(command.endpoint, options[++i]);
    }
    if (const std::optional<QString> problem = endpointProblem(command.endpoint))
        return error(endpointsHelp(), *problem);
    return command;
}

CommandLine parseEndpoints(const QStringList& options) {
    CommandLine command = answer(CommandLine::Action::endpoints);
    if (options.isEmpty())
        return command;
    const QString& verb = options.front();
    if (verb == QLatin1String("add"))
        return parseEndpointsAdd(options.mid(1));
    if (verb == QLatin1String("test"))
        command.endpointsVerb = CommandLine::EndpointsVerb::test;
    else if (verb == QLatin1String("remove"))
        command.endpointsVerb = CommandLine::EndpointsVerb::remove;
    else
        return error(endpointsHelp(),
                     CommandLineText::tr("unknown endpoints command '%1'").arg(verb));
    return withId(
        command, &CommandLine::endpointId,
        {QStringLiteral("endpoints ") + verb, CommandLineText::tr("an endpoint"), endpointsHelp()},
        options);
}

// `tesk --platform x11|wayland`: the desktop itself, drawn the way asked.
CommandLine parsePlatform(const QStringList& options) {
    if (options.isEmpty())
        return error(teskHelp(), CommandLineText::tr("--platform needs x11 or wayland"));
    if (options.size() > 1)
        return error(teskHelp(),
                     CommandLineText::tr("unexpected argument '%1'").arg(options.at(1)));
    const QString& platform = options.front();
    if (platform != QLatin1String("x11") && platform != QLatin1String("wayland"))
        return error(teskHelp(), CommandLineText::tr("'%1' is not x11 or wayland").arg(platform));
    CommandLine command;
    command.platform = platform;
    return command;
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    const QStringList rest = arguments.mid(1);
    if (rest.isEmpty())
        return {};
    const QString& first = rest.front();
    const QStringList options = rest.mid(1);
    const bool help = first == QLatin1String("-h") || first == QLatin1String("--help");
    const bool version = first == QLatin1String("-v") || first == QLatin1String("--version");
    if ((help || version) && !options.isEmpty())
        return error(teskHelp(),
                     CommandLineText::tr("unexpected argument '%1'").arg(options.front()));
    if (help)
        return answer(CommandLine::Action::help, helpText(teskHelp()));
    if (first == QLatin1String("--platform"))
        return parsePlatform(options);
    if (version)
        return answer(CommandLine::Action::version, QStringLiteral("tesk " TESK_VERSION "\n"));
    using Parser = CommandLine (*)(const QStringList&);
    using Help = CommandHelp (*)();
    static const std::map<QString, std::pair<Help, Parser>> commands{
        {QStringLiteral("snapshot"), {snapshotHelp, parseSnapshot}},
        {QStringLiteral("render"), {renderHelp, parseRender}},
        {QStringLiteral("connections"), {connectionsHelp, parseConnections}},
        {QStringLiteral("endpoints"), {endpointsHelp, parseEndpoints}},
    };
    const auto command = commands.find(first);
    if (command == commands.end())
        return error(teskHelp(), CommandLineText::tr("unknown command or option '%1'").arg(first));
    if (asksForHelp(options))
        return answer(CommandLine::Action::help, helpText(command->second.first()));
    return command->second.second(options);
}

}  // namespace tesk
