#include "app/CommandLine.h"

#include <gtest/gtest.h>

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
}

}  // namespace
}  // namespace tesk
