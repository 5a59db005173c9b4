#include "platform/Log.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

// Rules as a user writes them in QT_LOGGING_RULES; reset afterwards.
class LoggingRules {
public:
    explicit LoggingRules(const QString& rules) { QLoggingCategory::setFilterRules(rules); }
    ~LoggingRules() { QLoggingCategory::setFilterRules(QString()); }
};

TEST(Log, WarningsShowAndDetailStaysQuietByDefault) {
    test::LogCapture log;
    logLine(monitorsLog(), QStringLiteral("Cannot read the boot clock"));
    logDetail(contextLog(), QStringLiteral("GET https://example.org/v1: HTTP 200"));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[Vimo] Cannot read the boot clock")});
}

TEST(Log, RulesTurnOnTheDetailOfOneSubsystemAndSilenceAnother) {
    LoggingRules rules(QStringLiteral("tesk.context.debug=true\ntesk.monitors.warning=false"));
    test::LogCapture log;
    logDetail(contextLog(), QStringLiteral("GET https://example.org/v1: HTTP 200"));
    logDetail(petLog(), QStringLiteral("pet views on 1 display(s)"));
    logLine(monitorsLog(), QStringLiteral("Cannot read the boot clock"));
    logLine(storageLog(), QStringLiteral("failed to open db at /nowhere"));
    EXPECT_EQ(
        log.lines(),
        (QStringList{QStringLiteral("[Vimo] (tesk.context) GET https://example.org/v1: HTTP 200"),
                     QStringLiteral("[Vimo] failed to open db at /nowhere")}));
}

}  // namespace
}  // namespace tesk
