#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <QImageWriter>

#include <optional>

namespace tesk {
namespace {

TEST(CommandLine, ParsesEveryForm) {
    using Action = CommandLine::Action;
    struct Case {
        QStringList arguments;
        Action action;
        const char* text;
    };
    const Case cases[] = {
        {{QStringLiteral("tesk")}, Action::run, ""},
        {{QStringLiteral("tesk"), QStringLiteral("--help")}, Action::help, "Usage: tesk"},
        {{QStringLiteral("tesk"), QStringLiteral("-h")}, Action::help, "--version"},
        {{QStringLiteral("tesk"), QStringLiteral("--help")},
         Action::help,
         "tesk endpoints [add --name NAME"},
        {{QStringLiteral("tesk"), QStringLiteral("--version")},
         Action::version,
         "tesk " TESK_VERSION},
        {{QStringLiteral("tesk"), QStringLiteral("--frobnicate")}, Action::error, "'--frobnicate'"},
        {{QStringLiteral("tesk"), QStringLiteral("snapshot")}, Action::snapshot, ""},
        {{QStringLiteral("tesk"), QStringLiteral("snapshot"), QStringLiteral("--jsn")},
         Action::error,
         "'--jsn'"},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = parseCommandLine(c.arguments);
        EXPECT_EQ(parsed.action, c.action) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(parsed.output.contains(QString::fromUtf8(c.text)))
            << parsed.output.toStdString();
    }
    EXPECT_TRUE(parseCommandLine(
                    {QStringLiteral("tesk"), QStringLiteral("snapshot"), QStringLiteral("--json")})
                    .json);
    const CommandLine wayland = parseCommandLine(
        {QStringLiteral("tesk"), QStringLiteral("--platform"), QStringLiteral("wayland")});
    EXPECT_EQ(wayland.action, Action::run);
    EXPECT_EQ(wayland.platform, QStringLiteral("wayland"));
    EXPECT_TRUE(parseCommandLine({QStringLiteral("tesk"), QStringLiteral("--help")})
                    .output.contains(QStringLiteral("--platform x11|wayland")));
}

TEST(CommandLine, ParsesTheEndpointsCommands) {
    using Verb = CommandLine::EndpointsVerb;
    const QString id = QStringLiteral("{6f9619ff-8b86-d011-b42d-00cf4fc964ff}");
    struct Case {
        QStringList arguments;
        std::optional<Verb> verb;  // none: refused
        const char* message;
    };
    const Case cases[] = {
        {{}, Verb::list, ""},
        {{"test", id}, Verb::test, ""},
        {{"remove", id}, Verb::remove, ""},
        {{"add", "--name", "Users", "--url", "https://x.test/s", "--field", "data.users"},
         Verb::add,
         ""},
        {{"show"}, std::nullopt, "unknown endpoints command 'show'"},
        {{"test"}, std::nullopt, "endpoints test needs one ID"},
        {{"remove", id, id}, std::nullopt, "endpoints remove needs one ID"},
        {{"remove", "users"}, std::nullopt, "'users' is not an endpoint id"},
        {{"add", "--url", "https://x.test", "--field", "a"}, std::nullopt, "needs --name NAME"},
        {{"add", "--name", " ", "--url", "https://x.test", "--field", "a"},
         std::nullopt,
         "needs --name NAME"},
        {{"add", "--name", "U", "--field", "a"}, std::nullopt, "needs --curl COMMAND or --url URL"},
        {{"add", "--name", "U", "--curl", "curl https://x.test", "--url", "https://x.test",
          "--field", "a"},
         std::nullopt,
         "either --curl or --url, not both"},
        {{"add", "--name", "U", "--url", "https://x.test"},
         std::nullopt,
         "at least one --field LABEL=PATH"},
        {{"add", "--name", "U", "--url", "https://x.test", "--url", "https://y.test", "--field",
          "a"},
         std::nullopt,
         "'--url' is given twice"},
        {{"add", "--name", "U", "--url", "https://x.test", "--field"},
         std::nullopt,
         "'--field' needs a value"},
        {{"add", "--name", "U", "--body", "{}"}, std::nullopt, "unknown endpoints option '--body'"},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = parseCommandLine(
            QStringList{QStringLiteral("tesk"), QStringLiteral("endpoints")} + c.arguments);
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        if (!c.verb) {
            EXPECT_EQ(parsed.action, CommandLine::Action::error);
            EXPECT_TRUE(parsed.output.contains(QString::fromUtf8(c.message)))
                << parsed.output.toStdString();
            continue;
        }
        EXPECT_EQ(parsed.action, CommandLine::Action::endpoints) << parsed.output.toStdString();
        EXPECT_EQ(parsed.endpointsVerb, *c.verb);
        if (*c.verb == Verb::test || *c.verb == Verb::remove) {
            EXPECT_EQ(parsed.endpointId, QUuid::fromString(id));
        }
    }
}

TEST(CommandLine, EachCommandHasItsHelpAndRefusesStrayArgumentsWithItsUsage) {
    using Action = CommandLine::Action;
    struct Case {
        QStringList arguments;
        Action action;
        const char* text;  // in the output
    };
    const Case cases[] = {
        {{"snapshot", "--help"}, Action::help, "Usage: tesk snapshot [--json]\n"},
        {{"render", "-h"}, Action::help, "Usage: tesk render --out FILE"},
        {{"connections", "--help"}, Action::help, "Usage: tesk connections [add PROVIDER"},
        {{"connections", "add", "--help"}, Action::help, "remove ID      disconnect"},
        {{"endpoints", "--help"}, Action::help, "Usage: tesk endpoints [add --name"},
        {{"--help", "render"}, Action::error, "unexpected argument 'render'"},
        {{"--version", "--json"},
         Action::error,
         "Usage: tesk [--platform x11|wayland] [--help | --version]\n"},
        {{"--platform"}, Action::error, "--platform needs x11 or wayland"},
        {{"--platform", "mir"}, Action::error, "'mir' is not x11 or wayland"},
        {{"--platform", "x11", "render"}, Action::error, "unexpected argument 'render'"},
        {{"snap"}, Action::error, "unknown command or option 'snap'"},
        {{"snapshot", "--json", "now"},
         Action::error,
         "'now'\nUsage: tesk snapshot [--json]\nTry 'tesk snapshot --help'."},
        {{"render", "--out", "a.png", "stray"}, Action::error, "'stray' needs a value"},
        {{"render", "--json", "a.png"}, Action::error, "Usage: tesk render --out FILE"},
        {{"connections", "remove"}, Action::error, "Try 'tesk connections --help'."},
        {{"endpoints", "test", "x", "y"}, Action::error, "Usage: tesk endpoints"},
    };
    for (const Case& c : cases) {
        const CommandLine parsed =
            parseCommandLine(QStringList{QStringLiteral("tesk")} + c.arguments);
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_TRUE(parsed.output.contains(QString::fromUtf8(c.text)))
            << parsed.output.toStdString();
    }
}

TEST(CommandLine, RenderWritesTheFormatItsExtensionNames) {
    const bool webp = QImageWriter::supportedImageFormats().contains("webp");
    struct Case {
        const char* file;
        bool accepted;
    };
    const Case cases[] = {
        {"/tmp/w.png", true},      {"/tmp/w.JPG", true},  {"/tmp/w.jpeg", true},
        {"/tmp/w.webp", webp},     {"/tmp/w.bmp", false}, {"/tmp/w", false},
        {"/tmp/w.png.txt", false},
    };
    for (const Case& c : cases) {
        const CommandLine parsed =
            parseCommandLine({QStringLiteral("tesk"), QStringLiteral("render"),
                              QStringLiteral("--out"), QString::fromUtf8(c.file)});
        SCOPED_TRACE(c.file);
        if (c.accepted) {
            EXPECT_EQ(parsed.action, CommandLine::Action::render) << parsed.output.toStdString();
            EXPECT_EQ(parsed.renderPath, QString::fromUtf8(c.file));
        } else {
            EXPECT_EQ(parsed.action, CommandLine::Action::error);
            EXPECT_TRUE(parsed.output.startsWith(QStringLiteral("tesk: cannot write ") +
                                                 QString::fromUtf8(c.file) +
                                                 QStringLiteral(": its extension names no image")))
                << parsed.output.toStdString();
        }
    }
}

TEST(CommandLine, KeepsAnEndpointsHeadersAndFieldsInOrder) {
    const CommandLine parsed = parseCommandLine(
        {QStringLiteral("tesk"), QStringLiteral("endpoints"), QStringLiteral("add"),
         QStringLiteral("--field"), QStringLiteral("Users=data.users"), QStringLiteral("--name"),
         QStringLiteral("Signups"), QStringLiteral("--curl"),
         QStringLiteral("curl -H 'X-A: 1' https://x.test/s"), QStringLiteral("--header"),
         QStringLiteral("Authorization: Bearer k"), QStringLiteral("--field"),
         QStringLiteral("data.total"), QStringLiteral("--header"), QStringLiteral("X-B: 2")});
    ASSERT_EQ(parsed.action, CommandLine::Action::endpoints) << parsed.output.toStdString();
    const EndpointArguments& endpoint = parsed.endpoint;
    EXPECT_EQ(endpoint.name, QStringLiteral("Signups"));
    EXPECT_EQ(endpoint.curl, QStringLiteral("curl -H 'X-A: 1' https://x.test/s"));
    EXPECT_EQ(endpoint.url, std::nullopt);
    EXPECT_EQ(endpoint.headers,
              (QStringList{QStringLiteral("Authorization: Bearer k"), QStringLiteral("X-B: 2")}));
    EXPECT_EQ(endpoint.fields,
              (QStringList{QStringLiteral("Users=data.users"), QStringLiteral("data.total")}));
}

}  // namespace
}  // namespace tesk
