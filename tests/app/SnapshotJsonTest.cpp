#include "app/SnapshotJson.h"
#include "app/SnapshotSummary.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <limits>

namespace tesk {
namespace {

TEST(SnapshotJson, HoldsEveryFieldOfTheSnapshotUnderItsName) {
    AppState state(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
    const QJsonObject json = snapshotToJson(state);
    const QMetaEnum fields = QMetaEnum::fromType<AppState::Field>();
    for (int i = 0; i < fields.keyCount(); ++i) {
        EXPECT_TRUE(json.contains(QLatin1String(fields.key(i)))) << fields.key(i);
    }
    EXPECT_TRUE(json[QStringLiteral("weather")].isNull());
    EXPECT_EQ(json[QStringLiteral("focus")].toString(), QStringLiteral("unknown"));
}

TEST(SnapshotJson, CarriesTheDaysFiguresAndNoInvalidNumbers) {
    AppState state(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
    state.setRankedApps({{QStringLiteral("org.editor"), QStringLiteral("Editor"), 3725, {}}});
    state.setRhythm(InputRhythm{42, 1234, 321, 12.5, 38, {}});
    state.setLoad(SystemLoad{std::numeric_limits<double>::quiet_NaN(), 5, 10, 0.5});
    const QJsonObject json = snapshotToJson(state);
    EXPECT_EQ(json[QStringLiteral("rhythm")][QStringLiteral("totalKeystrokes")].toInteger(), 1234);
    EXPECT_EQ(json[QStringLiteral("topApp")][QStringLiteral("name")].toString(),
              QStringLiteral("Editor"));
    EXPECT_TRUE(json[QStringLiteral("load")][QStringLiteral("cpuUsage")].isNull());

    const QString summary = snapshotSummary(json);
    EXPECT_TRUE(summary.contains(QStringLiteral("1234 (42/min now, usual 38/min)")));
    EXPECT_TRUE(summary.contains(QStringLiteral("Editor 1h 2m")));
}

// Any program can own the bus name and answer for Tesk.
TEST(SnapshotSummary, NumbersOutOfRangeOrOfTheWrongTypeInAReplyShowAsUnavailable) {
    const std::vector<QJsonValue> hostile{1e300,
                                          -1e300,
                                          9.3e18,
                                          -1.0,
                                          QStringLiteral("NaN"),
                                          QStringLiteral("Infinity"),
                                          QStringLiteral("1e300"),
                                          true,
                                          QJsonArray{1},
                                          QJsonObject{{QStringLiteral("n"), 1}},
                                          QJsonValue::Null};
    for (const QJsonValue& value : hostile) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString());
        const QJsonObject reply{
            {QStringLiteral("rhythm"), QJsonObject{{QStringLiteral("totalKeystrokes"), value},
                                                   {QStringLiteral("keystrokesPerMinute"), value},
                                                   {QStringLiteral("dailyAverageKPM"), value},
                                                   {QStringLiteral("mouseClicks"), value},
                                                   {QStringLiteral("mouseDistanceMeters"), value}}},
            {QStringLiteral("activity"), QJsonObject{{QStringLiteral("activeSeconds"), value},
                                                     {QStringLiteral("machineOnSeconds"), value},
                                                     {QStringLiteral("appSwitches"), 3}}},
            {QStringLiteral("rankedApps"),
             QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Editor")},
                                    {QStringLiteral("seconds"), value}}}},
            {QStringLiteral("load"), QJsonObject{{QStringLiteral("cpuUsage"), value},
                                                 {QStringLiteral("memoryUsedBytes"), value},
                                                 {QStringLiteral("memoryTotalBytes"), 2e9}}},
            {QStringLiteral("uptimeSeconds"), value},
            {QStringLiteral("battery"), QJsonObject{{QStringLiteral("isPresent"), true},
                                                    {QStringLiteral("percentage"), value}}}};
        const QString summary = snapshotSummary(reply);
        EXPECT_TRUE(summary.contains(QStringLiteral("- (-/min now, usual -/min)")));
        EXPECT_TRUE(summary.contains(QStringLiteral("- of - on, 3 app switches")));
        EXPECT_TRUE(summary.contains(QStringLiteral("Editor -")));
        EXPECT_TRUE(summary.contains(QStringLiteral("- of 2.0 GB")));
        EXPECT_TRUE(summary.contains(QStringLiteral("- %")));
    }
}

TEST(SnapshotSummary, AReplyThatIsNotAnObjectIsNoSnapshot) {
    EXPECT_FALSE(snapshotFromReply(QStringLiteral("[1, 2]")));
    EXPECT_FALSE(snapshotFromReply(QStringLiteral("not json")));
    EXPECT_TRUE(snapshotFromReply(QStringLiteral(R"({"uptimeSeconds": 1e300})")));
}

TEST(SnapshotJson, CarriesTheIntegrationRecordsTheWallpaperDraws) {
    AppState state(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
    StripeStats stripe;
    stripe.label = QStringLiteral("Shop");
    stripe.mrrCents = 1'285'000;
    stripe.error = QStringLiteral("Invalid API Key provided");
    state.setStripeStats({stripe});
    GitHubStats github;
    github.username = QStringLiteral("octo-dev");
    github.contributionLayout = ContributionLayout::y2;
    github.contributions =
        ContributionGraph{{{QUuid(), QStringLiteral("2026"), {{{3, 2}, {0, 0}}}, 3}}, 3};
    state.setGithubStats({github});
    state.setCustomResults(
        {{QUuid(), QStringLiteral("Analytics"), {{QUuid(), "Visitors", "1204"}}, std::nullopt}});

    const QJsonObject json = snapshotToJson(state);
    const QJsonObject shop = json[QStringLiteral("stripeStats")][0].toObject();
    EXPECT_EQ(shop[QStringLiteral("mrrCents")].toInteger(), 1'285'000);
    EXPECT_EQ(shop[QStringLiteral("error")].toString(), QStringLiteral("Invalid API Key provided"));
    const QJsonObject octo = json[QStringLiteral("githubStats")][0].toObject();
    EXPECT_EQ(octo[QStringLiteral("contributionLayout")].toString(), QStringLiteral("y2"));
    const QJsonValue day = octo[QStringLiteral("contributions")][QStringLiteral("rows")][0]
                               [QStringLiteral("weeks")][0][0];
    EXPECT_EQ(day[QStringLiteral("count")].toInt(), 3);
    EXPECT_EQ(day[QStringLiteral("level")].toInt(), 2);
    const QJsonObject analytics = json[QStringLiteral("customResults")][0].toObject();
    EXPECT_EQ(analytics[QStringLiteral("values")][0][QStringLiteral("value")].toString(),
              QStringLiteral("1204"));
    EXPECT_TRUE(analytics[QStringLiteral("error")].isNull());
}

}  // namespace
}  // namespace tesk
